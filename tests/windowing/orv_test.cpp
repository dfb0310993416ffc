// Orv without a display: flags, version parsing, debug lines and the pacer.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/hooks.h"
#include "tests/support/warn_recorder.h"
#include "tests/windowing/capture_stdout.h"
#include "windowing/context.h"
#include "windowing/flags.h"
#include "windowing/frame.h"
#include "windowing/frame_pacer.h"
#include "windowing/input/events.h"
#include "windowing/native_window.h"

namespace {

using Orv::Flags::Button;
using Orv::Flags::Style;

// Styles and buttons must not mix.
static_assert(!std::is_invocable_v<std::bit_or<>, Style, Button>);
// Both operand orders and both operators are checked, because a mixed overload in either direction
// would let one kind of flag pass for the other.
static_assert(!std::is_invocable_v<std::bit_and<>, Button, Style>);
// Combining two flags of the same kind keeps that kind, so a combined value can go anywhere a
// single constant of the kind is expected.
static_assert(std::is_same_v<std::invoke_result_t<std::bit_or<>, Style, Style>, Style>);
static_assert(std::is_same_v<std::invoke_result_t<std::bit_and<>, Button, Button>, Button>);

// Each constant is a distinct single bit, so an OR is a plain sum: BORDER | TITLE is 1 + 8 = 9,
// and masking it with TITLE leaves 8.
TEST(Flags, ConstantsOperatorsAndTruth) {
    EXPECT_EQ(Style::NONE.bits, 0);
    EXPECT_EQ(Style::BORDER.bits, 1);
    EXPECT_EQ(Style::TOOL.bits, 2);
    EXPECT_EQ(Style::RESIZABLE.bits, 4);
    EXPECT_EQ(Style::TITLE.bits, 8);
    EXPECT_EQ(Button::NONE.bits, 0);
    EXPECT_EQ(Button::MINIMIZE.bits, 1);
    EXPECT_EQ(Button::MAXIMIZE.bits, 2);
    EXPECT_EQ(Button::CLOSE.bits, 4);

    Style both = Style::BORDER | Style::TITLE;
    EXPECT_EQ(both.bits, 9);
    EXPECT_EQ((both & Style::TITLE).bits, 8);
    // Conversion to bool is true exactly when some bit survives the mask; NONE, with no bits,
    // converts to false.
    EXPECT_TRUE(static_cast<bool>(both & Style::BORDER));
    EXPECT_FALSE(static_cast<bool>(both & Style::TOOL));
    EXPECT_FALSE(static_cast<bool>(Button::NONE));
    EXPECT_EQ((Button::MINIMIZE | Button::CLOSE).bits, 5);
}

// One row per kind of window: the flags it is built from and the style and extended-style words
// expected from them.
struct StyleCase {
    const char* name;
    Style style;
    Button buttons;
    std::uint32_t window_style;
    std::uint32_t ex_style;
};

TEST(Flags, WindowStyleFromFlags) {
    const StyleCase cases[] = {
        {"demo window", Style::BORDER | Style::TITLE | Style::RESIZABLE,
         Button::MINIMIZE | Button::MAXIMIZE | Button::CLOSE, 0x86CF0000u, 0},
        {"bootstrap window", Style::BORDER | Style::TITLE, Button::CLOSE, 0x86C80000u, 0},
        {"bare pop-up without system menu", Style::NONE, Button::NONE, 0x86000000u, 0},
        {"bordered without buttons", Style::BORDER, Button::NONE, 0x06800000u, 0},
        {"tool window", Style::TOOL, Button::NONE, 0x86000000u, 0x80u},
        {"resizable pop-up", Style::RESIZABLE, Button::MAXIMIZE, 0x86050000u, 0},
    };
    // SCOPED_TRACE puts the row's name into any failure, since the rows are otherwise told apart
    // only by their numbers.
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Orv::Frame::window_style(c.style, c.buttons), c.window_style);
        // The tool row has the same style word as the bare pop-up, so only its extended style
        // tells them apart.
        EXPECT_EQ(Orv::Frame::window_ex_style(c.style), c.ex_style);
        // Whatever the flags, the computed style must not include WS_VISIBLE.
        EXPECT_EQ(Orv::Frame::window_style(c.style, c.buttons) & Platform::WS_VISIBLE, 0u);
    }
}

