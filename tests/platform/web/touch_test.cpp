// Touch gestures into the mouse and key messages the desktop makes for the
// same actions: each case is a sequence of touch events and, after each, the
// messages it must give (in order, with their key bits and points).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/touch.h"

namespace {

using namespace Platform;
using Web::TouchPhase;
using Web::TouchPoint;

// Reads the low 16 bits of a packed value as signed, so a negative x survives: -20 packs as
// 0xFFEC, which as an unsigned 16-bit value is 65516 and as a signed one is -20 again, as the
// off-canvas case needs.
int low_signed(std::uint64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Reads bits 16 to 31 as signed. It serves both the point's y in the message's second value and
// the wheel delta that WM_MOUSEWHEEL carries in the high word of its first value, so a delta of
// -120 prints as -120.
int high_signed(std::uint64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}

// "ldown 1 @100,200": the message, its key bits (or key, or wheel delta and
// key bits) and its point; "later" when it waits for the next frame.
std::string describe(const std::vector<Web::TouchMessage>& messages) {
    // An empty message list gives the empty string, which is what every step that must send
    // nothing expects.
    std::string out;
    for (const Web::TouchMessage& m : messages) {
        // The separator goes only between messages, so one message has no leading or trailing bar.
        if (!out.empty())
            out += " | ";
        // The point is packed with x in the low word and y in the high word. The signed parameter
        // is cast to 64 bits first so the masks see its two's complement bits.
        const std::string at =
            " @" + std::to_string(low_signed(static_cast<std::uint64_t>(m.second))) + "," +
            std::to_string(high_signed(static_cast<std::uint64_t>(m.second)));
        // Only the low word is shown as key bits, so the wheel delta in the high word never leaks
        // into them.
        const std::string keys = std::to_string(m.first & 0xFFFF);
        switch (m.message) {
            case WM_MOUSEMOVE:
                out += "move " + keys + at;
                break;
            case WM_LBUTTONDOWN:
                out += "ldown " + keys + at;
                break;
            case WM_LBUTTONUP:
                out += "lup " + keys + at;
                break;
            case WM_RBUTTONDOWN:
                out += "rdown " + keys + at;
                break;
            case WM_RBUTTONUP:
                out += "rup " + keys + at;
                break;
            case WM_MOUSEWHEEL:
                // Prints the delta before the key bits: "wheel 120 2 @150,100" is one notch
                // forward with the right button (2) held.
                out += "wheel " + std::to_string(high_signed(m.first)) + " " + keys + at;
                break;
            case WM_KEYDOWN:
                // Key messages carry the key code as the whole first value and have no point, so
                // none is printed; 16 is Shift in these cases.
                out += "keydown " + std::to_string(m.first);
                break;
            case WM_KEYUP:
                out += "keyup " + std::to_string(m.first);
                break;
            // An unexpected message still shows up by number, so a wrong kind fails the comparison
            // visibly instead of vanishing.
            default:
                out += "message " + std::to_string(m.message);
                break;
        }
        // Marks a message held back to the next frame. In a tap only the release is marked, so the
        // press and release never arrive in the same frame.
        if (m.after_frame)
            out += " later";
    }
    return out;
}

// One touch event fed to the gestures: its phase, every touch the event lists, its time in
// milliseconds and the exact describe text it must return.
struct Step {
    TouchPhase phase;
    std::vector<TouchPoint> points;
    double ms;
    std::string expect;
};

// The scale factors are passed on each touch call; the default of 1 leaves CSS pixels as device
// pixels.
struct Case {
    const char* name;
    std::vector<Step> steps;
    double scale_x = 1;
    double scale_y = 1;
};

// One-letter phase names keep the step tables to a line each.
constexpr TouchPhase S = TouchPhase::start;
constexpr TouchPhase M = TouchPhase::move;
constexpr TouchPhase E = TouchPhase::end;
constexpr TouchPhase C = TouchPhase::cancel;

// A finger that is in the event's changed touches, and one that is not.
TouchPoint changed(long id, double x, double y) {
    // The flag marks a finger in the event's changed touches; a still finger is listed but did not
    // change.
    return {id, x, y, true};
}
TouchPoint still(long id, double x, double y) {
    return {id, x, y, false};
}

// A fresh TouchGestures for each case means no press, Shift or finger list carries over from one
// case to the next. The trace names the case and the message names the step that failed.
void run(const Case& c) {
    SCOPED_TRACE(c.name);
    Web::TouchGestures gestures;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Steps are compared in order on one object, so a step's output depends on every step
        // before it in the case.
        EXPECT_EQ(describe(gestures.touch(step.phase, step.points, step.ms, c.scale_x, c.scale_y)),
                  step.expect)
            << "step " << i;
    }
}

// Key bits: 1 left button, 2 right button, 4 Shift; key 16 is Shift.
TEST(WebTouch, OneFingerIsTheLeftButtonAndAPressHeldStillIsTheLift) {
    // In the drag case, moving by (5,6) stays within the slop and sends nothing, while a move to
    // (130,200) sends the press at the landing point (100,200) and then a move. In the hold cases,
    // stillness at 400 ms sends nothing, and the next move at 600 ms presses with Shift: keydown
    // 16, then ldown 5 (left 1 plus Shift 4), with lup 4 and keyup 16 at the end. In the scale
    // case, (10,20) times (2.0,2.5) is (20,50) and (30,20) becomes (60,50). The last case shows
    // that a finger first seen in a move, not a start, is never counted.
    const Case cases[] = {
        {"a tap presses where the finger landed and lets go a frame later",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {E,
           {changed(1, 101, 201)},
           120,
           "move 0 @100,200 | ldown 1 @100,200 | lup 0 @101,201 later"}}},
        {"a drag presses once the finger leaves its slop, and stays a drag",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {M, {changed(1, 105, 206)}, 50, ""},
          {M, {changed(1, 130, 200)}, 100, "move 0 @100,200 | ldown 1 @100,200 | move 1 @130,200"},
          {M, {changed(1, 160, 180)}, 700, "move 1 @160,180"},
          {E, {changed(1, 160, 180)}, 750, "lup 0 @160,180"}}},
        {"a press held still for half a second, then dragged, lifts",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {M, {changed(1, 104, 203)}, 400, ""},
          {M,
           {changed(1, 100, 150)},
           600,
           "move 0 @100,200 | keydown 16 | ldown 5 @100,200 | move 5 @100,150"},
          {M, {changed(1, 100, 120)}, 650, "move 5 @100,120"},
          {E, {changed(1, 100, 120)}, 700, "lup 4 @100,120 | keyup 16"}}},
        {"a held press let go where it landed lifts in place",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {E,
           {changed(1, 100, 200)},
           800,
           "move 0 @100,200 | keydown 16 | ldown 5 @100,200 | lup 4 @100,200 later | "
           "keyup 16 later"}}},
        {"a finger lifted off the canvas lets go there",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {M, {changed(1, 100, 300)}, 50, "move 0 @100,200 | ldown 1 @100,200 | move 1 @100,300"},
          {M, {changed(1, -20, 900)}, 100, "move 1 @-20,900"},
          {E, {changed(1, -20, 900)}, 150, "lup 0 @-20,900"}}},
        {"points are in the canvas's device pixels",
         {{S, {changed(1, 10, 20)}, 0, ""},
          {M, {changed(1, 30, 20)}, 10, "move 0 @20,50 | ldown 1 @20,50 | move 1 @60,50"}},
         2.0,
         2.5},
        {"touches that landed elsewhere on the screen do nothing",
         {{M, {changed(9, 10, 10)}, 0, ""},
          {S, {still(9, 10, 10), changed(1, 100, 100)}, 10, ""},
          // Counted, finger 9 would make this an orbit.
          {M, {changed(9, 500, 500), still(1, 100, 100)}, 20, ""},
          {E,
           {still(9, 500, 500), changed(1, 100, 100)},
           30,
           "move 0 @100,100 | ldown 1 @100,100 | lup 0 @100,100 later"}}},
    };
    // Each case runs on its own gestures object.
    for (const Case& c : cases)
        run(c);
}

