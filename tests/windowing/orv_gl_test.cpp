// Orv on a real X server: frames, input through the server, the window
// procedure's message table, and the OpenGL context with its debug output.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/hooks.h"
#include "tests/support/warn_recorder.h"
#include "tests/support/window_server.h"
#include "tests/windowing/capture_stdout.h"
#include "windowing/context.h"
#include "windowing/frame.h"
#include "windowing/input/events.h"
#include "windowing/input/input_state.h"
#include "windowing/input/window_procedure.h"
#include "windowing/orv.h"

namespace {

using namespace Orv::Input::Events;
using Orv::Flags::Button;
using Orv::Flags::Style;
using Orv::Frame::FrameBase;
namespace Testing = Platform::Testing;

// One handler call and what the frame's input state held during it.
struct Call {
    // Name of the handler that ran; the tests compare whole sequences of these names to check the
    // order in which one message fans out through the general and specific handlers.
    std::string handler;
    // Copies of input->buttons at call time, indexed 0 left, 1 middle, 2 right as the button cases
    // pair X buttons 1, 2, 3 with indices 0, 1, 2.
    bool buttons[3];
    // Snapshot taken inside the handler, so a test can see a value the input state holds only
    // during delivery; a move's delta, for example, is back to (0, 0) once pumping returns.
    Orv::Point position;
    Orv::Point delta;
    Orv::Point scroll;
    // The event's own fields, e.g. {x, y, dx, dy} for a move or {width, height} for a resize;
    // empty for handlers whose event carries nothing checked here.
    std::vector<int> values;
};

// Every override funnels into record(), the general handlers included, so one message leaves its
// whole dispatch chain in calls, such as on_event, on_mouse_event, on_mouse_move.
class RecordingFrame : public FrameBase {
public:
    // All tests use this bordered, titled, resizable frame with three buttons; other flag sets are
    // built as plain FrameBase objects in the hint test.
    RecordingFrame()
        : FrameBase(nullptr, Style::BORDER | Style::TITLE | Style::RESIZABLE,
                    Button::MINIMIZE | Button::MAXIMIZE | Button::CLOSE) {}

    // Handler names only, in delivery order, for comparing with the expected chains.
    std::vector<std::string> handlers() const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.handler);
        return out;
    }
    // Searches newest first so repeated handlers give the latest call; the pointer aims into calls
    // and goes stale once calls grows or is cleared, so tests read it before the next pump or
    // clear.
    const Call* last(const std::string& handler) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->handler == handler)
                return &*it;
        }
        return nullptr;
    }
    // Each comparison adds 1 for a match and 0 otherwise.
    int count(const std::string& handler) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.handler == handler;
        return n;
    }

    void on_frame_resize(const EventFrameResize& e) override {
        record("on_frame_resize", {e.width, e.height});
    }
    void on_frame_move(const EventFrameMove& e) override { record("on_frame_move", {e.x, e.y}); }
    void on_frame_maximize(const EventFrameMaximize&) override { record("on_frame_maximize"); }
    void on_frame_minimize(const EventFrameMinimize&) override { record("on_frame_minimize"); }
    void on_frame_close(const EventFrameClose&) override { record("on_frame_close"); }
    void on_frame_menu_item(const EventFrameMenuItem& e) override {
        // The pair arrives as two untyped pointers and is kept whole so the menu test can compare
        // them with the addresses it registered.
        menu_values = {e.first, e.second};
        record("on_frame_menu_item");
    }
    void on_frame_event(const EventFrameBase&) override { record("on_frame_event"); }
    void on_mouse_move(const EventMouseMove& e) override {
        record("on_mouse_move", {e.x, e.y, e.dx, e.dy});
    }
    void on_mouse_scroll(const EventMouseScroll& e) override {
        record("on_mouse_scroll", {e.x, e.y});
    }
    void on_mouse_right_up(const EventMouseButtonRightUp&) override { record("on_mouse_right_up"); }
    void on_mouse_right_down(const EventMouseButtonRightDown&) override {
        record("on_mouse_right_down");
    }
    void on_mouse_right(const EventMouseButtonRightBase&) override { record("on_mouse_right"); }
    void on_mouse_middle_up(const EventMouseButtonMiddleUp&) override {
        record("on_mouse_middle_up");
    }
    void on_mouse_middle_down(const EventMouseButtonMiddleDown&) override {
        record("on_mouse_middle_down");
    }
    void on_mouse_middle(const EventMouseButtonMiddleBase&) override { record("on_mouse_middle"); }
    void on_mouse_left_up(const EventMouseButtonLeftUp&) override { record("on_mouse_left_up"); }
    void on_mouse_left_down(const EventMouseButtonLeftDown&) override {
        record("on_mouse_left_down");
    }
    void on_mouse_left(const EventMouseButtonLeftBase&) override { record("on_mouse_left"); }
    void on_mouse_button(const EventMouseButtonBase&) override { record("on_mouse_button"); }
    void on_mouse_event(const EventMouseBase&) override { record("on_mouse_event"); }
    void on_key_up(const EventKeyUp& e) override { record("on_key_up", {e.key}); }
    void on_key_down(const EventKeyDown& e) override { record("on_key_down", {e.key}); }
    void on_key_event(const EventKeyBase& e) override { record("on_key_event", {e.key}); }
    void on_event(const EventBase& e) override { record("on_event", {e.type}); }
    // Records context_lost as the hook sees it: the GL test expects 1 inside the loss hook and 0
    // inside the restore hook.
    void on_context_lost() override { record("on_context_lost", {context_lost}); }
    void on_context_restored() override { record("on_context_restored", {context_lost}); }
    // Counts every draw so tests can tell whether redraw reached it; on_draw lets the context test
    // issue GL calls inside the frame's draw.
    void draw() override {
        ++draws;
        if (on_draw)
            on_draw();
    }

    // Grows across pumps until a test clears it; shown_frame and most cases clear it before the
    // action they check.
    std::vector<Call> calls;
    // Last menu pair received; left unchanged by other handlers.
    std::vector<void*> menu_values;
    // Runs after each recorded handler call, with its name.
    std::function<void(const std::string&)> after;
    // Optional GL work run from draw; empty for every test but the drawing one.
    std::function<void()> on_draw;
    // Total draw calls since construction; tests compare differences around one redraw.
    int draws = 0;

private:
    // Takes the snapshot from input before calling after, so a hook sees its call already in
    // calls; values defaults to empty for events without checked fields.
    void record(const std::string& handler, std::vector<int> values = {}) {
        calls.push_back({handler,
                         {input->buttons[0], input->buttons[1], input->buttons[2]},
                         input->position,
                         input->delta,
                         input->scroll,
                         std::move(values)});
        // The hook runs last, once the call is recorded; the deletion tests use it to delete the
        // frame from inside a handler.
        if (after)
            after(handler);
    }
};

// Lets the server deliver what was asked of it, then handles the messages.
void pump() {
    // Sync comes first so the server has processed every request and queued its events; polling
    // alone could return before events from the test's own requests arrive.
    Testing::sync();
    Orv::poll_events();
}

