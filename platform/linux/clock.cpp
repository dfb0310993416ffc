// The clock and the wait on a POSIX system.

#include <sys/select.h>
#include <time.h>

#include "platform/clock_internal.h"
#include "platform/platform.h"

namespace Platform::Native {

std::uint32_t time_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wraps in 32 bits like the original multimedia clock.
    std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                       static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

double precise_seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// NOTE: the kernel's timers are fine-grained already; the request is only
// accepted.
std::uint32_t begin_period(std::uint32_t period_ms) {
    return period_ms < 1 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

std::uint32_t end_period(std::uint32_t period_ms) {
    return period_ms < 1 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

int wait(long seconds, long microseconds) {
    struct timeval timeout;
    timeout.tv_sec = seconds;
    timeout.tv_usec = microseconds;
    return select(0, nullptr, nullptr, nullptr, &timeout);
}

}  // namespace Platform::Native
