// The millisecond clock, the timer resolution and the 1 ms wait, with the
// hooks that let tests replace them.

#include <cstdio>
#include <cstdlib>

#include "platform/clock_internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace Platform {
namespace {

struct ClockState {
    Testing::ClockHooks hooks = {nullptr, nullptr, nullptr};
    int period_begins = 0;
    int period_ends = 0;
};

ClockState& clock_state() {
    static ClockState s;
    return s;
}

}  // namespace

std::uint32_t time_get_time() {
    ClockState& s = clock_state();
    if (s.hooks.now != nullptr)
        return s.hooks.now(s.hooks.user);
    return Native::time_ms();
}

std::uint32_t time_begin_period(std::uint32_t period_ms) {
    std::uint32_t result = Native::begin_period(period_ms);
    if (result == TIMERR_NOERROR)
        ++clock_state().period_begins;
    return result;
}

std::uint32_t time_end_period(std::uint32_t period_ms) {
    std::uint32_t result = Native::end_period(period_ms);
    if (result == TIMERR_NOERROR)
        ++clock_state().period_ends;
    return result;
}

int select_wait(long seconds, long microseconds) {
    ClockState& s = clock_state();
    if (s.hooks.wait != nullptr) {
        s.hooks.wait(s.hooks.user, seconds, microseconds);
        return 0;
    }
    return Native::wait(seconds, microseconds);
}

void trace_startup(const char* phase) {
    static const bool tracing = std::getenv("IK_TRACE_STARTUP") != nullptr;
    if (tracing)
        std::fprintf(stderr, "ik-demo: trace %.6f %s\n", Native::precise_seconds(), phase);
}

namespace Testing {

void set_clock_hooks(const ClockHooks* hooks) {
    clock_state().hooks = hooks != nullptr ? *hooks : ClockHooks{nullptr, nullptr, nullptr};
}

int timer_period_begins() {
    return clock_state().period_begins;
}

int timer_period_ends() {
    return clock_state().period_ends;
}

}  // namespace Testing
}  // namespace Platform
