#pragma once

// A held key's repeats, which Wayland leaves to the client: the compositor
// announces a rate and a delay, and the client makes the presses. Kept apart
// from the protocol so that a table of cases can check the timing without a
// compositor. Times are a millisecond clock that may wrap in 32 bits.

#include <cstdint>

namespace Platform::Wayland::Repeat {

// How late a look at the schedule may come and still get every repeat it
// missed; from a longer stall (a stopped program, a suspended machine) only
// the repeats of this last stretch come, not a burst of all of them.
constexpr std::uint32_t catch_up_ms = 500;

struct KeyRepeat {
    // Repeats a second, as announced; 0 is no repeat.
    int rate = 25;
    int delay_ms = 600;
    bool held = false;
    // When the first repeat falls due; repeat k falls due k / rate seconds
    // later, on that grid whenever it is looked at.
    std::uint32_t first_due_ms = 0;
    // Repeats delivered or passed over so far.
    std::uint64_t taken = 0;
};

// When a key event happened, on the program's clock: the compositor's own
// timestamp, which wlroots, mutter and KWin take from the same monotonic
// clock in milliseconds, where it is no later than `now_ms` and at most a
// second earlier; otherwise (a compositor on another clock) `now_ms`, when
// the program read it.
std::uint32_t event_time(std::uint32_t stamp_ms, std::uint32_t now_ms);

// The compositor's announcement; a rate of 0 stops a repeat under way.
void announce(KeyRepeat& repeat, int rate, int delay_ms);
// A repeating key went down at `now_ms`: its first repeat falls due after the
// delay.
void press(KeyRepeat& repeat, std::uint32_t now_ms);
void release(KeyRepeat& repeat);
// The number of repeats that fell due by `now_ms` and were not taken yet,
// now taken; those due more than catch_up_ms ago are passed over.
int take_due(KeyRepeat& repeat, std::uint32_t now_ms);

}  // namespace Platform::Wayland::Repeat