// Pumps until done() holds, for up to ten seconds: a window manager acts on
// requests in its own time, and a loaded machine can make that slow.
bool settles(const std::function<bool()>& done) {
    // At most 1000 rounds, each a pump and then a 10 ms sleep, giving about ten seconds; the check
    // runs right after each pump so a fast manager ends the wait early.
    for (int i = 0; i < 1000; ++i) {
        pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class FrameTest : public testing::Test {
protected:
    // Each test starts with a fresh init, so registries and window state from one test do not leak
    // into the next.
    void SetUp() override { Orv::init(); }
    // The frame is deleted before deinit; tests whose handler deletes the frame set the member to
    // nullptr, and deleting nullptr does nothing.
    void TearDown() override {
        delete frame;
        Orv::deinit();
    }

    // A shown 400 x 300 frame at (200, 100), with the pointer over it and
    // its calls so far forgotten.
    RecordingFrame* shown_frame() {
        // Stored in the fixture member at once, so TearDown deletes it even when a later assertion
        // ends the test.
        frame = new RecordingFrame();
        frame->set_size(400, 300);
        frame->set_position(200, 100);
        frame->set_show_state(Orv::Frame::SHOWN, 0);
        // The pointer goes to root (250, 150), which is (50, 50) inside the client area at (200,
        // 100); the button tests expect that position in every call.
        Testing::fake_motion(200 + 50, 100 + 50);
        // Lets the map, resize, move and motion notifications arrive before calls is cleared, so
        // none of them show up in the test's own checks.
        pump();
        frame->calls.clear();
        return frame;
    }

    RecordingFrame* frame = nullptr;
};

// Checks what construction alone leaves on the server and in the frame, before any set_ call.
TEST_F(FrameTest, NewFrameIsHiddenWithDefaults) {
    SKIP_ON_WINDOWS("the client area lies inside the window rectangle, inset by the frame");
    frame = new RecordingFrame();
    Platform::WindowHandle window = frame->native_window->window;
    // Construction creates the window without mapping it; mapping comes only from set_show_state.
    EXPECT_FALSE(Testing::server_is_mapped(window));
    // Both the legacy and the UTF-8 title property carry the default title.
    EXPECT_EQ(Testing::server_title(window), "[default title]");
    EXPECT_EQ(Testing::server_utf8_title(window), "[default title]");
    // A frame never sized holds the size the platform gave the unmapped window, and the server
    // geometry below agrees with it.
    EXPECT_EQ(frame->size, (Orv::Size{118, 33}));
    EXPECT_EQ(frame->position, (Orv::Point{0, 0}));
    EXPECT_EQ(frame->show_state, Orv::Frame::HIDDEN);
    EXPECT_TRUE(server_geometry_is(window, 0, 0, 118, 33));
    // The style word is compared as a signed 32-bit value because get_window_long returns
    // std::int32_t, hence the cast of the unsigned literal.
    EXPECT_EQ(Platform::get_window_long(window, Platform::GWL_STYLE),
              static_cast<std::int32_t>(0x86CF0000u));
    ASSERT_NE(Orv::Frame::frame_registry, nullptr);
    // The registry maps the window handle to its frame; the window procedure finds the frame for
    // each message this way.
    EXPECT_EQ(Orv::Frame::frame_registry->at(window), frame);
    EXPECT_FALSE(frame->input->buttons[0] || frame->input->buttons[1] || frame->input->buttons[2]);
    // (-1, -1) is the value before any motion; FirstMoveReportsItsPositionAsDelta depends on how
    // the first move is measured from it.
    EXPECT_EQ(frame->input->previous_position, (Orv::Point{-1, -1}));
    EXPECT_TRUE(frame->input->keys.empty());
}

// The counter behind class names only rises: deleting a frame frees its window but not its number.
TEST_F(FrameTest, ClassNamesCountUpAndAreNeverReused) {
    auto* first = new RecordingFrame();
    std::u16string name = first->native_window->class_name;
    // Class names are "window" followed by decimal digits; the assertion stops the test before the
    // parse if the prefix differs.
    ASSERT_EQ(name.compare(0, 6, u"window"), 0);
    int number = 0;
    // Builds the number from the digits after the six-letter prefix, e.g. "window7" gives 7, so
    // the next two frames should be "window8" and "window9".
    for (char16_t c : name.substr(6))
        number = number * 10 + (c - u'0');
    Platform::WindowHandle first_window = first->native_window->window;
    delete first;
    // The deleted frame's window has left the registry, so a late message for it cannot reach
    // freed memory through the lookup.
    EXPECT_EQ(Orv::Frame::frame_registry->count(first_window), 0u);
    for (int i = 1; i <= 2; ++i) {
        // Each frame lives only for its loop pass and is deleted before the next is made, yet the
        // number still rises by one each time.
        RecordingFrame next;
        std::string expected = "window" + std::to_string(number + i);
        EXPECT_EQ(next.native_window->class_name, std::u16string(expected.begin(), expected.end()));
    }
}

TEST_F(FrameTest, TitleIsWrittenToTheServer) {
    frame = new RecordingFrame();
    // The plain title is written unchanged to both properties.
    frame->set_title("Inverse Kinematics - Tovald - 2014");
    EXPECT_EQ(Testing::server_title(frame->native_window->window),
              "Inverse Kinematics - Tovald - 2014");
    EXPECT_EQ(Testing::server_utf8_title(frame->native_window->window),
              "Inverse Kinematics - Tovald - 2014");
    // Each byte is one unit: Latin-1 0xE9 is e-acute.
    frame->set_title("caf\xE9");
    // The legacy property keeps the byte as it is, while the UTF-8 property holds its two-byte
    // encoding.
    EXPECT_EQ(Testing::server_title(frame->native_window->window), "caf\xE9");
    EXPECT_EQ(Testing::server_utf8_title(frame->native_window->window), "caf\xC3\xA9");
}

// One combination of constructor flags and the window manager hints it is expected to produce.
struct HintCase {
    const char* name;
    Style style;
    Button buttons;
    bool owned;
    bool utility;
    bool undecorated;
    bool fixed_size;
};

TEST_F(FrameTest, FlagsReachTheWindowManagerHints) {
    // The demo window gets no special hints; the bare pop-up is undecorated and fixed; the owned
    // tool window is transient, utility and fixed.
    const HintCase cases[] = {
        {"demo window", Style::BORDER | Style::TITLE | Style::RESIZABLE,
         Button::MINIMIZE | Button::MAXIMIZE | Button::CLOSE, false, false, false, false},
        {"bare pop-up", Style::NONE, Button::NONE, false, false, true, true},
        {"owned tool window", Style::TOOL | Style::BORDER | Style::TITLE, Button::CLOSE, true, true,
         false, true},
    };
    // Made once, outside the loop, so its native id stays the same for the owned case.
    RecordingFrame owner;
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's frame is built and destroyed within its pass, so no more than one case frame
        // exists at a time.
        FrameBase made(c.owned ? &owner : nullptr, c.style, c.buttons);
        Testing::ManagerHints hints{};
        ASSERT_TRUE(Testing::server_manager_hints(made.native_window->window, &hints));
        // An owned frame names its owner's native id as transient_for; an unowned one has 0.
        EXPECT_EQ(hints.transient_for,
                  c.owned ? Testing::native_id(owner.native_window->window) : 0ul);
        EXPECT_EQ(hints.utility, c.utility);
        EXPECT_EQ(hints.undecorated, c.undecorated);
        EXPECT_EQ(hints.fixed_size, c.fixed_size);
    }
}

// set_size and set_position report through their handlers before they return, with no pump, and
// the server already holds the result.
TEST_F(FrameTest, SizeAndPositionReachTheServerBeforeTheCallsReturn) {
    frame = new RecordingFrame();
    Platform::WindowHandle window = frame->native_window->window;
    frame->set_size(1024, 768);
    // No pump happened, so this resize came from set_size itself.
    ASSERT_NE(frame->last("on_frame_resize"), nullptr);
    EXPECT_EQ(frame->last("on_frame_resize")->values, (std::vector<int>{1024, 768}));
    EXPECT_EQ(frame->size, (Orv::Size{1024, 768}));
    frame->calls.clear();
    frame->set_position(200, 100);
    ASSERT_NE(frame->last("on_frame_move"), nullptr);
    EXPECT_EQ(frame->last("on_frame_move")->values, (std::vector<int>{200, 100}));
    EXPECT_EQ(frame->position, (Orv::Point{200, 100}));

    // Both requests have reached the server while the window is still unmapped.
    EXPECT_TRUE(server_geometry_is(window, 200, 100, 1024, 768));

    // Mapping goes through the same setter that minimise and maximise use.
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    EXPECT_TRUE(Testing::server_is_mapped(window));
    // NOTE: with no window manager the unmapped window keeps its geometry at map time.
    EXPECT_TRUE(server_geometry_is(window, 200, 100, 1024, 768));
    // The server's own notifications bring nothing new afterwards.
    frame->calls.clear();
    // The server's notifications for the map repeat known values, so pumping them adds no resize
    // or move and leaves size and position as they were.
    pump();
    EXPECT_EQ(frame->count("on_frame_resize"), 0);
    EXPECT_EQ(frame->count("on_frame_move"), 0);
    EXPECT_EQ(frame->size, (Orv::Size{1024, 768}));
    EXPECT_EQ(frame->position, (Orv::Point{200, 100}));
}

// A zero width is warned about and still passed on; the platform makes the smallest window it can
// and the frame takes what it reports.
TEST_F(FrameTest, SizeBelowOneIsReportedAndStillPassedOn) {
    SKIP_ON_WINDOWS("the system keeps a framed window at least as large as its frame");
    frame = new RecordingFrame();
    WarnRecorder rec;
    // Width 0 gives exactly one warning naming the pair as the setter received it.
    frame->set_size(0, 40);
    EXPECT_EQ(rec.failures(),
              std::vector<std::string>{"Frame size must be positive (got (0,40))!"});
    // The platform cannot make an empty window and reports what it made.
    Testing::Geometry g{};
    ASSERT_TRUE(Testing::server_geometry(frame->native_window->window, &g));
    // The server window is 1 wide, not 0, and the height passes unchanged.
    EXPECT_EQ(g.width, 1);
    EXPECT_EQ(g.height, 40);
    // The frame holds the size the platform reported, not the 0 it was asked for.
    EXPECT_EQ(frame->size, (Orv::Size{1, 40}));
}

// Extreme positions and sizes must not make the platform compute an edge that wraps around in int.
TEST_F(FrameTest, SizesAndPositionsAtTheEndsOfIntArePassedOnWithoutOverflow) {
    frame = new RecordingFrame();
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    struct Case {
        Orv::Point position;
        Orv::Size size;
    };
    // Each right or bottom edge, and each extent between edges, lies outside int.
    const Case cases[] = {
        {{40, 40}, {hi, 50}}, {{hi, hi}, {60, 70}}, {{-100000, 0}, {hi, 50}}, {{lo, lo}, {80, 90}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << " "
                                        << c.size.width << "x" << c.size.height);
        // Position is set before size, so the size call works from the new, extreme position.
        frame->set_position(c.position.x, c.position.y);
        frame->set_size(c.size.width, c.size.height);
        Testing::Geometry g{};
        ASSERT_TRUE(Testing::server_geometry(frame->native_window->window, &g));
        // The platform holds each extent to what the server can take and reports it back.
        EXPECT_GE(g.width, 1);
        EXPECT_LE(g.width, 32767);
        // The frame's size follows the server's, so the clamped value is what the program sees.
        EXPECT_EQ(frame->size, (Orv::Size{g.width, g.height}));
    }
}

// One show-state request and everything it is expected to cause at once, before any pump.
struct ShowStep {
    Orv::Frame::ShowState state;
    // Blend time in milliseconds; nonzero selects an animated show and negative is warned about.
    int blend_ms;
    // The platform calls issued: "show <command>" or "animate <ms> <flags in hex>".
    std::vector<std::string> commands;
    // Whether the server has the window mapped right after the call.
    bool mapped;
    // Warnings emitted by this step, in order.
    std::vector<std::string> warnings;
    // Frame handlers (besides the general ones) the step delivers, in order.
    std::vector<std::string> handlers;
};

// Drops the general handlers so the table can list only the specific ones in their order.
std::vector<std::string> specific(const std::vector<std::string>& handlers) {
    std::vector<std::string> out;
    for (const std::string& h : handlers) {
        if (h != "on_event" && h != "on_frame_event")
            out.push_back(h);
    }
    return out;
}

// Keeps the platform's record of show calls and default messages while it lives.
struct KeptRecord {
    // Recording is on from construction to destruction, so show calls and defaulted messages from
    // other tests are not kept.
    KeptRecord() { Testing::keep_record(true); }
    ~KeptRecord() { Testing::keep_record(false); }
    KeptRecord(const KeptRecord&) = delete;
    KeptRecord& operator=(const KeptRecord&) = delete;
};

// Drains the platform's record of show calls and formats each one in the table's text form.
std::vector<std::string> show_commands() {
    std::vector<std::string> out;
    for (const Testing::ShowCall& call : Testing::take_show_calls()) {
        // 64 bytes hold "animate", a ten-digit unsigned count and eight hex digits with room to
        // spare.
        char text[64];
        if (call.animated) {
            // %u prints the time as unsigned, so a blend of -5 appears as 2^32 - 5 = 4294967291.
            std::snprintf(text, sizeof text, "animate %u %x", call.time_ms, call.flags);
        } else {
            std::snprintf(text, sizeof text, "show %d", call.command);
        }
        out.push_back(text);
    }
    return out;
}

// The steps run in order on one frame, and each starts from the state the previous one left, so
// the table's order is part of what it checks.
TEST_F(FrameTest, ShowStatesFollowTheCommandTable) {
    using namespace Orv::Frame;
    // Warning expected when a step asks for the state the frame already has.
    const std::string same = "Implementation error!";
    // Warning expected for the RESERVED state and for leaving it.
    const std::string none = "Not implemented!";
    // Repeated states, hiding while maximized, animated shows, a negative blend time and the
    // reserved state are all reached from the state before them.
    const ShowStep steps[] = {
        {HIDDEN, 0, {}, false, {same}, {}},
        {SHOWN, 0, {"show 5"}, true, {}, {"on_frame_resize"}},
        {SHOWN, 0, {}, true, {same}, {}},
        {MINIMIZED, 0, {"show 6"}, false, {}, {"on_frame_minimize", "on_frame_resize"}},
        {SHOWN, 0, {"show 9"}, true, {}, {"on_frame_resize"}},
        {MAXIMIZED,
         0,
         {"show 3"},
         true,
         {},
         {"on_frame_maximize", "on_frame_resize", "on_frame_move"}},
        {SHOWN, 0, {"show 9"}, true, {}, {"on_frame_resize", "on_frame_move"}},
        {HIDDEN, 0, {"show 0"}, false, {}, {}},
        {SHOWN, 250, {"animate 250 80005"}, true, {}, {"on_frame_resize"}},
        {HIDDEN, 250, {"animate 250 90000"}, false, {}, {}},
        {MAXIMIZED,
         0,
         {"show 3"},
         true,
         {},
         {"on_frame_maximize", "on_frame_resize", "on_frame_move"}},
        {HIDDEN, 0, {"show 0"}, false, {}, {}},
        // Shown again after hiding while maximized, it comes back maximized.
        {SHOWN,
         -5,
         {"animate 4294967291 80005"},
         true,
         {"Blending time must be nonnegative!"},
         {"on_frame_maximize", "on_frame_resize"}},
        {RESERVED, 0, {}, true, {none}, {}},
        {SHOWN, 0, {}, true, {none}, {}},
        {HIDDEN, 0, {"show 0"}, false, {}, {}},
        {MINIMIZED, 0, {"show 7"}, false, {}, {"on_frame_minimize", "on_frame_resize"}},
        {HIDDEN, 0, {"show 0"}, false, {}, {}},
    };
    // Size and position are set before recording starts, so their calls do not appear in the first
    // step's show record.
    frame = new RecordingFrame();
    frame->set_size(400, 300);
    frame->set_position(200, 100);
    Platform::WindowHandle window = frame->native_window->window;
    // Kept for the whole loop; each step drains the record through show_commands().
    const KeptRecord record;
    int step = 0;
    for (const ShowStep& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        frame->calls.clear();
        // A fresh recorder per step, so warnings are matched step by step.
        WarnRecorder rec;
        frame->set_show_state(s.state, s.blend_ms);
        // The frame takes the requested state even when a warning is given for it.
        EXPECT_EQ(frame->show_state, s.state);
        EXPECT_EQ(show_commands(), s.commands);
        EXPECT_EQ(Testing::server_is_mapped(window), s.mapped);
        EXPECT_EQ(rec.failures(), s.warnings);
        // NOTE: Windows sends WM_MOVE before WM_SIZE and no WM_SIZE for a
        // show that keeps the size; the order here is the X11 backend's.
        if (!system_sends_its_own_messages) {
            EXPECT_EQ(specific(frame->handlers()), s.handlers);
        }
        // Pumping at the end of each step reads this step's server notifications, so they do not
        // show up as the next step's handlers.
        pump();
    }
}

// Minimising reports a size of (0, 0) and restoring reports the saved 400 x 300 again.
TEST_F(FrameTest, MinimizeReportsAnEmptySizeAndRestoreBringsItBack) {
    shown_frame();
    frame->set_show_state(Orv::Frame::MINIMIZED, 0);
    ASSERT_NE(frame->last("on_frame_resize"), nullptr);
    // The resize from minimising carries 0 x 0, not the window's real size.
    EXPECT_EQ(frame->last("on_frame_resize")->values, (std::vector<int>{0, 0}));
    EXPECT_EQ(frame->size, (Orv::Size{0, 0}));
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    // Restoring brings back the size from before the minimise, not the (0, 0) it reported.
    EXPECT_EQ(frame->size, (Orv::Size{400, 300}));
    frame->set_show_state(Orv::Frame::MAXIMIZED, 0);
    // The 1600 x 1200 screen and no more: all of it without a window
    // manager, less the title bar where the system draws one.
    Testing::Geometry g{};
    // The maximised geometry comes from the server, and the frame's size must equal it.
    ASSERT_TRUE(Testing::server_geometry(frame->native_window->window, &g));
    EXPECT_EQ(frame->size, (Orv::Size{g.width, g.height}));
    // Larger than 1500 x 1100, yet inside the 1600 x 1200 screen, which allows for a title bar but
    // no spill past the edges.
    EXPECT_GT(g.width, 1500);
    EXPECT_GT(g.height, 1100);
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.width, 1600);
    EXPECT_LE(g.y + g.height, 1200);
    // Messages and frames go on at the maximised size.
    for (int i = 0; i < 30; ++i) {
        pump();
        frame->redraw(true);
    }
    EXPECT_EQ(frame->size, (Orv::Size{g.width, g.height}));
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    // Restoring from maximised restores both the size and the position from before.
    EXPECT_EQ(frame->size, (Orv::Size{400, 300}));
    EXPECT_EQ(frame->position, (Orv::Point{200, 100}));
}

