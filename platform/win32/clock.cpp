// The multimedia clock and timer resolution, and a wait that sleeps.

#include "platform/clock_internal.h"
#include "platform/win32/internal.h"

namespace Platform::Native {

std::uint32_t time_ms() {
    return timeGetTime();
}

double precise_seconds() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::uint32_t begin_period(std::uint32_t period_ms) {
    return timeBeginPeriod(period_ms);
}

std::uint32_t end_period(std::uint32_t period_ms) {
    return timeEndPeriod(period_ms);
}

// NOTE: select() with no descriptors fails at once on Windows (WSAEINVAL), so
// a frame pacer waiting on it would spin a core. Sleep instead: with the 1 ms
// timer resolution the pacer requests, Sleep(1) lasts about a millisecond.
int wait(long seconds, long microseconds) {
    if (seconds < 0 || microseconds < 0)
        return -1;
    long long ms = static_cast<long long>(seconds) * 1000 + (microseconds + 999) / 1000;
    Sleep(static_cast<DWORD>(ms));
    return 0;
}

}  // namespace Platform::Native