// Byte offset of a virtual operation in its class's table. Under the x86
// Itanium ABI a pointer to a virtual member holds that offset plus one.
template <typename Member>
std::ptrdiff_t table_offset(Member member) {
    // The Itanium ABI lays out a member-function pointer as two words, a pointer or offset and a
    // this-adjustment; the assertion stops the read on any other layout.
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw = 0;
    // memcpy copies the first word without reading the member pointer through a mistyped pointer.
    std::memcpy(&raw, &member, sizeof raw);
    // For example, on a 64-bit build an operation in the third table entry sits at byte 16, its
    // member pointer holds 17, and this returns 16.
    return raw - 1;
}

// Applications override handlers by slot, so the order is part of the
// interface: the destructor first (two table entries in this ABI), then the
// handlers from the most specific frame event to on_event, then draw, and
// after it the GL context's hooks, which came later.
TEST(VirtualSlots, FrameHandlersAndEventDispatchInTheirSlots) {
#if !defined(__x86_64__) && !defined(__i386__)
    // Other ABIs encode member pointers differently, so the offsets would mean nothing there.
    GTEST_SKIP() << "reads member pointers as the x86 Itanium ABI lays them out";
#endif
    using Orv::Frame::FrameBase;
    // One table entry is one pointer wide: 8 bytes on x86-64, 4 on 32-bit x86.
    const std::ptrdiff_t entry = sizeof(void*);
    const std::ptrdiff_t handlers[] = {
        table_offset(&FrameBase::on_frame_resize),
        table_offset(&FrameBase::on_frame_move),
        table_offset(&FrameBase::on_frame_maximize),
        table_offset(&FrameBase::on_frame_minimize),
        table_offset(&FrameBase::on_frame_close),
        table_offset(&FrameBase::on_frame_menu_item),
        table_offset(&FrameBase::on_frame_event),
        table_offset(&FrameBase::on_mouse_move),
        table_offset(&FrameBase::on_mouse_scroll),
        table_offset(&FrameBase::on_mouse_right_up),
        table_offset(&FrameBase::on_mouse_right_down),
        table_offset(&FrameBase::on_mouse_right),
        table_offset(&FrameBase::on_mouse_middle_up),
        table_offset(&FrameBase::on_mouse_middle_down),
        table_offset(&FrameBase::on_mouse_middle),
        table_offset(&FrameBase::on_mouse_left_up),
        table_offset(&FrameBase::on_mouse_left_down),
        table_offset(&FrameBase::on_mouse_left),
        table_offset(&FrameBase::on_mouse_button),
        table_offset(&FrameBase::on_mouse_event),
        table_offset(&FrameBase::on_key_up),
        table_offset(&FrameBase::on_key_down),
        table_offset(&FrameBase::on_key_event),
        table_offset(&FrameBase::on_event),
        table_offset(&FrameBase::draw),
        table_offset(&FrameBase::on_context_lost),
        table_offset(&FrameBase::on_context_restored),
    };
    // Handler number slot, counted from 1, must sit at (slot + 1) entries, because the destructor
    // holds entries 0 and 1; on x86-64 on_frame_resize is at 16 and the 27th, on_context_restored,
    // at 224.
    for (std::size_t slot = 1; slot <= std::size(handlers); ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(handlers[slot - 1], static_cast<std::ptrdiff_t>(slot + 1) * entry);
    }
    using namespace Orv::Input::Events;
    // dispatch comes straight after the destructor's two entries, and the derived events override
    // it in that same entry rather than adding a new one.
    EXPECT_EQ(table_offset(&EventBase::dispatch), 2 * entry);
    EXPECT_EQ(table_offset(&EventMouseButtonLeftDown::dispatch), 2 * entry);
    EXPECT_EQ(table_offset(&EventFrameResize::dispatch), 2 * entry);
}