// The frame's own minimise, maximise and restore. Under a window manager they
// are requests through WM_STATE and _NET_WM_STATE that the manager carries
// out later, at a size of its choosing, so the checks wait for the state the
// frame hears of and compare it with what the server holds. Bare Xvfb has no
// manager and the platform does the same work itself.
TEST_F(FrameTest, ShowStatesReachTheServerWithOrWithoutAWindowManager) {
    // The run registered for a managed display must not pass as a bare one.
    if (std::getenv("IK_EXPECT_WINDOW_MANAGER") != nullptr) {
        ASSERT_TRUE(Testing::window_manager_running()) << "no EWMH window manager on the display";
    }
    shown_frame();
    Platform::WindowHandle window = frame->native_window->window;
    // True when the server's geometry equals the frame's recorded size and position, so the frame
    // has heard the server's final state.
    auto server_agrees = [&]() {
        Testing::Geometry g{};
        return Testing::server_geometry(window, &g) && g.width == frame->size.width &&
               g.height == frame->size.height && g.x == frame->position.x &&
               g.y == frame->position.y;
    };

    frame->set_show_state(Orv::Frame::MAXIMIZED, 0);
    // Waits until the frame has grown past 400 x 300 and agrees with the server, whatever size the
    // manager chose.
    ASSERT_TRUE(settles([&] {
        return frame->size.width > 400 && frame->size.height > 300 && server_agrees();
    })) << "size "
        << frame->size.width << " x " << frame->size.height;
    EXPECT_GE(frame->count("on_frame_maximize"), 1);
    EXPECT_TRUE(Testing::server_is_mapped(window));

    // Cleared so the counts below refer to the restore only.
    frame->calls.clear();
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    // A restore from maximised returns to exactly 400 x 300 at (200, 100).
    ASSERT_TRUE(settles([&] {
        return frame->size == Orv::Size{400, 300} && frame->position == Orv::Point{200, 100} &&
               server_agrees();
    })) << "size "
        << frame->size.width << " x " << frame->size.height << " at " << frame->position.x << ", "
        << frame->position.y;
    EXPECT_TRUE(server_geometry_is(window, 200, 100, 400, 300));

    frame->calls.clear();
    frame->set_show_state(Orv::Frame::MINIMIZED, 0);
    // The frame hears of the minimise as a (0, 0) size, whether the manager or the platform
    // carries it out.
    ASSERT_TRUE(settles([&] { return frame->size == Orv::Size{0, 0}; }));
    EXPECT_GE(frame->count("on_frame_minimize"), 1);
    // Unmapping can come later than the frame's own report, so it is waited for separately.
    EXPECT_TRUE(settles([&] { return !Testing::server_is_mapped(window); }));

    frame->calls.clear();
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    ASSERT_TRUE(settles([&] {
        return frame->size == Orv::Size{400, 300} && frame->position == Orv::Point{200, 100} &&
               Testing::server_is_mapped(window) && server_agrees();
    })) << "size "
        << frame->size.width << " x " << frame->size.height << " at " << frame->position.x << ", "
        << frame->position.y;
    // The restore brings no further minimise, even from notifications still arriving.
    EXPECT_EQ(frame->count("on_frame_minimize"), 0);
    EXPECT_TRUE(server_geometry_is(window, 200, 100, 400, 300));
}