// The orbit point is the mean of the fingers: (100,100) and (200,100) give (150,100), and moving
// both by (10,20) gives (160,120). While orbiting, the key bits are 2 and wheel messages are sent
// at the orbit point. Spreads here are the distances between the two fingers: 110 sends nothing,
// 112 passes 111.1, and 130 passes 123.5. In the one-spot case a spread of 1.5 lies between
// 1/0.9^3 (1.372) and 1/0.9^4 (1.524), so three notches come out. When a second finger joins a
// drag, the left button is let go at the drag's last point before the orbit starts at the new mean
// (200,100).
TEST(WebTouch, TwoFingersAreTheRightButtonAndPinchingIsTheWheel) {
    const Case cases[] = {
        {"two fingers orbit at their mean point; the first presses nothing",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {S, {still(1, 100, 100), changed(2, 200, 100)}, 30, "move 0 @150,100 | rdown 2 @150,100"},
          {M, {changed(1, 110, 120), changed(2, 210, 120)}, 60, "move 2 @160,120"},
          {M, {changed(1, 130, 140), changed(2, 230, 140)}, 90, "move 2 @180,140"}}},
        {"one of two fingers lifted ends the orbit, and the other does nothing",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {E, {changed(1, 100, 100), still(2, 200, 100)}, 30, "rup 0 @150,100"},
          {M, {changed(2, 400, 300)}, 60, ""},
          {E, {changed(2, 400, 300)}, 90, ""},
          {S, {changed(3, 50, 50)}, 120, ""},
          {E, {changed(3, 50, 50)}, 150, "move 0 @50,50 | ldown 1 @50,50 | lup 0 @50,50 later"}}},
        // 100 apart at the start: notches at 111.1, 123.5, 137.2, ... and back
        // at 111.1 and 100 once the spread has passed 123.5.
        {"spreading zooms in and closing zooms out, one notch per ratio of 1/0.9",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {M, {changed(1, 95, 100), changed(2, 205, 100)}, 20, ""},
          {M, {changed(1, 94, 100), changed(2, 206, 100)}, 40, "wheel 120 2 @150,100"},
          {M, {changed(1, 85, 100), changed(2, 215, 100)}, 60, "wheel 120 2 @150,100"},
          // Short of a notch back: what one step gave is not taken back at once.
          {M, {changed(1, 90, 100), changed(2, 210, 100)}, 80, ""},
          {M,
           {changed(1, 101, 100), changed(2, 199, 100)},
           100,
           "wheel -120 2 @150,100 | wheel -120 2 @150,100"},
          {E, {changed(1, 101, 100), changed(2, 199, 100)}, 120, "rup 0 @150,100"}}},
        {"a wide pinch in one event gives each notch it passed",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          // 2.5 times the spread: 8 steps of 1/0.9 (2.32), not 9 (2.58).
          {M,
           {changed(1, 25, 100), changed(2, 275, 100)},
           20,
           "wheel 120 2 @150,100 | wheel 120 2 @150,100 | wheel 120 2 @150,100 | "
           "wheel 120 2 @150,100 | wheel 120 2 @150,100 | wheel 120 2 @150,100 | "
           "wheel 120 2 @150,100 | wheel 120 2 @150,100"}}},
        {"fingers landing on one spot count as one pixel apart",
         {{S,
           {changed(1, 100, 100), changed(2, 100, 100)},
           0,
           "move 0 @100,100 | rdown 2 @100,100"},
          {M,
           {still(1, 100, 100), changed(2, 100, 101.5)},
           20,
           "wheel 120 2 @100,100 | wheel 120 2 @100,100 | wheel 120 2 @100,100"},
          {M, {still(1, 100, 100), changed(2, 100, 101.15)}, 40, "wheel -120 2 @100,100"}}},
        {"a second finger during a drag lets go of the goal and orbits",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {M, {changed(1, 150, 100)}, 30, "move 0 @100,100 | ldown 1 @100,100 | move 1 @150,100"},
          {S,
           {still(1, 150, 100), changed(2, 250, 100)},
           60,
           "lup 0 @150,100 | move 0 @200,100 | rdown 2 @200,100"}}},
    };
    // Each case runs on its own gestures object.
    for (const Case& c : cases)
        run(c);
}

