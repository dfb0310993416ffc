// The platform layer's parts that need no display: the clock, the timer
// resolution, the wait, window classes, and the exit without a display.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>

#include "platform/platform.h"
#include "platform/testing/hooks.h"

namespace {

// A window procedure that handles nothing itself and passes every message to the platform's
// default handling, so the test classes have a procedure to register.
Platform::LResult no_procedure(Platform::WindowHandle window, std::uint32_t message,
                               Platform::WParam first, Platform::LParam second) {
    return Platform::def_window_proc(window, message, first, second);
}

// Sets only the style, the procedure and the name; the empty initializer zeroes every other field.
// The pointer is stored as given, not copied here.
Platform::WindowClass class_named(const char16_t* name) {
    Platform::WindowClass c = {};
    c.style = Platform::CS_OWNDC;
    c.procedure = &no_procedure;
    c.class_name = name;
    return c;
}

// Twenty waits of 1000 microseconds each must move the platform clock by at least 20 ms, and by no
// more than the steady clock measured around the same calls.
TEST(Clock, RealClockFollowsTheSteadyClock) {
    auto start = std::chrono::steady_clock::now();
    std::uint32_t first = Platform::time_get_time();
    // Each wait really sleeps about a millisecond here.
    for (int i = 0; i < 20; ++i)
        Platform::select_wait(0, 1000);
    std::uint32_t second = Platform::time_get_time();
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    // Unsigned subtraction keeps the difference right even if the millisecond counter wraps
    // between the two reads.
    EXPECT_GE(second - first, 20u);
    // Within two milliseconds of what the steady clock measured around it.
    EXPECT_LE(static_cast<long long>(second - first), spent + 2);
}

// Replaces the clock and the wait through the hooks' user pointer: read returns now, and wait adds
// up the requested time in microseconds instead of sleeping.
struct HookedClock {
    std::uint32_t now;
    long waited_us;
    static std::uint32_t read(void* user) { return static_cast<HookedClock*>(user)->now; }
    static void wait(void* user, long seconds, long microseconds) {
        // For example, a wait of 1 second and 500 microseconds adds 1000500.
        static_cast<HookedClock*>(user)->waited_us += seconds * 1000000 + microseconds;
    }
};

TEST(Clock, HooksReplaceTheClockAndTheWaitUntilRemoved) {
    // Starts two ticks below 2^32, so adding 3 wraps to 1. This shows that time_get_time hands
    // back the hook's value as it is.
    HookedClock clock = {0xFFFFFFFEu, 0};
    Platform::Testing::ClockHooks hooks = {&HookedClock::read, &HookedClock::wait, &clock};
    Platform::Testing::set_clock_hooks(&hooks);
    EXPECT_EQ(Platform::time_get_time(), 0xFFFFFFFEu);
    clock.now += 3;
    EXPECT_EQ(Platform::time_get_time(), 1u);
    auto start = std::chrono::steady_clock::now();
    // The hook receiving 1000500 shows the arguments are whole seconds and then microseconds.
    EXPECT_EQ(Platform::select_wait(1, 500), 0);
    EXPECT_EQ(clock.waited_us, 1000500);
    // The hooked wait does not sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Passing nullptr removes the hooks, so the real clock, which is not expected to read exactly
    // 1, answers again.
    Platform::Testing::set_clock_hooks(nullptr);
    EXPECT_NE(Platform::time_get_time(), 1u);
}

// Reads the counters first because earlier calls may already have moved them. A period of 0 is
// refused with TIMERR_NOCANDO and adds to neither count.
TEST(Clock, TimerResolutionRequestsAreCounted) {
    int begins = Platform::Testing::timer_period_begins();
    int ends = Platform::Testing::timer_period_ends();
    EXPECT_EQ(Platform::time_begin_period(1), Platform::TIMERR_NOERROR);
    EXPECT_EQ(Platform::time_end_period(1), Platform::TIMERR_NOERROR);
    EXPECT_EQ(Platform::time_begin_period(0), Platform::TIMERR_NOCANDO);
    EXPECT_EQ(Platform::time_end_period(0), Platform::TIMERR_NOCANDO);
    EXPECT_EQ(Platform::Testing::timer_period_begins(), begins + 1);
    EXPECT_EQ(Platform::Testing::timer_period_ends(), ends + 1);
}

// A name can be registered only once until it is unregistered by name. After that a second
// unregister fails and the name is free again. A null class or name fails.
TEST(WindowClasses, RegisterOnceAndUnregisterByName) {
    Platform::WindowClass c = class_named(u"platform test class");
    EXPECT_NE(Platform::register_class(&c), 0);
    EXPECT_EQ(Platform::register_class(&c), 0);
    EXPECT_TRUE(Platform::unregister_class(u"platform test class", nullptr));
    EXPECT_FALSE(Platform::unregister_class(u"platform test class", nullptr));
    EXPECT_NE(Platform::register_class(&c), 0);
    EXPECT_TRUE(Platform::unregister_class(u"platform test class", nullptr));
    EXPECT_EQ(Platform::register_class(nullptr), 0);
    EXPECT_FALSE(Platform::unregister_class(nullptr, nullptr));
}

TEST(WindowClasses, UnknownHandlesAreNotFound) {
    // A handle value that no window was created with: each call must report nothing found and
    // change nothing.
    auto stale = reinterpret_cast<Platform::WindowHandle>(std::uintptr_t{0xDEAD});
    EXPECT_EQ(Platform::get_dc(stale), nullptr);
    EXPECT_EQ(Platform::send_message(stale, Platform::WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(Platform::destroy_window(stale));
    EXPECT_FALSE(Platform::show_window(stale, Platform::SW_SHOW));
    EXPECT_FALSE(Platform::move_window(stale, 0, 0, 10, 10, false));
    EXPECT_EQ(Platform::get_window_long(stale, Platform::GWL_STYLE), 0);
#ifndef _WIN32
    // On Windows no window means the whole screen's device context.
    EXPECT_EQ(Platform::get_dc(nullptr), nullptr);
#endif
}

#ifndef _WIN32
// A Linux matter: a Windows session always has its desktop.
TEST(NoDisplayDeathTest, ExitsWithOneLineInsteadOfCrashing) {
    // The threadsafe style runs the child in a fresh run of the test binary rather than a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child clears DISPLAY and names a Wayland socket no compositor serves. create_window_ex
    // must then print exactly that line and exit with 1. The _Exit(0) is reached only if creation
    // returned, and its code 0 fails the check.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            setenv("WAYLAND_DISPLAY", "ik-demo-no-compositor", 1);
            Platform::WindowClass c = class_named(u"no display");
            Platform::register_class(&c);
            Platform::create_window_ex(0, u"no display", u"t", 0, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "^platform: cannot open a window: no Wayland compositor \\(WAYLAND_DISPLAY\\) and no X "
        "server \\(DISPLAY\\) to connect to\n$");
}
#endif

}  // namespace