// The manager iconifies in its own time; a restore that follows before the
// frame has seen the iconic state must not be undone by that late news.
TEST_F(FrameTest, RestoringRightAfterMinimizingStaysRestoredWithOrWithoutAWindowManager) {
    // A restore follows a minimise whose notifications have not yet been read.
    shown_frame();
    Platform::WindowHandle window = frame->native_window->window;
    frame->set_show_state(Orv::Frame::MINIMIZED, 0);
    // Nothing is pumped meanwhile, so the notifications wait unread.
    for (int i = 0; i < 300 && Testing::server_is_mapped(window); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(Testing::server_is_mapped(window));

    frame->calls.clear();
    // Asked before the frame has read any notification of the minimise.
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    ASSERT_TRUE(settles([&] {
        return frame->size == Orv::Size{400, 300} && Testing::server_is_mapped(window);
    }));
    // Late notifications have had their chance.
    for (int i = 0; i < 20; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The late news of the minimise was not delivered as a handler call.
    EXPECT_EQ(frame->count("on_frame_minimize"), 0);
    EXPECT_EQ(frame->size, (Orv::Size{400, 300}));
    EXPECT_TRUE(Testing::server_is_mapped(window));
}

// The window's pixel format must support double-buffered RGBA OpenGL with depth, stencil and
// alpha.
TEST_F(FrameTest, PixelFormatIsDoubleBufferedRgbaWithDepthAndStencil) {
    frame = new RecordingFrame();
    Platform::DeviceContextHandle dc = frame->native_window->device_context;
    int format = Platform::get_pixel_format(dc);
    // A format must be set before it can be described.
    ASSERT_GE(format, 1);
    Platform::PixelFormatDescriptor d = {};
    ASSERT_NE(Platform::describe_pixel_format(dc, format, sizeof d, &d), 0);
    std::uint32_t required =
        Platform::PFD_DOUBLEBUFFER | Platform::PFD_SUPPORT_OPENGL | Platform::PFD_DRAW_TO_WINDOW;
    // All three required flags must be set; other flags may be present too.
    EXPECT_EQ(d.flags & required, required);
    EXPECT_EQ(d.pixel_type, Platform::PFD_TYPE_RGBA);
    EXPECT_TRUE(d.depth_bits == 24 || d.depth_bits == 32);
    EXPECT_GE(d.stencil_bits, 8);
    EXPECT_GE(d.alpha_bits, 8);
    // It is the first acceptable one.
    Platform::PixelFormatDescriptor chosen = {};
    // Choosing again gives the same index that was set, so the frame picks the first format that
    // meets the needs.
    EXPECT_EQ(Orv::Frame::choose_pixel_format(dc, &chosen), format);
}

// A handler may delete its frame while the message that called it is still being delivered.
TEST_F(FrameTest, HandlersMayDeleteTheirFrame) {
    shown_frame();
    // The hook lives in the frame: nothing captured is read after the delete.
    frame->after = [this](const std::string& handler) {
        if (handler == "on_mouse_move") {
            RecordingFrame* doomed = frame;
            frame = nullptr;
            delete doomed;
        }
    };
    // A motion inside the window reaches on_mouse_move, the last handler of the move chain, where
    // the frame is deleted.
    Testing::fake_motion(200 + 60, 100 + 70);
    pump();
    EXPECT_EQ(frame, nullptr);
    frame = new RecordingFrame();
    frame->after = [this](const std::string& handler) {
        if (handler == "on_frame_maximize") {
            RecordingFrame* doomed = frame;
            frame = nullptr;
            delete doomed;
        }
    };
    // A maximise code runs on_frame_maximize before on_frame_resize, as in
    // SizeCodesSelectTheEvents, so the deletion happens mid-chain.
    Orv::Input::window_procedure(frame->native_window->window, Platform::WM_SIZE,
                                 Platform::SIZE_MAXIMIZED, 0);
    EXPECT_EQ(frame, nullptr);
}

// The bootstrap window of the first context takes number 0 and the first frame number 1.
TEST(FirstWindowsDeathTest, BootstrapWindowIsWindow0AndTheFirstFrameWindow1) {
    // Threadsafe death tests run the statement in a freshly started process, where the window
    // counter has not yet been advanced by other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only a fresh process starts the window counter at zero.
    EXPECT_EXIT(
        {
            Orv::init();
            auto* context = new Orv::Context(4, 0, false);
            auto* first = new RecordingFrame();
            bool named = context->bootstrap_window->class_name == u"window0" &&
                         first->native_window->class_name == u"window1";
            std::fprintf(stderr, named ? "named in order\n" : "named out of order\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^named in order\n$");
}

// Input tests use the same fixture, with the frame shown and the pointer inside it.
class InputTest : public FrameTest {};

// One X button, its index in the input state's buttons, and the chains its press and release
// deliver.
struct ButtonCase {
    int button;
    int index;
    std::vector<std::string> down;
    std::vector<std::string> up;
};

// Each handler of a press sees its button already held and each handler of a release sees it
// already up.
TEST_F(InputTest, ButtonsReachTheirHandlersInOrderWithTheStateAlreadySet) {
    const ButtonCase cases[] = {
        {1,
         0,
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_left", "on_mouse_left_down"},
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_left", "on_mouse_left_up"}},
        {2,
         1,
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_middle",
          "on_mouse_middle_down"},
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_middle",
          "on_mouse_middle_up"}},
        {3,
         2,
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_right", "on_mouse_right_down"},
         {"on_event", "on_mouse_event", "on_mouse_button", "on_mouse_right", "on_mouse_right_up"}},
    };
    shown_frame();
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        frame->calls.clear();
        // The press goes through the server as real input, not straight into the window procedure.
        Testing::fake_button(c.button, true);
        pump();
        EXPECT_EQ(frame->handlers(), c.down);
        // Every call of the press chain sees only this case's button held, at (50, 50) from
        // shown_frame.
        for (const Call& call : frame->calls) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(call.buttons[i], i == c.index) << call.handler;
            EXPECT_EQ(call.position, (Orv::Point{50, 50}));
        }
        EXPECT_TRUE(frame->input->buttons[c.index]);
        frame->calls.clear();
        Testing::fake_button(c.button, false);
        pump();
        EXPECT_EQ(frame->handlers(), c.up);
        // Every call of the release chain already sees the button up.
        for (const Call& call : frame->calls)
            EXPECT_FALSE(call.buttons[c.index]);
        EXPECT_FALSE(frame->input->buttons[c.index]);
    }
}

// Deliberately unlike a platform without pointer grabs: a button released
// outside the window still reaches the frame, so it does not stay held.
TEST_F(InputTest, ReleaseOutsideTheWindowReachesTheFrame) {
    shown_frame();
    Testing::fake_button(1, true);
    pump();
    ASSERT_TRUE(frame->input->buttons[0]);
    // The pointer moves to root (20, 30), outside the window at (200, 100), while the button is
    // held.
    Testing::fake_motion(20, 30);
    pump();
    frame->calls.clear();
    Testing::fake_button(1, false);
    pump();
    EXPECT_EQ(frame->handlers(),
              (std::vector<std::string>{"on_event", "on_mouse_event", "on_mouse_button",
                                        "on_mouse_left", "on_mouse_left_up"}));
    EXPECT_FALSE(frame->input->buttons[0]);
    // The position stays relative to the client area, so (20, 30) on the screen is (20 - 200, 30 -
    // 100) = (-180, -70).
    EXPECT_EQ(frame->input->position, (Orv::Point{20 - 200, 30 - 100}));
}

// A key released while another client holds the keyboard, and a button
// released after the window was hidden, go elsewhere or nowhere; the frame
// gets its releases when it loses the keyboard or is hidden.
TEST_F(InputTest, ReleasesThatGoElsewhereStillReachTheFrame) {
    // The frame's key and button releases must arrive even when the server sends them elsewhere.
    shown_frame();
    ASSERT_TRUE(Testing::fake_key(Platform::VK_SHIFT, true));
    pump();
    ASSERT_TRUE(Orv::Input::is_key_down(frame->input, Platform::VK_SHIFT));
    // When no other client can grab, the held key is released and the test is skipped, so no key
    // stays down.
    if (!Testing::grab_keyboard_elsewhere(true)) {
        Testing::fake_key(Platform::VK_SHIFT, false);
        pump();
        GTEST_SKIP() << "no other program can grab the keyboard on this window system";
    }
    // Released while the other client holds the keyboard, so the release itself goes there.
    Testing::fake_key(Platform::VK_SHIFT, false);
    // Makes sure the server has handled the release before the grab is lifted.
    Testing::sync();
    Testing::grab_keyboard_elsewhere(false);
    pump();
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, Platform::VK_SHIFT));
    // Exactly one key release reaches the frame, for Shift, even though the server sent the real
    // release elsewhere.
    ASSERT_EQ(frame->count("on_key_up"), 1);
    EXPECT_EQ(frame->last("on_key_up")->values, std::vector<int>{Platform::VK_SHIFT});

    frame->calls.clear();
    Testing::fake_button(3, true);
    pump();
    ASSERT_TRUE(frame->input->buttons[2]);
    // Hidden while the right button is still held.
    frame->set_show_state(Orv::Frame::HIDDEN, 0);
    Testing::fake_button(3, false);
    pump();
    // Releasing after the hide still clears the button, with one release handler call.
    EXPECT_FALSE(frame->input->buttons[2]);
    EXPECT_EQ(frame->count("on_mouse_right_up"), 1);
}

