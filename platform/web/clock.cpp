// The clock and the wait in the browser.

#include <emscripten.h>

#include <cmath>

#include "platform/clock_internal.h"
#include "platform/platform.h"

namespace Platform::Native {

std::uint32_t time_ms() {
    // Wraps in 32 bits like the original multimedia clock.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(emscripten_get_now())));
}

double precise_seconds() {
    return emscripten_get_now() / 1000.0;
}

// NOTE: the browser's clock resolution is its own; the request is only accepted.
std::uint32_t begin_period(std::uint32_t period_ms) {
    return period_ms < 1 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

std::uint32_t end_period(std::uint32_t period_ms) {
    return period_ms < 1 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

// NOTE: the page's one thread must not sleep: the browser paces the frames
// and this wait returns at once.
int wait(long, long) {
    return 0;
}

}  // namespace Platform::Native
