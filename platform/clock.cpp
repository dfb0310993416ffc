// The millisecond clock, the timer resolution and the 1 ms wait, under the
// replacement a test may install (platform/record.h), and the start-up trace.

#include <cstdio>

#include "platform/clock_internal.h"
#include "platform/platform.h"
#include "platform/record.h"

namespace Platform {

// An installed now hook replaces the native clock for every caller and receives the hook's user
// pointer.
std::uint32_t time_get_time() {
    const Record::ClockHooks& hooks = Record::state().clock;
    if (hooks.now != nullptr)
        return hooks.now(hooks.user);
    return Native::time_ms();
}

// Only successful calls are counted, so a test can compare period_begins with period_ends.
std::uint32_t time_begin_period(std::uint32_t period_ms) {
    std::uint32_t result = Native::begin_period(period_ms);
    if (result == TIMERR_NOERROR)
        ++Record::state().period_begins;
    return result;
}

std::uint32_t time_end_period(std::uint32_t period_ms) {
    std::uint32_t result = Native::end_period(period_ms);
    if (result == TIMERR_NOERROR)
        ++Record::state().period_ends;
    return result;
}

int select_wait(long seconds, long microseconds) {
    const Record::ClockHooks& hooks = Record::state().clock;
    // With a wait hook the native wait never runs, and 0 is returned whatever the hook did.
    if (hooks.wait != nullptr) {
        hooks.wait(hooks.user, seconds, microseconds);
        return 0;
    }
    return Native::wait(seconds, microseconds);
}

namespace {

// The flag stays off until set_startup_trace turns it on.
bool& tracing() {
    static bool on = false;
    return on;
}

}  // namespace

void set_startup_trace(bool on) {
    tracing() = on;
}

void trace_startup(const char* phase) {
    // Each phase is stamped with the monotonic clock in seconds, not with the millisecond clock.
    if (tracing())
        std::fprintf(stderr, "ik-demo: trace %.6f %s\n", Native::precise_seconds(), phase);
}

}  // namespace Platform