// A move's delta exists only while its handlers run and is measured from the previous position.
TEST_F(InputTest, MovesGiveDeltasOnlyDuringTheirDelivery) {
    shown_frame();
    // Puts the previous position at client (10, 10).
    Testing::fake_motion(200 + 10, 100 + 10);
    pump();
    frame->calls.clear();
    // Root (215, 107) is client (15, 7), a delta of (15 - 10, 7 - 10) = (5, -3).
    Testing::fake_motion(200 + 15, 100 + 7);
    pump();
    EXPECT_EQ(frame->handlers(),
              (std::vector<std::string>{"on_event", "on_mouse_event", "on_mouse_move"}));
    const Call* move = frame->last("on_mouse_move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->values, (std::vector<int>{15, 7, 5, -3}));
    EXPECT_EQ(move->delta, (Orv::Point{5, -3}));
    // The delta is reset after delivery, while position and previous_position stay as they were.
    EXPECT_EQ(frame->input->delta, (Orv::Point{0, 0}));
    EXPECT_EQ(frame->input->position, (Orv::Point{15, 7}));
    EXPECT_EQ(frame->input->previous_position, (Orv::Point{10, 10}));
}

// The first move in the window has no earlier position, so its delta equals its position.
TEST_F(InputTest, FirstMoveReportsItsPositionAsDelta) {
    frame = new RecordingFrame();
    frame->set_size(400, 300);
    frame->set_position(200, 100);
    // The pointer sits at root (10, 10), outside the window about to appear at (200, 100), so the
    // frame receives no motion before the checked one.
    Testing::fake_motion(10, 10);
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    pump();
    frame->calls.clear();
    Testing::fake_motion(200 + 30, 100 + 40);
    pump();
    const Call* move = frame->last("on_mouse_move");
    ASSERT_NE(move, nullptr);
    // Client (30, 40) gives a delta of (30, 40) as well.
    EXPECT_EQ(move->values, (std::vector<int>{30, 40, 30, 40}));
}

// An X wheel button and the scroll amount one notch should give.
struct WheelCase {
    int button;
    Orv::Point scroll;
};

TEST_F(InputTest, WheelNotchesScrollBy14400) {
    // Buttons 4 and 5 scroll y by plus and minus 14400, 6 and 7 scroll x by minus and plus 14400.
    const WheelCase cases[] = {
        {4, {0, 14400}},
        {5, {0, -14400}},
        {6, {-14400, 0}},
        {7, {14400, 0}},
    };
    shown_frame();
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.button);
        frame->calls.clear();
        Testing::fake_button(c.button, true);
        // Press and release are sent together; one scroll chain for each notch is expected, and
        // the release adds none.
        Testing::fake_button(c.button, false);
        pump();
        EXPECT_EQ(frame->handlers(),
                  (std::vector<std::string>{"on_event", "on_mouse_event", "on_mouse_scroll"}));
        const Call* scroll = frame->last("on_mouse_scroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->values, (std::vector<int>{c.scroll.x, c.scroll.y}));
        EXPECT_EQ(scroll->scroll, c.scroll);
        // The scroll is reset after its handlers have run, like a move's delta.
        EXPECT_EQ(frame->input->scroll, (Orv::Point{0, 0}));
    }
}

TEST_F(InputTest, KeysGiveVirtualKeyCodes) {
    // The virtual key numbers are fixed values, so tests and handlers can compare with them
    // directly.
    EXPECT_EQ(Platform::VK_ESCAPE, 27);
    EXPECT_EQ(Platform::VK_SHIFT, 16);
    shown_frame();
    // Every faked key must give one down chain and one up chain carrying its virtual key code.
    for (int key : faked_virtual_keys) {
        SCOPED_TRACE(key);
#ifdef _WIN32
        // Alt arrives as WM_SYSKEYDOWN on Windows, which the window procedure
        // leaves to the default.
        if (key == Platform::VK_MENU)
            continue;
#endif
        frame->calls.clear();
        ASSERT_TRUE(Testing::fake_key(key, true));
        pump();
        EXPECT_EQ(frame->handlers(),
                  (std::vector<std::string>{"on_event", "on_key_event", "on_key_down"}));
        ASSERT_NE(frame->last("on_key_down"), nullptr);
        EXPECT_EQ(frame->last("on_key_down")->values, std::vector<int>{key});
        EXPECT_TRUE(Orv::Input::is_key_down(frame->input, key));
        frame->calls.clear();
        ASSERT_TRUE(Testing::fake_key(key, false));
        pump();
        EXPECT_EQ(frame->handlers(),
                  (std::vector<std::string>{"on_event", "on_key_event", "on_key_up"}));
        EXPECT_FALSE(Orv::Input::is_key_down(frame->input, key));
        // A released key keeps an entry set to false; a key never pressed, like 'Q' below, has no
        // entry at all.
        ASSERT_EQ(frame->input->keys.count(key), 1u);
        EXPECT_FALSE(frame->input->keys.at(key));
    }
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, 'Q'));
    EXPECT_EQ(frame->input->keys.count('Q'), 0u);
}

// A held key repeats its down events through the server's auto-repeat without any up in between.
TEST_F(InputTest, HeldKeyRepeatsDownsWithoutUps) {
    SKIP_ON_WINDOWS("keys injected with SendInput do not repeat; the keyboard does that");
    shown_frame();
    ASSERT_TRUE(Testing::fake_key('D', true));
    // Past the server's auto-repeat delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    pump();
    // The release is sent but not yet pumped, so the counts below still show the key held.
    Testing::fake_key('D', false);
    int downs_before_release = frame->count("on_key_down");
    // At least two downs means the server repeated the press and the frame took the repeats as
    // downs.
    EXPECT_GE(downs_before_release, 2);
    EXPECT_EQ(frame->count("on_key_up"), 0);
    EXPECT_TRUE(Orv::Input::is_key_down(frame->input, 'D'));
    pump();
    // The single up arrives only with the real release.
    EXPECT_EQ(frame->count("on_key_up"), 1);
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, 'D'));
}

