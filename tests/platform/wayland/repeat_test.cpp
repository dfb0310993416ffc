// A held key's repeats on Wayland at the compositor's rate and delay, in
// time and not in the program's frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wayland/repeat.h"

namespace {

using namespace Platform::Wayland;

struct Look {
    std::uint32_t at_ms;
    int repeats;
};

void expect_looks(Repeat::KeyRepeat& repeat, const std::vector<Look>& looks) {
    for (const Look& look : looks) {
        SCOPED_TRACE("look at " + std::to_string(look.at_ms) + " ms");
        EXPECT_EQ(Repeat::take_due(repeat, look.at_ms), look.repeats);
    }
}

TEST(WaylandRepeat, EveryRepeatDueSinceTheLastLookComesOnTheRatesGrid) {
    struct Case {
        const char* name;
        int rate;
        int delay_ms;
        std::vector<Look> looks;
    };
    // Pressed at 1000 ms.
    const Case cases[] = {
        // 25 a second after 600 ms: due at 1600, 1640, 1680, ...
        {"25/s, looked at every few ms",
         25,
         600,
         {{1599, 0}, {1600, 1}, {1601, 0}, {1639, 0}, {1640, 1}, {1679, 0}, {1680, 1}}},
        // Frames of 100 ms, not in step with the repeats: 2 or 3 a look.
        {"25/s, looked at every 100 ms",
         25,
         600,
         {{1650, 2}, {1750, 2}, {1850, 3}, {1950, 2}, {2050, 3}}},
        // 30 a second does not divide a second into whole milliseconds: due
        // at 1300, 1333.3, 1366.7, 1400, ...
        {"30/s", 30, 300, {{1333, 1}, {1334, 1}, {1366, 0}, {1367, 1}, {1400, 1}}},
        // Faster than any frame rate: all of them still come.
        {"100/s over a second in 16 ms frames",
         100,
         200,
         {{1216, 2}, {1232, 2}, {1248, 1}, {1264, 2}, {1280, 2}}},
        {"no delay", 10, 0, {{1000, 1}, {1099, 0}, {1100, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repeat::KeyRepeat repeat;
        Repeat::announce(repeat, c.rate, c.delay_ms);
        Repeat::press(repeat, 1000);
        expect_looks(repeat, c.looks);
    }
}

TEST(WaylandRepeat, OverAHoldTheCountIsTheRateTimesTheTimeAfterTheDelayWhateverTheFrames) {
    struct Case {
        int rate;
        int delay_ms;
        std::uint32_t frame_ms;
        std::uint32_t released_ms;
        int repeats;
    };
    // Pressed at 1000 ms, looked at every frame until the release.
    const Case cases[] = {
        // 2.6 s after the delay: the first repeat and 65 more.
        {25, 600, 100, 4200, 66},
        {25, 600, 8, 4200, 66},
        {25, 600, 450, 4150, 64},
        // 3 s after the delay at 30 a second.
        {30, 300, 20, 4300, 91},
        // 1 s at 100 a second, a repeat every 10 ms in frames of 16: the
        // first and 100 more.
        {100, 200, 16, 2200, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/s in frames of " + std::to_string(c.frame_ms) +
                     " ms");
        Repeat::KeyRepeat repeat;
        Repeat::announce(repeat, c.rate, c.delay_ms);
        Repeat::press(repeat, 1000);
        int repeats = 0;
        for (std::uint32_t t = 1000; t <= c.released_ms; t += c.frame_ms)
            repeats += Repeat::take_due(repeat, t);
        EXPECT_EQ(repeats, c.repeats);
    }
}

TEST(WaylandRepeat, AStallGivesOnlyTheLastStretchsRepeats) {
    Repeat::KeyRepeat repeat;
    Repeat::announce(repeat, 25, 600);
    Repeat::press(repeat, 1000);
    // Due from 1600 every 40 ms; a look at 10000 gets those due from 9500 on:
    // 9520 to 10000, 13 of them; then the grid goes on where it was.
    expect_looks(repeat, {{1600, 1}, {10000, 13}, {10039, 0}, {10040, 1}});
    // A look just within the stretch loses nothing.
    Repeat::press(repeat, 20000);
    expect_looks(repeat, {{21100, 13}});
}

TEST(WaylandRepeat, ReleaseARateOfZeroAndAnotherPressStopOrRestartIt) {
    Repeat::KeyRepeat repeat;
    Repeat::announce(repeat, 25, 600);
    Repeat::press(repeat, 1000);
    expect_looks(repeat, {{1700, 3}});
    Repeat::release(repeat);
    expect_looks(repeat, {{5000, 0}});

    // Another key pressed meanwhile starts its own delay.
    Repeat::press(repeat, 6000);
    expect_looks(repeat, {{6100, 0}});
    Repeat::press(repeat, 6500);
    expect_looks(repeat, {{6700, 0}, {7100, 1}});

    // The compositor turns repeat off while a key is held, then on again.
    Repeat::announce(repeat, 0, 600);
    expect_looks(repeat, {{9000, 0}});
    Repeat::press(repeat, 9000);
    expect_looks(repeat, {{12000, 0}});
    Repeat::announce(repeat, 40, 250);
    Repeat::press(repeat, 13000);
    expect_looks(repeat, {{13250, 1}, {13300, 2}});
}

// A key event counts from the compositor's timestamp where that is on the
// program's clock, so that a press seen a frame late still repeats on time.
TEST(WaylandRepeat, KeyEventsCountFromTheirStampWhereItIsOnTheProgramsClock) {
    struct Case {
        const char* name;
        std::uint32_t stamp;
        std::uint32_t now;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"seen at once", 5000, 5000, 5000},
        {"seen a frame later", 4800, 5000, 4800},
        {"seen a second later", 4000, 5000, 4000},
        {"older than a second: another clock", 3999, 5000, 5000},
        {"in the future: another clock", 5001, 5000, 5000},
        {"a clock near zero stamped before the wrap", 0xFFFFFF00u, 100, 0xFFFFFF00u},
        {"another clock far away", 123456789u, 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Repeat::event_time(c.stamp, c.now), c.expected);
    }
    // Pressed at 1000 but seen at 1300: the repeats fall due from 1600 all
    // the same.
    Repeat::KeyRepeat repeat;
    Repeat::announce(repeat, 25, 600);
    Repeat::press(repeat, Repeat::event_time(1000, 1300));
    expect_looks(repeat, {{1599, 0}, {1600, 1}});
}

TEST(WaylandRepeat, AClockThatWrapsWhileHeldKeepsTheGrid) {
    Repeat::KeyRepeat repeat;
    Repeat::announce(repeat, 25, 600);
    // Pressed 1 s before the clock wraps: the first repeat is due 400 ms
    // before, the twelfth 40 ms after.
    Repeat::press(repeat, 0xFFFFFC18u);
    expect_looks(repeat, {{0xFFFFFE6Fu, 0}, {0xFFFFFE70u, 1}, {40, 11}, {79, 0}, {80, 1}});
}

}  // namespace
