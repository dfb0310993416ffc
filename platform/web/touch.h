#pragma once

// Touch gestures turned into the mouse and key messages that a desktop mouse
// and keyboard make for the same actions, so that the window procedure and
// the program need nothing new. Kept free of the browser so that it can be
// tested under Node.
//
// - One finger is the left button: a tap, or a drag once the finger has
//   moved `slop` CSS pixels from where it landed. A finger held still for
//   `hold_ms` first is Shift + the left button (the lift), from that press
//   on. Nothing is pressed while it is undecided, so that the first finger
//   of a two-finger gesture moves nothing.
// - Two fingers are the right button at their mean point, and every
//   `pinch_step` of change in the distance between them is one wheel notch:
//   forward (nearer) as they spread, back as they close.
// - A third finger, a cancelled touch, or one of two fingers lifted ends the
//   gesture: whatever it holds is let go, and the fingers still down do
//   nothing until all are lifted. A finger lifted anywhere, on the canvas or
//   off it, lets go of what it holds.
// - Each event lists every finger still down. A finger that is no longer
//   listed, or whose identifier lands again, was lifted or cancelled in an
//   event that never reached the page: its gesture ends as a cancel ends it,
//   and once no finger of it is left the next gesture starts afresh.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace Platform::Web {

struct TouchPoint {
    long id;
    // CSS pixels from the canvas's top left corner.
    double x;
    double y;
    // One of the event's changed touches: new on a start, moved on a move,
    // lifted on an end or a cancel. The others are still down.
    bool changed;
};

enum class TouchPhase { start, move, end, cancel };

struct TouchMessage {
    std::uint32_t message;
    WParam first;
    LParam second;
    // Goes to the window only once a frame has taken the messages before it:
    // a tap's release, which would otherwise reach the same frame as its
    // press, and the frame would never see the button down.
    bool after_frame;
};

class TouchGestures {
public:
    // A press held this long within `slop` of where it landed lifts.
    static constexpr double hold_ms = 500.0;
    // CSS pixels a finger may wander and still count as held still.
    static constexpr double slop = 10.0;
    // One wheel notch changes the camera distance by 0.9 or 1 / 0.9, so a
    // pinch ratio of 1 / 0.9 a notch keeps the scene about as large as the
    // fingers' spread.
    static constexpr double pinch_step = 1.0 / 0.9;

    // The messages for one touch event: `points` are the event's touches,
    // every finger still down on the screen and the changed ones (on an end
    // or a cancel, the lifted ones), `now_ms` the time it came, and
    // `scale_x`, `scale_y` the device pixels per CSS pixel that the messages'
    // points are given in.
    std::vector<TouchMessage> touch(TouchPhase phase, const std::vector<TouchPoint>& points,
                                    double now_ms, double scale_x, double scale_y);

private:
    enum class Mode { idle, pending, left, lift, orbit, spent };

    struct Spot {
        double x;
        double y;
    };

    void press_one(std::vector<TouchMessage>& out, bool lift) const;
    void release(std::vector<TouchMessage>& out);
    void start_orbit(std::vector<TouchMessage>& out);
    void follow_orbit(std::vector<TouchMessage>& out);
    LParam device_point(Spot at) const;
    Spot mean() const;
    double spread() const;

    Mode mode_ = Mode::idle;
    // The fingers that landed on the canvas and are still down.
    std::map<long, Spot> fingers_;
    // The one finger's landing place and time, and where it is now.
    Spot landed_{0, 0};
    double landed_ms_ = 0;
    long one_id_ = -1;
    Spot one_{0, 0};
    // The two fingers' mean point as last sent, and the spread at the last notch.
    LParam orbit_at_ = 0;
    double anchor_ = 1;
    double scale_x_ = 1;
    double scale_y_ = 1;
};

}  // namespace Platform::Web