// With a null first argument there is nothing to choose from: the result is 0 and exactly one
// warning is raised.
TEST(PixelFormatChoice, NoFormatsWarnsAndChoosesNone) {
    WarnRecorder rec;
    Platform::PixelFormatDescriptor descriptor = {};
    EXPECT_EQ(Orv::Frame::choose_pixel_format(nullptr, &descriptor), 0);
    EXPECT_EQ(rec.failures(), std::vector<std::string>{
                                  "No satisfactory pixel format could be found!  Choosing some "
                                  "random one."});
}

// A described format: RGBA bits per channel, depth and stencil bits.
Platform::PixelFormatDescriptor described(std::uint32_t flags, int channel_bits, int depth_bits,
                                          int stencil_bits,
                                          std::uint8_t type = Platform::PFD_TYPE_RGBA) {
    // Zero-initialised so that every field the helper does not set, such as accumulation and
    // auxiliary buffers, is 0.
    Platform::PixelFormatDescriptor d = {};
    d.size = sizeof d;
    d.version = 1;
    d.flags = flags;
    d.pixel_type = type;
    const auto bits = static_cast<std::uint8_t>(channel_bits);
    d.red_bits = d.green_bits = d.blue_bits = d.alpha_bits = bits;
    // Colour bits count all four channels: 8 bits per channel gives 32, the 5-bit sixteen_bit
    // format gives 20.
    d.color_bits = static_cast<std::uint8_t>(4 * channel_bits);
    d.depth_bits = static_cast<std::uint8_t>(depth_bits);
    d.stencil_bits = static_cast<std::uint8_t>(stencil_bits);
    return d;
}

// chosen is a 1-based position in formats, with 0 meaning no format; warns says whether a fallback
// was reported.
struct FormatListCase {
    const char* name;
    std::vector<Platform::PixelFormatDescriptor> formats;
    int chosen;
    bool warns;
};

// Drivers list formats a window cannot show (single-buffered, pixmap-only,
// colour-index, unaccelerated generic), often last: the fallback gives up
// only bits, never what the window needs to show the picture.
TEST(PixelFormatChoice, FallsBackOnlyToFormatsAWindowCanShow) {
    using namespace Platform;
    const std::uint32_t gl = PFD_SUPPORT_OPENGL;
    const std::uint32_t window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    // shown is the full set of flags a format needs before a window can display it; window and gl
    // each lack part of it.
    const std::uint32_t shown = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    const PixelFormatDescriptor single_buffered = described(window, 8, 24, 8);
    const PixelFormatDescriptor pixmap_only =
        described(PFD_DOUBLEBUFFER | PFD_DRAW_TO_BITMAP | gl, 8, 24, 8);
    const PixelFormatDescriptor colour_index = described(shown, 8, 24, 8, PFD_TYPE_COLORINDEX);
    // Marked generic but not accelerated; the second row shows that adding PFD_GENERIC_ACCELERATED
    // makes the same format acceptable.
    const PixelFormatDescriptor generic = described(shown | PFD_GENERIC_FORMAT, 8, 24, 8);
    const PixelFormatDescriptor no_gl = described(PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW, 8, 24, 8);
    const PixelFormatDescriptor full = described(shown, 8, 24, 8);
    const PixelFormatDescriptor sixteen_bit = described(shown, 5, 16, 0);
    // In the first row the single-buffered entry is skipped, sixteen_bit is short of bits, and
    // full at position 3 wins without a warning, ahead of the later 8/32/8 format.
    const FormatListCase cases[] = {
        {"the first acceptable one",
         {single_buffered, sixteen_bit, full, described(shown, 8, 32, 8)},
         3,
         false},
        {"an accelerated generic one",
         {described(shown | PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED, 8, 24, 8)},
         1,
         false},
        {"short of bits, the last single-buffered",
         {pixmap_only, sixteen_bit, single_buffered},
         2,
         true},
        {"short of bits, the last pixmap-only",
         {colour_index, sixteen_bit, described(shown, 8, 16, 0), pixmap_only},
         2,
         true},
        {"short of bits, the last without OpenGL",
         {generic, described(shown, 8, 24, 0), no_gl},
         2,
         true},
        {"none a window can show",
         {single_buffered, pixmap_only, colour_index, generic, no_gl},
         0,
         true},
        {"none at all", {}, 0, true},
    };
    for (const FormatListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WarnRecorder rec;
        EXPECT_EQ(Orv::Frame::choose_pixel_format(c.formats), c.chosen);
        // Exactly one warning whenever no full match exists, the empty list included, and none
        // otherwise.
        EXPECT_EQ(rec.failures().size(), c.warns ? 1u : 0u);
    }
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    int max_splits;
    std::vector<std::string> pieces;
    bool warns;
};

