// A held key's repeats, on the grid the compositor's rate and delay make.

#include "platform/wayland/repeat.h"

#include <algorithm>

namespace Platform::Wayland::Repeat {

std::uint32_t event_time(std::uint32_t stamp_ms, std::uint32_t now_ms) {
    const std::uint32_t age = now_ms - stamp_ms;
    return age <= 1000 ? stamp_ms : now_ms;
}

void announce(KeyRepeat& repeat, int rate, int delay_ms) {
    repeat.rate = std::max(0, rate);
    repeat.delay_ms = std::max(0, delay_ms);
    if (repeat.rate == 0)
        release(repeat);
}

void press(KeyRepeat& repeat, std::uint32_t now_ms) {
    repeat.held = repeat.rate > 0;
    repeat.first_due_ms = now_ms + static_cast<std::uint32_t>(repeat.delay_ms);
    repeat.taken = 0;
}

void release(KeyRepeat& repeat) {
    repeat.held = false;
}

int take_due(KeyRepeat& repeat, std::uint32_t now_ms) {
    if (!repeat.held || repeat.rate <= 0)
        return 0;
    // Signed, so that a clock that wrapped since the press still counts.
    const std::int32_t since_first = static_cast<std::int32_t>(now_ms - repeat.first_due_ms);
    if (since_first < 0)
        return 0;
    const auto rate = static_cast<std::uint64_t>(repeat.rate);
    const auto elapsed = static_cast<std::uint64_t>(since_first);
    // Repeat k falls due k * 1000 / rate ms after the first.
    const std::uint64_t due = elapsed * rate / 1000 + 1;
    if (elapsed > catch_up_ms) {
        // The first repeat due within the last catch_up_ms.
        const std::uint64_t recent = ((elapsed - catch_up_ms) * rate + 999) / 1000;
        repeat.taken = std::max(repeat.taken, recent);
    }
    const std::uint64_t count = due > repeat.taken ? due - repeat.taken : 0;
    repeat.taken = std::max(repeat.taken, due);
    return static_cast<int>(count);
}

}  // namespace Platform::Wayland::Repeat