// Keys sent by another client to the window by id are accepted like keys from the keyboard.
TEST_F(InputTest, SyntheticKeysFromXdotoolAreAccepted) {
    SKIP_ON_WINDOWS("xdotool is an X client, out of reach of a Windows process");
    shown_frame();
    // The window's native id in decimal names the target window.
    std::string command = "xdotool key --window " +
                          std::to_string(Testing::native_id(frame->native_window->window)) + " s";
    ASSERT_EQ(std::system(command.c_str()), 0);
    pump();
    EXPECT_EQ(frame->count("on_key_down"), 1);
    ASSERT_NE(frame->last("on_key_down"), nullptr);
    // The lowercase key name arrives as the uppercase virtual key 'S'.
    EXPECT_EQ(frame->last("on_key_down")->values, std::vector<int>{'S'});
}

// Another program destroyed the window: the frame hears it as a close, knows
// its window is gone and draws into nothing from then on.
TEST_F(InputTest, WindowDestroyedElsewhereReachesOnFrameCloseAndIsMarkedGone) {
    // When another client destroys the window, the frame gets a close chain and marks its window
    // destroyed.
    SKIP_ON_WINDOWS("only the thread that made a window can destroy it");
    shown_frame();
    Platform::WindowHandle window = frame->native_window->window;
    ASSERT_TRUE(Testing::destroy_from_another_client(window));
    pump();
    EXPECT_EQ(frame->handlers(),
              (std::vector<std::string>{"on_event", "on_frame_event", "on_frame_close"}));
    EXPECT_TRUE(frame->native_window->destroyed);
    frame->calls.clear();
    const int draws = frame->draws;
    // Redrawing still runs draw after the window is gone.
    frame->redraw(true);
    EXPECT_EQ(frame->draws, draws + 1);
    // Resizing a destroyed window brings no handler calls, even after a pump.
    frame->set_size(500, 400);
    pump();
    EXPECT_TRUE(frame->handlers().empty());
}

// A close request from the window manager reaches on_frame_close, and the window stays mapped with
// its device context.
TEST_F(InputTest, CloseRequestReachesOnFrameCloseAndTheWindowStays) {
    shown_frame();
    Platform::WindowHandle window = frame->native_window->window;
    ASSERT_TRUE(Testing::send_close_request(window));
    pump();
    EXPECT_EQ(frame->handlers(),
              (std::vector<std::string>{"on_event", "on_frame_event", "on_frame_close"}));
    EXPECT_TRUE(Testing::server_is_mapped(window));
    // The window still exists and gives back the device context the frame already holds.
    EXPECT_EQ(Platform::get_dc(window), frame->native_window->device_context);
}

// The window procedure, called directly with crafted messages.
class WindowProcedureTest : public FrameTest {
protected:
    // Calls the window procedure straight, without the server, so crafted parameters reach it
    // unchanged.
    Platform::LResult send(std::uint32_t message, Platform::WParam first, Platform::LParam second) {
        return Orv::Input::window_procedure(frame->native_window->window, message, first, second);
    }
    // Packs two values into 16-bit halves, e.g. halves(-5, -20) gives 0xFFECFFFB: 0xFFFB low and
    // 0xFFEC high.
    static Platform::LParam halves(int low, int high) {
        return static_cast<Platform::LParam>(
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
            (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
    }
};

// A WM_SIZE code, the handler chain it should bring and whether it stores the size.
struct SizeCase {
    Platform::WParam code;
    std::vector<std::string> handlers;
    bool records;
};

TEST_F(WindowProcedureTest, SizeCodesSelectTheEvents) {
    const std::vector<std::string> resize = {"on_event", "on_frame_event", "on_frame_resize"};
    // A chain with one state handler followed by the full resize chain.
    auto with = [&](const char* first) {
        std::vector<std::string> out = {"on_event", "on_frame_event", first};
        out.insert(out.end(), resize.begin(), resize.end());
        return out;
    };
    // Code 0 only resizes, 1 minimises, 2 to 4 maximise, while 5 and 0xFFFF deliver nothing and
    // leave the size alone.
    const SizeCase cases[] = {
        {0, resize, true},
        {1, with("on_frame_minimize"), true},
        {2, with("on_frame_maximize"), true},
        {3, with("on_frame_maximize"), true},
        {4, with("on_frame_maximize"), true},
        {5, {}, false},
        {0xFFFF, {}, false},
    };
    frame = new RecordingFrame();
    // Grows by one each case, so a size left unchanged by a non-recording case can be told apart
    // from the new width.
    int width = 640;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.code);
        frame->calls.clear();
        Orv::Size before = frame->size;
        // Sizes are unsigned halves: 40000 does not turn negative.
        EXPECT_EQ(send(Platform::WM_SIZE, c.code, halves(width, 40000)), 0);
        EXPECT_EQ(frame->handlers(), c.handlers);
        if (c.records) {
            EXPECT_EQ(frame->size, (Orv::Size{width, 40000}));
            EXPECT_EQ(frame->last("on_frame_resize")->values, (std::vector<int>{width, 40000}));
        } else {
            // For code 5 the width sent is 645, yet the size stays at 644 x 40000 from the case
            // before.
            EXPECT_EQ(frame->size, before);
        }
        ++width;
    }
}

// Position halves are signed, unlike size halves.
TEST_F(WindowProcedureTest, MoveTakesSignedHalves) {
    frame = new RecordingFrame();
    // 0xFFECFFFB reads back as (-5, -20).
    EXPECT_EQ(send(Platform::WM_MOVE, 0, halves(-5, -20)), 0);
    EXPECT_EQ(frame->position, (Orv::Point{-5, -20}));
    EXPECT_EQ(frame->handlers(),
              (std::vector<std::string>{"on_event", "on_frame_event", "on_frame_move"}));
    EXPECT_EQ(frame->last("on_frame_move")->values, (std::vector<int>{-5, -20}));
    frame->calls.clear();
    // Mouse motion also takes signed halves, so a pointer left of the window gives a negative x.
    EXPECT_EQ(send(Platform::WM_MOUSEMOVE, 0, halves(-3, 70)), 0);
    EXPECT_EQ(frame->input->position, (Orv::Point{-3, 70}));
}

// The tracking limit is raised 1024 times so that the program may size the
// window past the screen; what maximising gives stays as the system filled it.
TEST_F(WindowProcedureTest, TrackingLimitsAreRaised1024TimesAndTheMaximisedSizeIsKept) {
    // The handler scales only the largest tracking size by 1024 and leaves every other field as it
    // was.
    frame = new RecordingFrame();
    // Fields in order: reserved, max_size, max_position, min_track_size, max_track_size.
    Platform::MinMaxInfo info = {{1, 2}, {1600, 1200}, {3, 4}, {5, 6}, {1612, 1212}};
    EXPECT_EQ(send(Platform::WM_GETMINMAXINFO, 0, reinterpret_cast<Platform::LParam>(&info)), 0);
    EXPECT_EQ(info.max_size.x, 1600);
    EXPECT_EQ(info.max_size.y, 1200);
    EXPECT_EQ(info.max_position.x, 3);
    // 1612 x 1024 = 1650688 and 1212 x 1024 = 1241088.
    EXPECT_EQ(info.max_track_size.x, 1612 * 1024);
    EXPECT_EQ(info.max_track_size.y, 1212 * 1024);
    EXPECT_EQ(info.reserved.x, 1);
    EXPECT_EQ(info.max_position.y, 4);
    EXPECT_EQ(info.min_track_size.x, 5);
    // This message calls no handlers.
    EXPECT_TRUE(frame->calls.empty());
    // Limits too large to scale stay at the largest int instead of overflowing.
    Platform::MinMaxInfo huge = {{0, 0}, {3000000, 1}, {0, 0}, {1, 1}, {1, 3000000}};
    send(Platform::WM_GETMINMAXINFO, 0, reinterpret_cast<Platform::LParam>(&huge));
    // The maximised size is kept as the system filled it.
    EXPECT_EQ(huge.max_size.x, 3000000);
    EXPECT_EQ(huge.max_track_size.y, 2147483647);
}

// WM_COMMAND looks the id up in the menu registry and passes that pair to the menu handler.
TEST_F(WindowProcedureTest, MenuCommandsLookUpTheRegistry) {
    frame = new RecordingFrame();
    ASSERT_NE(Orv::Input::menu_registry, nullptr);
    // An id with nothing registered gives a pair of null pointers, and the registry then has an
    // entry for that id.
    EXPECT_EQ(send(Platform::WM_COMMAND, 77, 0), 0);
    EXPECT_EQ(frame->handlers(), (std::vector<std::string>{"on_event", "on_frame_menu_item"}));
    EXPECT_EQ(frame->menu_values, (std::vector<void*>{nullptr, nullptr}));
    ASSERT_EQ(Orv::Input::menu_registry->count(77), 1u);

    int a = 0, b = 0;
    (*Orv::Input::menu_registry)[12] = {&a, &b};
    frame->calls.clear();
    // Only the low 32 bits of the first parameter are the id.
    send(Platform::WM_COMMAND, (Platform::WParam(1) << 32) | 12, 0);
    EXPECT_EQ(frame->menu_values, (std::vector<void*>{&a, &b}));
}