// -1 splits without limit; 0 and other negatives such as -7 warn and return the whole text as one
// piece.
TEST(Split, PiecesAndMaximum) {
    const SplitCase cases[] = {
        {"4.5.0", ".", -1, {"4", "5", "0"}, false},
        {"450", ".", -1, {"450"}, false},
        {"", ".", -1, {""}, false},
        {".4.", ".", -1, {"", "4", ""}, false},
        {"a..b", ".", -1, {"a", "", "b"}, false},
        {"a.b.c.d", ".", 1, {"a", "b.c.d"}, false},
        {"a.b.c.d", ".", 2, {"a", "b", "c.d"}, false},
        {"a.b.c.d", ".", 3, {"a", "b", "c", "d"}, false},
        {"a.b.c.d", ".", 9, {"a", "b", "c", "d"}, false},
        {"a::b::c", "::", 1, {"a", "b::c"}, false},
        {"a.b.c", ".", 0, {"a.b.c"}, true},
        {"a.b.c", ".", -7, {"a.b.c"}, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text + " on " + c.delimiter + " max " + std::to_string(c.max_splits));
        WarnRecorder rec;
        EXPECT_EQ(Orv::split(c.text, c.delimiter, c.max_splits), c.pieces);
        std::vector<std::string> expected_warnings;
        if (c.warns)
            expected_warnings.push_back("The maximum split number must be positive!");
        // Comparing the whole list checks both that the right message appears and that it appears
        // only once.
        EXPECT_EQ(rec.failures(), expected_warnings);
    }
}

struct VersionCase {
    std::string text;
    int major;
    int minor;
    int release;
    std::vector<std::string> warnings;
    // Characters checked on the way to the first digit, the end included when reached.
    std::size_t skipped;
};

TEST(ParseVersion, NumbersAndChecks) {
    const std::string invalid = "Invalid version string!";
    const std::string count = "Version string contains more than three or fewer than two numbers!";
    const VersionCase cases[] = {
        {"4.0.0 Driver words 1.2", 4, 0, 0, {}, 0},
        {"4.00 NVIDIA via Cg compiler", 4, 0, -1, {}, 0},
        {"4.5 (Core Profile) Mesa 22.3.6", 4, 5, -1, {}, 0},
        {"4.6.0", 4, 6, 0, {}, 0},
        {"4.60", 4, 60, -1, {}, 0},
        {"OpenGL ES 3.2 Mesa", 3, 2, -1, {}, 10},
        {"1.2.3.4", 1, 2, -1, {count}, 0},
        {"4.", 4, 0, -1, {}, 0},
        // No character is rejected: 'a' counts as 49.
        {"4a.1", 89, 1, -1, {}, 0},
        {"7 only", -1, -1, -1, {count}, 0},
        {"no digits at all", -1, -1, -1, {invalid, count}, 17},
        {"", -1, -1, -1, {invalid, count}, 1},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        WarnRecorder rec;
        // Starting every output at -1 makes an output left unwritten visible in the checks below.
        int major = -1, minor = -1, release = -1;
        Orv::parse_version(c.text, &major, &minor, &release);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(release, c.release);
        EXPECT_EQ(rec.failures(), c.warnings);
        // The digit that ends the skipping is not itself checked.
        std::size_t checks = 0;
        // reports holds passing checks as well as failures, which is how the ten skipped
        // characters of the OpenGL ES row are counted without any failure.
        for (const WarnRecorder::Report& r : rec.reports)
            checks += r.message == invalid;
        EXPECT_EQ(checks, c.skipped);
    }
}

