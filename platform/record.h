#pragma once

// What the platform layer keeps of its own calls for tests to read back
// through platform/testing/hooks.h, which a test-support target implements: a
// replacement for the clock, counts of timer calls, and, only while a test
// keeps the record, the show calls and the messages handed to the default
// window procedure. With the record off (at start) nothing is stored, so a
// program that runs for days holds none of it. Not installed.

#include <cstdint>
#include <vector>

namespace Platform::Record {

// A replacement for the millisecond clock and the 1 ms wait. Either function
// may be null to keep the real one.
struct ClockHooks {
    std::uint32_t (*now)(void* user);
    void (*wait)(void* user, long seconds, long microseconds);
    void* user;
};

// One call of show_window (animated false, with its command) or of
// animate_window (animated true, with its time and flags).
struct ShowCall {
    bool animated;
    int command;
    std::uint32_t time_ms;
    std::uint32_t flags;
};

struct State {
    ClockHooks clock = {nullptr, nullptr, nullptr};
    int period_begins = 0;
    int period_ends = 0;
    // Whether show calls and default messages are stored.
    bool keeping = false;
    std::vector<ShowCall> show_calls;
    std::vector<std::uint32_t> default_messages;
};

State& state();

// Store a call or a message while the record is kept; otherwise do nothing.
void show_call(const ShowCall& call);
void default_message(std::uint32_t message);

}  // namespace Platform::Record