TEST_F(WindowProcedureTest, KeysUseTheLow32BitsAndOtherMessagesGoToTheDefault) {
    frame = new RecordingFrame();
    // The key is read from the low 32 bits, so the bit above them does not change 'W'.
    EXPECT_EQ(send(Platform::WM_KEYDOWN, (Platform::WParam(1) << 32) | 'W', 0), 0);
    EXPECT_TRUE(Orv::Input::is_key_down(frame->input, 'W'));
    frame->calls.clear();
    const KeptRecord record;
    // WM_PAINT is handed to the default procedure without calling any handler.
    EXPECT_EQ(send(Platform::WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(frame->calls.empty());
    // Draining the record moves it out, so later calls start from empty.
    const std::vector<std::uint32_t> defaulted = Testing::take_default_messages();
    EXPECT_EQ(std::count(defaulted.begin(), defaulted.end(), Platform::WM_PAINT), 1);
}

// Losing the keyboard releases every held key and button through the same
// handlers and state changes as real releases, in key order and then left,
// middle, right; keys already up and buttons not held stay quiet.
TEST_F(WindowProcedureTest, LosingTheFocusReleasesWhatIsHeld) {
    frame = new RecordingFrame();
    // Sets the position the releases should carry, (30, 40).
    send(Platform::WM_MOUSEMOVE, 0, halves(30, 40));
    send(Platform::WM_KEYDOWN, 'W', 0);
    send(Platform::WM_KEYDOWN, Platform::VK_SHIFT, 0);
    send(Platform::WM_KEYDOWN, 'A', 0);
    // 'A' is pressed and released, so it sits in the key map as up and gets no second release.
    send(Platform::WM_KEYUP, 'A', 0);
    // Right is pressed before left, yet releases come left first.
    send(Platform::WM_RBUTTONDOWN, 0, halves(30, 40));
    send(Platform::WM_LBUTTONDOWN, 0, halves(30, 40));
    frame->calls.clear();

    const KeptRecord record;
    // The handler returns 0 after passing the loss on to the default procedure.
    EXPECT_EQ(send(Platform::WM_KILLFOCUS, 0, 0), 0);
    // After the releases the loss gets the system's default handling.
    const std::vector<std::uint32_t> defaulted = Testing::take_default_messages();
    EXPECT_EQ(std::count(defaulted.begin(), defaulted.end(), Platform::WM_KILLFOCUS), 1);
    const std::vector<std::string> key_up = {"on_event", "on_key_event", "on_key_up"};
    const std::vector<std::string> left_up = {"on_event", "on_mouse_event", "on_mouse_button",
                                              "on_mouse_left", "on_mouse_left_up"};
    const std::vector<std::string> right_up = {"on_event", "on_mouse_event", "on_mouse_button",
                                               "on_mouse_right", "on_mouse_right_up"};
    std::vector<std::string> expected;
    // Two key chains of 3, then left and right chains of 5, make 16 calls.
    for (const auto* part : {&key_up, &key_up, &left_up, &right_up})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(frame->handlers(), expected);

    std::vector<std::vector<int>> released;
    for (const Call& call : frame->calls) {
        if (call.handler == "on_key_up")
            released.push_back(call.values);
    }
    // Keys are released in ascending code order: VK_SHIFT, 16, before 'W', 87.
    EXPECT_EQ(released, (std::vector<std::vector<int>>{{Platform::VK_SHIFT}, {'W'}}));
    ASSERT_EQ(frame->calls.size(), 16u);
    // Each release is already in the state while its own handlers run.
    EXPECT_FALSE(frame->calls[6].buttons[0]);
    EXPECT_TRUE(frame->calls[6].buttons[2]);
    // calls[15] ends the right release, with the button up and the position unchanged.
    EXPECT_FALSE(frame->calls[15].buttons[2]);
    EXPECT_EQ(frame->calls[15].position, (Orv::Point{30, 40}));
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, Platform::VK_SHIFT));
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, 'W'));
    for (bool held : frame->input->buttons)
        EXPECT_FALSE(held);

    frame->calls.clear();
    // With nothing held, a second loss calls no handler.
    send(Platform::WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(frame->calls.empty()) << "nothing is left to release";

    // A release handler may delete the frame; the rest are not delivered.
    send(Platform::WM_KEYDOWN, 'Q', 0);
    // 'Q' and the left button are held, so the loss would release the key first and then the
    // button.
    send(Platform::WM_LBUTTONDOWN, 0, halves(1, 1));
    // The hook deletes the frame at the first key release, so the button's release chain must not
    // run on it.
    frame->after = [this](const std::string& handler) {
        if (handler == "on_key_up") {
            RecordingFrame* doomed = frame;
            frame = nullptr;
            delete doomed;
        }
    };
    send(Platform::WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(frame, nullptr);
}

// The GL's loss and return reach the frame's hooks once each, and nothing
// else: the catch-all handler would see a held drag's last motion again. The
// frame does not redraw in between, and is no longer marked lost when its
// restore hook makes its objects again.
TEST_F(WindowProcedureTest, TheGLsLossAndReturnReachTheirHooksAndRedrawWaitsBetween) {
    // The right button is held and a move has been seen, as in a drag, so a repeated motion would
    // show up in the catch-all handler.
    frame = new RecordingFrame();
    send(Platform::WM_RBUTTONDOWN, 0, halves(30, 40));
    send(Platform::WM_MOUSEMOVE, 0, halves(50, 45));
    // marked_in_hook is the context_lost value expected inside the hook, or -1 when no hook call
    // is expected.
    struct Step {
        const char* name;
        std::uint32_t message;
        std::vector<std::string> handlers;
        int marked_in_hook;
        bool draws;
    };
    // Loss and restore each reach their hook once; repeating either one brings nothing.
    const Step steps[] = {
        {"lost", Platform::WM_GLCONTEXTLOST, {"on_context_lost"}, 1, false},
        {"lost again", Platform::WM_GLCONTEXTLOST, {}, -1, false},
        {"restored", Platform::WM_GLCONTEXTRESTORED, {"on_context_restored"}, 0, true},
        {"restored again", Platform::WM_GLCONTEXTRESTORED, {}, -1, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        frame->calls.clear();
        EXPECT_EQ(send(step.message, 0, 0), 0);
        EXPECT_EQ(frame->handlers(), step.handlers);
        // The hook's recorded value shows whether the frame was marked lost while the hook ran.
        if (step.marked_in_hook >= 0) {
            EXPECT_EQ(frame->calls.front().values, std::vector<int>{step.marked_in_hook});
        }
        const int draws = frame->draws;
        // redraw(false) skips draw while the context is lost and draws again once it is restored.
        frame->redraw(false);
        EXPECT_EQ(frame->draws - draws, step.draws ? 1 : 0);
    }
}

// A window that has no frame in the registry is handed to the default procedure.
TEST_F(WindowProcedureTest, WindowsWithoutAFrameGetTheDefaultProcedure) {
    // A bare native window made without a frame, so nothing registers it.
    auto* bare = new Orv::Frame::NativeWindow(Style::BORDER | Style::TITLE, Button::CLOSE, nullptr,
                                              0, 0, 10, 10);
    Platform::WindowHandle window = bare->window;
    // A live window has a device context.
    ASSERT_NE(Platform::get_dc(window), nullptr);
    // The default procedure destroys a window asked to close.
    Orv::Input::window_procedure(window, Platform::WM_CLOSE, 0, 0);
    // After the default procedure destroys the window it no longer has one.
    EXPECT_EQ(Platform::get_dc(window), nullptr);
    delete bare;
}

// A registry entry holding nullptr counts as an unknown window.
TEST_F(WindowProcedureTest, UnknownWindowsAreLeftToTheDefault) {
    frame = new RecordingFrame();
    (*Orv::Frame::frame_registry)[frame->native_window->window] = nullptr;
    EXPECT_EQ(send(Platform::WM_KEYDOWN, 'K', 0), 0);
    EXPECT_TRUE(frame->calls.empty());
    // The key was not recorded, so the frame's handlers and input state were skipped entirely.
    EXPECT_FALSE(Orv::Input::is_key_down(frame->input, 'K'));
}

// Formats a pointer as "0x" and 16 uppercase hex digits, zero-padded, e.g. 0x7f00 gives
// "0x0000000000007F00".
std::string address_of(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
    return text;
}

// Context tests create a context and sometimes a frame, and clean both up.
class ContextTest : public testing::Test {
protected:
    void SetUp() override { Orv::init(); }
    // The frame is deleted before the context, and both before deinit.
    void TearDown() override {
        delete frame;
        delete context;
        Orv::deinit();
    }

    Orv::Context* context = nullptr;
    RecordingFrame* frame = nullptr;
};

// A 4.0 core request stores the major and minor versions that the driver reports, which may be
// higher than asked.
TEST_F(ContextTest, CoreRequestStoresTheReportedVersions) {
    context = new Orv::Context(4, 0, false);
    std::string version = context->gl_string(GL_VERSION);
    // "Orv::Unknown" is what gl_string gives when no context exists, so this stops the test before
    // reading GL state.
    ASSERT_NE(version, "Orv::Unknown");
    GLint mask = 0;
    // The context runs the core profile.
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_NE(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_EQ(context->gl_major, major);
    EXPECT_EQ(context->gl_minor, minor);
    EXPECT_GE(context->gl_major, 4);
    // The exact minor version and GLSL numbers are checked only on this renderer, whose strings
    // are known.
    if (context->gl_string(GL_RENDERER).find("llvmpipe") != std::string::npos) {
        // Mesa's llvmpipe answers a 4.0 request with "4.5 (Core Profile) ..." and GLSL "4.50".
        EXPECT_EQ(context->gl_minor, 5);
        // Its version strings have no third number, and both release fields hold -1.
        EXPECT_EQ(context->gl_release, -1);
        EXPECT_EQ(context->glsl_major, 4);
        EXPECT_EQ(context->glsl_minor, 50);
        EXPECT_EQ(context->glsl_release, -1);
    }
    // Before any frame the context is current on its own hidden bootstrap window, which is neither
    // mapped nor registered as a frame.
    EXPECT_EQ(context->current_window, context->bootstrap_window);
    EXPECT_EQ(context->current_frame, nullptr);
    EXPECT_FALSE(Testing::server_is_mapped(context->bootstrap_window->window));
    EXPECT_EQ(Orv::Frame::frame_registry->count(context->bootstrap_window->window), 0u);
    // Entry points above 1.1 are loaded.
    ASSERT_NE(glGenBuffers, nullptr);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    EXPECT_NE(buffer, 0u);
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A version no driver offers leaves no native context and a failure message.
TEST_F(ContextTest, UnsupportedVersionLeavesNoContextAndSaysWhatIsOffered) {
    WarnRecorder rec;
    context = new Orv::Context(9, 9, false);
    EXPECT_EQ(context->native_context, nullptr);
    // Both version fields hold -1 when there is no context.
    EXPECT_EQ(context->gl_major, -1);
    EXPECT_EQ(context->gl_minor, -1);
    EXPECT_EQ(context->gl_string(GL_VERSION), "Orv::Unknown");
    // One line: what was asked for and what the driver has.
    const std::string& failure = context->failure;
    // The message names the request and what the driver offers.
    EXPECT_NE(failure.find("OpenGL 9.9 core profile"), std::string::npos) << failure;
    EXPECT_NE(failure.find("offers OpenGL "), std::string::npos) << failure;
    // One line only, with no newline.
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
    // Nothing is read from a context that is not there.
    EXPECT_TRUE(rec.failures().empty());
}

// With a usable context, failure is empty.
TEST_F(ContextTest, UsableContextHasNoFailure) {
    context = new Orv::Context(4, 0, false);
    EXPECT_EQ(context->failure, "");
    EXPECT_NE(context->native_context, nullptr);
}

// Without debug output no callback is installed, and inserted messages print nothing.
TEST_F(ContextTest, DebugOffInstallsNoCallbackAndPrintsNothing) {
    context = new Orv::Context(4, 0, false);
    // Starts at 1, so reading nullptr afterwards shows the query wrote it.
    GLvoid* callback = reinterpret_cast<GLvoid*>(1);
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &callback);
    EXPECT_EQ(callback, nullptr);
    StdoutCapture capture;
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_ERROR, 1,
                         GL_DEBUG_SEVERITY_HIGH, -1, "ignored");
    // Waits for GL to finish before the captured output is read.
    glFinish();
    EXPECT_EQ(capture.text(), "");
}

// A message to insert and the words expected in its printed line.
struct InsertedMessage {
    GLenum source;
    GLenum type;
    GLuint id;
    GLenum severity;
    const char* text;
    const char* expected_words;  // null when nothing is printed
};

TEST_F(ContextTest, DebugMessagesPrintOneExactLine) {
    // The last two messages are expected to print nothing even at high and medium severity, so
    // they do not end the process as the death test's message does.
    const InsertedMessage messages[] = {
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_NOTIFICATION,
         "hello there", "notification (other) from a user"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_TYPE_MARKER, 2, GL_DEBUG_SEVERITY_NOTIFICATION,
         "frame 7", "notification (command stream annotation) from a third party"},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PERFORMANCE, 131218, GL_DEBUG_SEVERITY_HIGH,
         "shader recompiled", nullptr},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_ERROR, 131185, GL_DEBUG_SEVERITY_MEDIUM,
         "buffer placement", nullptr},
    };
    // The third argument asks for debug output, which installs the printing callback.
    context = new Orv::Context(4, 0, true);
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_NE(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);
    for (const InsertedMessage& m : messages) {
        SCOPED_TRACE(m.id);
        // A fresh capture per message, so each expected line is compared alone.
        StdoutCapture capture;
        glDebugMessageInsert(m.source, m.type, m.id, m.severity, -1, m.text);
        std::string expected;
        if (m.expected_words != nullptr) {
            // The line names the context by its address, the expected words and the quoted message
            // text.
            expected = "Orv context " + address_of(context) + " received " + m.expected_words +
                       ": \"" + m.text + "\"\n";
        }
        // Written through at once, as a pipe or a file needs it.
        EXPECT_EQ(capture.written(), expected);
        EXPECT_EQ(capture.text(), expected);
    }
}