std::string address_of(const void* p) {
    char text[32];
    // The pointer is printed as 0x followed by 16 upper-case hexadecimal digits, zero-padded, the
    // form the debug line uses for the context.
    std::snprintf(text, sizeof text, "0x%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
    return text;
}

// One debug message and what it must produce: words names the expected source and type text, and
// warns marks an "Implementation error!" report.
struct DebugCase {
    unsigned int source;
    unsigned int type;
    unsigned int id;
    unsigned int severity;
    const char* words;  // what follows "received ", or null when nothing is printed
    bool warns;
};

TEST(DebugReport, NotificationLinesDropsAndUnknownWords) {
    const DebugCase cases[] = {
        {0x824A, 0x8251, 1, 0x826B, "notification (other) from a user", false},
        {0x8246, 0x824C, 2, 0x826B, "notification (error) from OpenGL API", false},
        {0x8247, 0x824D, 3, 0x826B, "notification (deprecated) from the windowing system API",
         false},
        {0x8248, 0x824E, 4, 0x826B, "notification (undefined behavior) from a shader compiler",
         false},
        {0x8249, 0x824F, 5, 0x826B, "notification (portability) from a third party", false},
        {0x824B, 0x8250, 6, 0x826B, "notification (performance issue) from <unknown>", false},
        {0x824A, 0x8268, 7, 0x826B, "notification (command stream annotation) from a user", false},
        {0x824A, 0x8269, 8, 0x826B, "notification (push group) from a user", false},
        {0x824A, 0x826A, 9, 0x826B, "notification (pop group) from a user", false},
        // Dropped ids print nothing and are not fatal, whatever the severity.
        {0x824A, 0x824C, 131185, 0x9146, nullptr, false},
        {0x824A, 0x824C, 131186, 0x9147, nullptr, false},
        {0x824A, 0x824C, 131218, 0x9146, nullptr, false},
        // Unknown words are reported and the message is dropped.
        {0x824A, 0x8251, 10, 0x1234, nullptr, true},
        {0x1234, 0x8251, 11, 0x9146, nullptr, true},
        {0x824A, 0x1234, 12, 0x9146, nullptr, true},
    };
    // The marker's address is passed as the context pointer, so the expected line can be built
    // from its formatted address.
    int marker = 0;
    for (const DebugCase& c : cases) {
        SCOPED_TRACE(c.id);
        WarnRecorder rec;
        StdoutCapture capture;
        // The message is printed between quotes as given, its inner quote not escaped.
        Orv::Context::report_gl_debug_message(c.source, c.type, c.id, c.severity, 3, "text\"x",
                                              &marker);
        std::string expected;
        if (c.words != nullptr) {
            // Severity 0x826B is the only one in this table that prints and returns; the fatal
            // severities are covered by the death test below.
            expected =
                "Orv context " + address_of(&marker) + " received " + c.words + ": \"text\"x\"\n";
        }
        EXPECT_EQ(capture.text(), expected);
        std::vector<std::string> warnings;
        if (c.warns)
            warnings.push_back("Implementation error!");
        EXPECT_EQ(rec.failures(), warnings);
    }
}

struct FatalCase {
    unsigned int severity;
    const char* word;
};

// The threadsafe style runs the child as a fresh execution of this test program.
TEST(DebugReportDeathTest, AboveNotificationEndsTheProcessAfterItsLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase cases[] = {
        {0x9146, "high severity issue"},
        {0x9147, "medium severity issue"},
        {0x9148, "low severity issue"},
    };
    // The child is a fresh run of this program: only a fixed address prints the same.
    const void* context = reinterpret_cast<const void*>(std::uintptr_t{0x1234ABCD});
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.word);
        // The expected text is a regular expression: the parentheses are escaped, and $ demands
        // that the report line is the last output, so "still running" must never appear.
        std::string line = std::string("Orv context 0x000000001234ABCD received ") + c.word +
                           " \\(error\\) from OpenGL API: \"bad call\"\n$";
        // If report_gl_debug_message returned, _Exit(0) would end the child with code 0 and the
        // check for code 1 would fail.
        EXPECT_EXIT(
            {
                // The line goes to standard output; the death test reads stderr.
                dup2(2, 1);
                Orv::Context::report_gl_debug_message(0x8246, 0x824C, 1280, c.severity, -1,
                                                      "bad call", context);
                std::fprintf(stderr, "still running\n");
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), line);
    }
}

