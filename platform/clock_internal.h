#pragma once

// The system's own clock, timer resolution and wait, one implementation per
// platform, under the test hooks and counters of clock.cpp.

#include <cstdint>

namespace Platform::Native {

std::uint32_t time_ms();
// A monotonic clock in seconds, as fine as the system keeps it.
double precise_seconds();
// Return TIMERR_NOERROR or TIMERR_NOCANDO.
std::uint32_t begin_period(std::uint32_t period_ms);
std::uint32_t end_period(std::uint32_t period_ms);
int wait(long seconds, long microseconds);

}  // namespace Platform::Native