// Once a third finger lands, nothing is sent, whatever the fingers do, until an event leaves no
// finger down. Only then does a new single finger drag. A cancel is handled like an end for a
// pressed button: the drag's lup comes at the cancelled point. A cancel before any press sends
// nothing, and the next finger's tap is a plain tap.
TEST(WebTouch, AThirdFingerOrACancelEndsTheGestureWithNothingHeld) {
    const Case cases[] = {
        {"a third finger ends the orbit until every finger is up",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {S, {still(1, 100, 100), still(2, 200, 100), changed(3, 300, 100)}, 30, "rup 0 @150,100"},
          {M, {changed(1, 50, 50), changed(2, 250, 150), changed(3, 350, 150)}, 60, ""},
          {E, {still(1, 50, 50), still(2, 250, 150), changed(3, 350, 150)}, 90, ""},
          {M, {changed(1, 20, 50), changed(2, 280, 150)}, 120, ""},
          {E, {still(1, 20, 50), changed(2, 280, 150)}, 150, ""},
          {E, {changed(1, 20, 50)}, 180, ""},
          {S, {changed(4, 60, 60)}, 210, ""},
          {M, {changed(4, 80, 60)}, 240, "move 0 @60,60 | ldown 1 @60,60 | move 1 @80,60"}}},
        {"a third finger ends a lift",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {M,
           {changed(1, 100, 50)},
           600,
           "move 0 @100,100 | keydown 16 | ldown 5 @100,100 | move 5 @100,50"},
          {S,
           {still(1, 100, 50), changed(2, 200, 100), changed(3, 300, 100)},
           630,
           "lup 4 @100,50 | keyup 16"},
          {M, {changed(1, 100, 10), changed(2, 200, 10), changed(3, 300, 10)}, 660, ""}}},
        {"a cancelled drag lets go of the button",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {M, {changed(1, 150, 100)}, 30, "move 0 @100,100 | ldown 1 @100,100 | move 1 @150,100"},
          {C, {changed(1, 150, 100)}, 60, "lup 0 @150,100"},
          {S, {changed(2, 10, 10)}, 90, ""}}},
        {"a cancel of one finger ends the orbit and the other does nothing",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {C, {changed(1, 100, 100), still(2, 200, 100)}, 30, "rup 0 @150,100"},
          {M, {changed(2, 300, 300)}, 60, ""},
          {E, {changed(2, 300, 300)}, 90, ""}}},
        {"a cancel before anything was pressed sends nothing",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {C, {changed(1, 100, 100)}, 30, ""},
          {S, {changed(2, 100, 100)}, 60, ""},
          {E,
           {changed(2, 100, 100)},
           90,
           "move 0 @100,100 | ldown 1 @100,100 | lup 0 @100,100 later"}}},
    };
    // Each case runs on its own gestures object.
    for (const Case& c : cases)
        run(c);
}