// A millisecond clock that moves only when told to, and on every wait.
struct FakeClock {
    std::uint32_t now = 0;
    int waits = 0;

    // read and wait are plain functions taking the clock as user data, so they can be stored in
    // the hook table.
    static std::uint32_t read(void* user) { return static_cast<FakeClock*>(user)->now; }
    static void wait(void* user, long seconds, long microseconds) {
        auto* clock = static_cast<FakeClock*>(user);
        // Every wait must ask for exactly one millisecond; each call then advances the clock by
        // that millisecond.
        EXPECT_EQ(seconds, 0);
        EXPECT_EQ(microseconds, 1000);
        ++clock->waits;
        ++clock->now;
    }
};

class PacerTest : public testing::Test {
protected:
    void SetUp() override {
        // The hooks point at this fixture's clock, so TearDown clears them before the clock is
        // destroyed with the fixture.
        Platform::Testing::ClockHooks hooks = {&FakeClock::read, &FakeClock::wait, &clock};
        Platform::Testing::set_clock_hooks(&hooks);
    }
    void TearDown() override { Platform::Testing::set_clock_hooks(nullptr); }

    FakeClock clock;
};

TEST_F(PacerTest, HistoryHoldsNewestFirst) {
    clock.now = 500;
    Orv::FramePacer pacer(3);
    // Every history entry starts at -1 until a frame fills it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pacer.history[i], -1.0);
    for (std::uint32_t ms : {17u, 16u, 20u, 18u}) {
        clock.now += ms;
        // At 10000 frames a second the period is 0.1 ms, below the one-millisecond margin, so no
        // frame waits.
        pacer.pace(10000.0);
    }
    EXPECT_EQ(clock.waits, 0);
    // Four frames into three entries: the newest, 18 ms, is first, and the oldest, 17 ms, has been
    // pushed out.
    EXPECT_NEAR(pacer.history[0], 0.018, 1e-12);
    EXPECT_NEAR(pacer.history[1], 0.020, 1e-12);
    EXPECT_NEAR(pacer.history[2], 0.016, 1e-12);
}

TEST_F(PacerTest, LongFrameDoesNotWaitAndRestartsTiming) {
    clock.now = 1000;
    Orv::FramePacer pacer(10);
    clock.now += 40;
    pacer.pace(60.0);
    EXPECT_EQ(clock.waits, 0);
    EXPECT_NEAR(pacer.history[0], 0.040, 1e-12);
    // Only one frame was timed, so the second entry still holds its -1.
    EXPECT_EQ(pacer.history[1], -1.0);
    // mark moves to the time of the pace call, 1000 + 40, so elapsed starts again from 0.
    EXPECT_EQ(pacer.mark, 1040u);
    EXPECT_NEAR(pacer.elapsed(), 0.0, 1e-12);
}