// A debug message above notification severity prints its line and ends the process with code 1.
TEST_F(ContextTest, DebugMessageAboveNotificationEndsTheProcess) {
    // The statement runs in a freshly started child process, so ending it does not end the test
    // binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Orv::init();
            auto* dying = new Orv::Context(4, 0, true);
            // The line goes to standard output; the death test reads stderr.
            dup2(2, 1);
            glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_ERROR, 3,
                                 GL_DEBUG_SEVERITY_HIGH, -1, "fatal one");
            std::fprintf(stderr, "still running\n");
            delete dying;
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "Orv context \\w+ received high severity issue \\(error\\) from a user: \"fatal "
        "one\"\n$");
}

// make_current calls the platform only when the window changes.
TEST_F(ContextTest, MakeCurrentOnTheCurrentWindowMakesNoPlatformCall) {
    context = new Orv::Context(4, 0, false);
    frame = new RecordingFrame();
    int calls = Testing::make_current_calls();
    // The bootstrap window is already current, so no call is made.
    context->make_current(context->bootstrap_window);
    EXPECT_EQ(Testing::make_current_calls(), calls);

    context->set_frame(frame);
    // Switching to the frame's window makes one call and records both the frame and its window.
    EXPECT_EQ(Testing::make_current_calls(), calls + 1);
    EXPECT_EQ(context->current_frame, frame);
    EXPECT_EQ(context->current_window, frame->native_window);
    // Setting the same frame again makes no call.
    context->set_frame(frame);
    EXPECT_EQ(Testing::make_current_calls(), calls + 1);

    context->set_frame(nullptr);
    // A null frame makes one call and clears both the frame and the window.
    EXPECT_EQ(Testing::make_current_calls(), calls + 2);
    EXPECT_EQ(context->current_frame, nullptr);
    EXPECT_EQ(context->current_window, nullptr);
    // A null window is already current, so no further call is made.
    context->make_current(nullptr);
    EXPECT_EQ(Testing::make_current_calls(), calls + 2);
}

// A redraw with swap shows the frame's drawing in its window, and one without swap does not.
TEST_F(ContextTest, FrameDrawsAndSwapsIntoItsWindow) {
    context = new Orv::Context(4, 0, false);
    frame = new RecordingFrame();
    // 64 x 48 at (300, 200), so (63, 47) is the last pixel of the client area.
    frame->set_size(64, 48);
    frame->set_position(300, 200);
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    context->set_frame(frame);
    // Vsync off, so the swap does not wait for a refresh.
    context->set_vsync(false);
    frame->on_draw = [this] {
        // NOTE: after switching windows the viewport keeps the old window's size.
        glViewport(0, 0, frame->size.width, frame->size.height);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // Draws without swapping, into the back buffer only.
    frame->redraw(false);
    EXPECT_EQ(frame->draws, 1);
    glFinish();
    Testing::sync();
    // Drawn into the back buffer only: the window still shows its black background.
    EXPECT_EQ(Testing::server_pixel(frame->native_window->window, 10, 10), 0x000000);
    // Swaps after drawing, so the red clear reaches the window.
    frame->redraw(true);
    EXPECT_EQ(frame->draws, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Testing::sync();
    EXPECT_EQ(Testing::server_pixel(frame->native_window->window, 10, 10), 0xFF0000);
    // Red in the far corner as well shows the viewport covers the whole 64 x 48 area.
    EXPECT_EQ(Testing::server_pixel(frame->native_window->window, 63, 47), 0xFF0000);
}

// GL objects can outlive the frame whose window the context was current on.
TEST_F(ContextTest, ContextOutlivesItsFrameAsInTheDemoShutdown) {
    context = new Orv::Context(4, 0, false);
    frame = new RecordingFrame();
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    context->set_frame(frame);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // The frame is deleted while the context is still current on its window.
    delete frame;
    frame = nullptr;
    // GL objects can still be deleted once the window is gone.
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(glIsBuffer(buffer), GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Deleted here and nulled, so TearDown deletes nothing twice.
    delete context;
    context = nullptr;
}

}  // namespace