// A finger whose end or cancel never reached the page is missing from the
// next event's touches: it must not hold the touch input as a finger still
// down, or the next one-finger drag counts two fingers and orbits.
TEST(WebTouch, AFingerNoLongerListedIsGoneAndItsGestureEndsAsACancelWould) {
    // A finger counts as gone when an event no longer lists it. When that happens to a pressed
    // drag, the button is let go at its last known point; when it happens to a lift, the button
    // and Shift are both let go; when it happens to an orbit, the right button is let go. A start
    // under a reused identifier counts as a new finger, so a tap 1000 ms after a lost one is not
    // taken as a press held still.
    const Case cases[] = {
        {"a finger whose end was lost is gone: the next finger drags the goal",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {S, {changed(2, 300, 300)}, 1000, ""},
          {M, {changed(2, 340, 300)}, 1030, "move 0 @300,300 | ldown 1 @300,300 | move 1 @340,300"},
          {E, {changed(2, 340, 300)}, 1060, "lup 0 @340,300"}}},
        {"a drag whose end was lost lets go of the button as the next finger lands",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {M, {changed(1, 150, 100)}, 30, "move 0 @100,100 | ldown 1 @100,100 | move 1 @150,100"},
          {S, {changed(2, 300, 300)}, 1000, "lup 0 @150,100"},
          {M,
           {changed(2, 340, 300)},
           1030,
           "move 0 @300,300 | ldown 1 @300,300 | move 1 @340,300"}}},
        {"a lift whose end was lost lets go of Shift too, and the next tap is a tap",
         {{S, {changed(1, 100, 200)}, 0, ""},
          {M,
           {changed(1, 100, 150)},
           600,
           "move 0 @100,200 | keydown 16 | ldown 5 @100,200 | move 5 @100,150"},
          {S, {changed(2, 300, 300)}, 1000, "lup 4 @100,150 | keyup 16"},
          {E,
           {changed(2, 300, 300)},
           1100,
           "move 0 @300,300 | ldown 1 @300,300 | lup 0 @300,300 later"}}},
        // Browsers hand out identifiers again once a finger is up.
        {"a finger landing under a lost finger's identifier is new: its tap is no held press",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {S, {changed(1, 300, 300)}, 1000, ""},
          {E,
           {changed(1, 300, 300)},
           1100,
           "move 0 @300,300 | ldown 1 @300,300 | lup 0 @300,300 later"}}},
        {"a drag whose cancel was lost ends when its identifier lands again",
         {{S, {changed(1, 100, 100)}, 0, ""},
          {M, {changed(1, 150, 100)}, 30, "move 0 @100,100 | ldown 1 @100,100 | move 1 @150,100"},
          {S, {changed(1, 300, 300)}, 1000, "lup 0 @150,100"},
          {M,
           {changed(1, 340, 300)},
           1030,
           "move 0 @300,300 | ldown 1 @300,300 | move 1 @340,300"}}},
        {"an orbit one of whose fingers' end was lost ends, and the other does nothing",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {M, {changed(2, 210, 100)}, 30, "rup 0 @150,100"},
          {M, {changed(2, 300, 300)}, 60, ""},
          {E, {changed(2, 300, 300)}, 90, ""},
          {S, {changed(3, 50, 50)}, 120, ""},
          {E, {changed(3, 50, 50)}, 150, "move 0 @50,50 | ldown 1 @50,50 | lup 0 @50,50 later"}}},
        {"an orbit one of whose fingers' end was lost ends as the other lifts",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {E, {changed(2, 200, 100)}, 30, "rup 0 @150,100"},
          {S, {changed(3, 50, 50)}, 60, ""},
          {E, {changed(3, 50, 50)}, 90, "move 0 @50,50 | ldown 1 @50,50 | lup 0 @50,50 later"}}},
        {"an orbit whose cancel was lost ends as a new finger lands, which drags",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {S, {changed(3, 400, 400)}, 1000, "rup 0 @150,100"},
          {M,
           {changed(3, 440, 400)},
           1030,
           "move 0 @400,400 | ldown 1 @400,400 | move 1 @440,400"}}},
        {"fingers of an ended gesture whose ends were lost hold off no new gesture",
         {{S,
           {changed(1, 100, 100), changed(2, 200, 100)},
           0,
           "move 0 @150,100 | rdown 2 @150,100"},
          {S, {still(1, 100, 100), still(2, 200, 100), changed(3, 300, 100)}, 30, "rup 0 @150,100"},
          {E, {changed(3, 300, 100)}, 60, ""},
          {S, {changed(4, 60, 60)}, 90, ""},
          {M, {changed(4, 80, 60)}, 120, "move 0 @60,60 | ldown 1 @60,60 | move 1 @80,60"}}},
    };
    // Each case runs on its own gestures object.
    for (const Case& c : cases)
        run(c);
}

}  // namespace
