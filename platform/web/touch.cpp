// Touch gestures to mouse and key messages: the part of the browser
// backend's touch input that needs no browser.

#include "platform/web/touch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/web/internal.h"

namespace Platform::Web {

namespace {

// Key-state bits of the mouse messages a gesture makes.
WParam left_keys(bool shift) {
    // With Shift this is 0x1 | 0x4 = 0x5, the left button and Shift; without, 0x1 alone.
    return mouse_key_state(1, shift, false);
}

// Computed once at static initialisation: MK_RBUTTON alone, 0x2, held through every orbit message.
const WParam right_keys = mouse_key_state(2, false, false);

double distance(double x0, double y0, double x1, double y1) {
    return std::hypot(x1 - x0, y1 - y0);
}

}  // namespace

// Each event first drops fingers that went missing, then records the listed fingers' places, then
// advances the mode; the messages come back in the order they are to be sent.
std::vector<TouchMessage> TouchGestures::touch(TouchPhase phase,
                                               const std::vector<TouchPoint>& points, double now_ms,
                                               double scale_x, double scale_y) {
    // A scale of zero or below falls back to 1, so that a bad ratio cannot send every point to the
    // corner; the helpers below read these during this call.
    scale_x_ = scale_x > 0 ? scale_x : 1.0;
    scale_y_ = scale_y > 0 ? scale_y : 1.0;
    const bool lifted = phase == TouchPhase::end || phase == TouchPhase::cancel;
    std::vector<TouchMessage> out;
    // A finger the event no longer lists, or one whose identifier lands
    // again, was lifted or cancelled in an event that never came: its gesture
    // ends as a cancel ends it, before the event's own fingers count.
    bool lost = false;
    for (auto finger = fingers_.begin(); finger != fingers_.end();) {
        const auto listed = std::find_if(points.begin(), points.end(), [&](const TouchPoint& p) {
            return p.id == finger->first;
        });
        // On a start, a changed point that is already tracked reuses an identifier, so the finger
        // it names must have gone and counts as lost.
        if (listed == points.end() || (phase == TouchPhase::start && listed->changed)) {
            finger = fingers_.erase(finger);
            lost = true;
        } else {
            ++finger;
        }
    }
    if (lost) {
        release(out);
        mode_ = fingers_.empty() ? Mode::idle : Mode::spent;
    }
    // Only fingers that landed on the canvas count; the event also lists
    // those elsewhere on the screen.
    for (const TouchPoint& point : points) {
        const bool known = fingers_.count(point.id) != 0;
        // An untracked finger is added only as it lands in a start event; untracked fingers in
        // other events are skipped.
        if (!known) {
            if (phase == TouchPhase::start && point.changed)
                fingers_[point.id] = {point.x, point.y};
            continue;
        }
        // one_ is updated before a lifted finger is erased, so a release goes out where the finger
        // left the screen.
        if (point.id == one_id_)
            one_ = {point.x, point.y};
        if (lifted && point.changed)
            fingers_.erase(point.id);
        else
            fingers_[point.id] = {point.x, point.y};
    }

    const std::size_t count = fingers_.size();
    if (phase == TouchPhase::cancel || count >= 3) {
        release(out);
        mode_ = count == 0 ? Mode::idle : Mode::spent;
        return out;
    }
    switch (mode_) {
        case Mode::idle:
            if (count == 1) {
                mode_ = Mode::pending;
                one_id_ = fingers_.begin()->first;
                one_ = landed_ = fingers_.begin()->second;
                landed_ms_ = now_ms;
            } else if (count == 2) {
                start_orbit(out);
            }
            break;
        case Mode::pending: {
            // Judged only when an event comes: landed at 1000 ms and lifted at 1600 ms gives 600
            // >= 500, so the press is Shift + left.
            const bool held = now_ms - landed_ms_ >= hold_ms;
            if (count == 2) {
                start_orbit(out);
            } else if (count == 0) {
                // A tap, or a press held and let go where it landed.
                press_one(out, held);
                mode_ = held ? Mode::lift : Mode::left;
                // Only the messages release adds from here are marked, so the press and move go at
                // once and the release waits.
                const std::size_t first = out.size();
                release(out);
                for (std::size_t i = first; i < out.size(); ++i)
                    out[i].after_frame = true;
            } else if (distance(landed_.x, landed_.y, one_.x, one_.y) > slop) {
                press_one(out, held);
                mode_ = held ? Mode::lift : Mode::left;
                out.push_back({WM_MOUSEMOVE, left_keys(held), device_point(one_), false});
            }
            break;
        }
        case Mode::left:
        case Mode::lift:
            // In left or lift one finger keeps dragging; none lets go and leaves idle; a second
            // lets go and turns to an orbit.
            if (count == 1) {
                out.push_back(
                    {WM_MOUSEMOVE, left_keys(mode_ == Mode::lift), device_point(one_), false});
            } else {
                release(out);
                if (count == 2)
                    start_orbit(out);
            }
            break;
        case Mode::orbit:
            if (count == 2) {
                follow_orbit(out);
            } else {
                release(out);
                mode_ = count == 0 ? Mode::idle : Mode::spent;
            }
            break;
        case Mode::spent:
            if (count == 0)
                mode_ = Mode::idle;
            break;
    }
    return out;
}

// The move to the landing point comes first, so the press lands where the finger did; for the
// lift, Shift goes down before the button.
void TouchGestures::press_one(std::vector<TouchMessage>& out, bool lift) const {
    const LParam at = device_point(landed_);
    out.push_back({WM_MOUSEMOVE, 0, at, false});
    if (lift)
        out.push_back({WM_KEYDOWN, VK_SHIFT, key_second(true, false), false});
    out.push_back({WM_LBUTTONDOWN, left_keys(lift), at, false});
}

// Sends the button-up that matches the mode, Shift after the button for the lift, and always
// leaves the mode idle; callers set spent afterwards.
void TouchGestures::release(std::vector<TouchMessage>& out) {
    switch (mode_) {
        case Mode::left:
            out.push_back({WM_LBUTTONUP, 0, device_point(one_), false});
            break;
        case Mode::lift:
            out.push_back(
                {WM_LBUTTONUP, mouse_key_state(0, true, false), device_point(one_), false});
            out.push_back({WM_KEYUP, VK_SHIFT, key_second(false, false), false});
            break;
        case Mode::orbit:
            out.push_back({WM_RBUTTONUP, 0, orbit_at_, false});
            break;
        default:
            break;
    }
    mode_ = Mode::idle;
}

// The anchor is the fingers' spread at the start, at least 1, from which pinch notches are
// counted.
void TouchGestures::start_orbit(std::vector<TouchMessage>& out) {
    mode_ = Mode::orbit;
    orbit_at_ = device_point(mean());
    anchor_ = std::max(spread(), 1.0);
    out.push_back({WM_MOUSEMOVE, 0, orbit_at_, false});
    out.push_back({WM_RBUTTONDOWN, right_keys, orbit_at_, false});
}

void TouchGestures::follow_orbit(std::vector<TouchMessage>& out) {
    const LParam at = device_point(mean());
    if (at != orbit_at_) {
        orbit_at_ = at;
        out.push_back({WM_MOUSEMOVE, right_keys, at, false});
    }
    // Fingers on one spot count as one pixel apart, so the anchor stays positive.
    const double spread_now = std::max(spread(), 1.0);
    // Anchor 100 and spread 125: 125 passes 111.1 and 123.5 but not 137.2, so two forward notches
    // and an anchor of 123.5.
    while (spread_now >= anchor_ * pinch_step) {
        anchor_ *= pinch_step;
        out.push_back({WM_MOUSEWHEEL, wheel_first(-1.0, false, right_keys), at, false});
    }
    // Closing mirrors spreading, so the anchor always stays within one step of the current spread.
    while (spread_now <= anchor_ / pinch_step) {
        anchor_ /= pinch_step;
        out.push_back({WM_MOUSEWHEEL, wheel_first(1.0, false, right_keys), at, false});
    }
}

// Floors after scaling: 10.6 CSS pixels at a scale of 2 is 21.2, so 21.
LParam TouchGestures::device_point(Spot at) const {
    return pack_point(static_cast<int>(std::floor(at.x * scale_x_)),
                      static_cast<int>(std::floor(at.y * scale_y_)));
}

// An empty map divides by 1, giving (0, 0) rather than NaN.
TouchGestures::Spot TouchGestures::mean() const {
    Spot sum{0, 0};
    for (const auto& finger : fingers_) {
        sum.x += finger.second.x;
        sum.y += finger.second.y;
    }
    const double n = fingers_.empty() ? 1.0 : static_cast<double>(fingers_.size());
    return {sum.x / n, sum.y / n};
}

// Zero unless exactly two fingers are down; follow_orbit raises it to 1.
double TouchGestures::spread() const {
    if (fingers_.size() != 2)
        return 0.0;
    const Spot a = fingers_.begin()->second;
    const Spot b = std::next(fingers_.begin())->second;
    return distance(a.x, a.y, b.x, b.y);
}

}  // namespace Platform::Web