TEST_F(PacerTest, ShortFrameWaitsUntilWithinAMillisecondOfThePeriod) {
    clock.now = 2000;
    Orv::FramePacer pacer(2);
    clock.now += 5;
    pacer.pace(60.0);
    // 1/60 s less 1 ms is 15.667 ms: the wait stops at the first whole 16.
    EXPECT_EQ(clock.waits, 11);
    // The recorded frame includes the waits, 5 + 11 = 16 ms, and mark moves to 2000 + 16.
    EXPECT_NEAR(pacer.history[0], 0.016, 1e-12);
    EXPECT_EQ(pacer.mark, 2016u);
}

TEST_F(PacerTest, ElapsedSurvivesTheClockWrap) {
    clock.now = 0xFFFFFFF0u;
    Orv::FramePacer pacer(1);
    clock.now += 40;  // wraps to 24
    // Unsigned subtraction gives 24 − 0xFFFFFFF0 = 40 modulo 2^32, so the wrap does not show in
    // elapsed.
    EXPECT_NEAR(pacer.elapsed(), 0.040, 1e-12);
    pacer.pace(60.0);
    EXPECT_EQ(clock.waits, 0);
    EXPECT_NEAR(pacer.history[0], 0.040, 1e-12);
}

TEST_F(PacerTest, TimerResolutionIsRaisedOnceAndReleasedWithTheLastPacer) {
    // The counts are read first, so the test only compares them with their own starting values.
    int begins = Platform::Testing::timer_period_begins();
    int ends = Platform::Testing::timer_period_ends();
    auto* first = new Orv::FramePacer(10);
    auto* second = new Orv::FramePacer(10);
    EXPECT_EQ(Orv::timer_resolution_users, 2);
    // The second pacer does not raise the resolution again, so begins grows by one for two pacers.
    EXPECT_EQ(Platform::Testing::timer_period_begins(), begins + 1);
    delete first;
    // With one pacer still alive nothing is released.
    EXPECT_EQ(Platform::Testing::timer_period_ends(), ends);
    delete second;
    EXPECT_EQ(Platform::Testing::timer_period_ends(), ends + 1);
    EXPECT_EQ(Orv::timer_resolution_users, 0);
}

TEST_F(PacerTest, NonPositiveHistoryWarnsAndKeepsNoHistory) {
    // Both zero and a negative length warn once, and the pacer still works afterwards.
    for (int length : {0, -3}) {
        SCOPED_TRACE(length);
        WarnRecorder rec;
        Orv::FramePacer pacer(length);
        EXPECT_EQ(rec.failures(), std::vector<std::string>{"Must have a positive history length"});
        clock.now += 30;
        pacer.pace(60.0);
        // Without a history, pace still moves mark to the current time.
        EXPECT_EQ(pacer.mark, clock.now);
    }
}

TEST_F(PacerTest, NonPositiveRateDoesNotWait) {
    Orv::FramePacer pacer(2);
    clock.now += 3;
    pacer.pace(0.0);
    // Neither a zero nor a negative rate waits.
    pacer.pace(-5.0);
    EXPECT_EQ(clock.waits, 0);
    EXPECT_NEAR(pacer.history[1], 0.003, 1e-12);
    // The first call recorded 3 ms; the second followed with no clock movement, so the newest
    // entry is 0 and the 3 ms entry has moved to the second place.
    EXPECT_NEAR(pacer.history[0], 0.0, 1e-12);
}

// No fixture here, so no hooks are installed and the pacer reads and waits on the platform clock.
TEST(PacerRealClock, HoldsALoopToTheRate) {
    Orv::FramePacer pacer(4);
    std::uint32_t start = Platform::time_get_time();
    for (int i = 0; i < 4; ++i)
        pacer.pace(100.0);
    std::uint32_t spent = Platform::time_get_time() - start;
    // Four frames of at least 9 ms each, with generous room above.
    EXPECT_GE(spent, 36u);
    EXPECT_LT(spent, 400u);
    // Every entry of the four-frame history is filled by a real frame of at least 9 ms.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(pacer.history[i], 0.009 - 1e-12);
}

}  // namespace
