// The browser backend's translations of DOM input into window messages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/web/internal.h"

namespace {

using namespace Platform;

int high_signed(std::uint64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}

TEST(WebKeys, CodesMapToTheVirtualKeysOfTheOtherBackends) {
    const struct {
        const char* code;
        int key;
    } cases[] = {
        {"KeyA", 'A'},
        {"KeyS", 'S'},
        {"KeyZ", 'Z'},
        {"Digit0", '0'},
        {"Digit9", '9'},
        {"F1", VK_F1},
        {"F12", VK_F12},
        {"Numpad0", VK_NUMPAD0},
        {"Numpad9", VK_NUMPAD0 + 9},
        {"Escape", VK_ESCAPE},
        {"ShiftLeft", VK_SHIFT},
        {"ShiftRight", VK_SHIFT},
        {"ControlRight", VK_CONTROL},
        {"AltLeft", VK_MENU},
        {"Space", VK_SPACE},
        {"Enter", VK_RETURN},
        {"NumpadEnter", VK_RETURN},
        {"ArrowLeft", VK_LEFT},
        {"ArrowUp", VK_UP},
        {"ArrowRight", VK_RIGHT},
        {"ArrowDown", VK_DOWN},
        {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},
        {"Home", VK_HOME},
        {"Tab", VK_TAB},
        {"NumpadAdd", VK_ADD},
        {"NumpadSubtract", VK_SUBTRACT},
        {"NumpadDivide", VK_DIVIDE},
        // Punctuation by its place on the keyboard, whatever character it makes.
        {"Semicolon", VK_OEM_1},
        {"Equal", VK_OEM_PLUS},
        {"Comma", VK_OEM_COMMA},
        {"Minus", VK_OEM_MINUS},
        {"Period", VK_OEM_PERIOD},
        {"Slash", VK_OEM_2},
        {"Backquote", VK_OEM_3},
        {"BracketLeft", VK_OEM_4},
        {"Backslash", VK_OEM_5},
        {"BracketRight", VK_OEM_6},
        {"Quote", VK_OEM_7},
        // Codes without a virtual key are dropped.
        {"", 0},
        {"Key", 0},
        {"Keya", 0},
        {"KeyAB", 0},
        {"Digit10", 0},
        {"F0", 0},
        {"F13", 0},
        {"F", 0},
        {"F1x", 0},
        {"Numpad10", 0},
        {"NumpadX", 0},
        {"IntlBackslash", 0},
        {"escape", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Web::virtual_key_from_code(c.code), c.key) << '"' << c.code << '"';
    EXPECT_EQ(Web::virtual_key_from_code(nullptr), 0);
}

// Key events as layouts make them (KeyboardEvent.key and .code, as browsers
// report them): a character key counts by what it types, a key without a
// character by its place.
TEST(WebKeys, CharacterKeysCountByWhatTheyTypeOnTheLayoutOthersByTheirPlace) {
    const struct {
        const char* layout;
        const char* key;
        const char* code;
        int expected;
        bool shift = false;
    } cases[] = {
        {"us =", "=", "Equal", VK_OEM_PLUS},
        {"us Shift + =", "+", "Equal", VK_OEM_PLUS, true},
        {"us -", "-", "Minus", VK_OEM_MINUS},
        {"us Shift + -", "_", "Minus", VK_OEM_MINUS, true},
        {"fr 8, unshifted", "_", "Digit8", 0},
        {"us keypad +", "+", "NumpadAdd", VK_ADD},
        {"us keypad -", "-", "NumpadSubtract", VK_SUBTRACT},
        {"us s", "s", "KeyS", 'S'},
        {"us Shift + s", "S", "KeyS", 'S', true},
        // German: + and - sit where US ] and / are; ß and the dead ´ sit
        // where US - and = are, and zoom nothing.
        {"de +", "+", "BracketRight", VK_OEM_PLUS},
        {"de Shift + +", "*", "BracketRight", 0, true},
        {"de Shift + -", "_", "Slash", VK_OEM_MINUS, true},
        {"de -", "-", "Slash", VK_OEM_MINUS},
        {"de ß", "\u00df", "Minus", 0},
        {"de ´", "Dead", "Equal", 0},
        {"de z", "z", "KeyY", 'Z'},
        // Swedish (Danish, Norwegian, Finnish alike): + sits where US - is.
        {"se +", "+", "Minus", VK_OEM_PLUS},
        {"se Shift + +", "?", "Minus", 0, true},
        {"se -", "-", "Slash", VK_OEM_MINUS},
        {"se ´", "Dead", "Equal", 0},
        {"se å", "\u00e5", "BracketLeft", 0},
        // Swiss German: + is Shift and 1.
        {"ch Shift + 1", "+", "Digit1", VK_OEM_PLUS, true},
        {"ch 1", "1", "Digit1", '1'},
        // Letters of other scripts are the Latin letter at their place.
        {"ru ы", "\u044b", "KeyS", 'S'},
        {"gr σ", "\u03c3", "KeyS", 'S'},
        {"ru х, off the letters' places", "\u0445", "BracketLeft", 0},
        {"ua ї", "\u0457", "BracketRight", 0},
        // Keys without a character, by their place on any layout.
        {"Escape", "Escape", "Escape", VK_ESCAPE},
        {"F1", "F1", "F1", VK_F1},
        {"arrow", "ArrowLeft", "ArrowLeft", VK_LEFT},
        {"Page Up", "PageUp", "PageUp", VK_PRIOR},
        {"Home", "Home", "Home", VK_HOME},
        {"Shift", "Shift", "ShiftLeft", VK_SHIFT},
        {"Space", " ", "Space", VK_SPACE},
        // A composition under way, or a key the browser cannot name.
        {"IME", "Process", "KeyS", 0},
        {"unnamed", "Unidentified", "Minus", 0},
        {"two characters", "ab", "KeyA", 0},
        {"broken UTF-8", "\xc3", "KeyA", 0},
        {"no code", "+", nullptr, VK_OEM_PLUS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Web::virtual_key_from_key(c.key, c.code, c.shift), c.expected) << c.layout;
    EXPECT_EQ(Web::virtual_key_from_key(nullptr, "ArrowUp", false), VK_UP);
}

// What the canvas keeps from the browser, with the focus on the canvas or on
// a button of the page's controls.
TEST(WebKeys, TheBrowserKeepsItsShortcutsTabAndTheKeysOfAFocusedControl) {
    const struct {
        int key;
        bool control, meta, on_control;
        bool kept;
    } cases[] = {
        // The canvas's own keys: no scrolling, no find-as-you-type.
        {VK_UP, false, false, false, false},
        {VK_NEXT, false, false, false, false},
        {VK_HOME, false, false, false, false},
        {VK_SPACE, false, false, false, false},
        {VK_RETURN, false, false, false, false},
        {VK_OEM_2, false, false, false, false},
        {'S', false, false, false, false},
        {VK_ESCAPE, false, false, false, false},
        {VK_F1 - 1, false, false, false, false},
        {VK_F12 + 1, false, false, false, false},
        // Shortcuts: help, reload, developer tools, and Ctrl or Meta with anything.
        {VK_F1, false, false, false, true},
        {VK_F12, false, false, false, true},
        {'R', true, false, false, true},
        {VK_LEFT, true, false, false, true},
        {'R', false, true, false, true},
        // Tab moves the focus from the canvas to the page's controls.
        {VK_TAB, false, false, false, true},
        // A focused button presses with Enter or Space.
        {VK_RETURN, false, false, true, true},
        {VK_SPACE, false, false, true, true},
        {VK_UP, false, false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Web::browser_keeps_key(c.key, c.control, c.meta, c.on_control), c.kept)
            << "key 0x" << std::hex << c.key << std::dec << (c.control ? " with Ctrl" : "")
            << (c.meta ? " with Meta" : "") << (c.on_control ? " on a control" : " on the canvas");
    }
}

TEST(WebMouse, ButtonsAndModifiersBecomeKeyStateBits) {
    const struct {
        unsigned int buttons;
        bool shift, control;
        WParam bits;
    } cases[] = {
        {0, false, false, 0x0},
        {1, false, false, 0x1},
        {2, false, false, 0x2},
        {4, false, false, 0x10},
        {0, true, false, 0x4},
        {0, false, true, 0x8},
        {7, true, true, 0x1F},
        // The back and forward buttons have no bit.
        {8 | 16, false, false, 0x0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Web::mouse_key_state(c.buttons, c.shift, c.control), c.bits)
            << "buttons " << c.buttons << " shift " << c.shift << " control " << c.control;
    }
}

// Away from the user (up) and to the right are positive, one notch each event.
TEST(WebWheel, OneNotchPerEventInTheHighWord) {
    const struct {
        double delta;
        bool horizontal;
        int notch;
    } cases[] = {
        {-100.0, false, WHEEL_DELTA},  {-0.5, false, WHEEL_DELTA}, {3.0, false, -WHEEL_DELTA},
        {1000.0, false, -WHEEL_DELTA}, {50.0, true, WHEEL_DELTA},  {-50.0, true, -WHEEL_DELTA},
    };
    for (const auto& c : cases) {
        const WParam first = Web::wheel_first(c.delta, c.horizontal, 0x1);
        EXPECT_EQ(high_signed(first), c.notch) << c.delta << (c.horizontal ? " across" : "");
        EXPECT_EQ(first & 0xFFFF, 0x1u) << "the key state stays in the low word";
    }
    EXPECT_EQ(Web::wheel_first(0.0, false, 0x1), 0u);
    EXPECT_EQ(Web::wheel_first(std::nan(""), true, 0x1), 0u);
    EXPECT_EQ(Web::wheel_first(-1.0, false, 0x12345) & 0xFFFF, 0x2345u);
}

TEST(WebMessages, PointsAndKeyParametersArePacked) {
    const LParam at = Web::pack_point(-3, 700);
    EXPECT_EQ(static_cast<std::int16_t>(at & 0xFFFF), -3);
    EXPECT_EQ(high_signed(static_cast<std::uint64_t>(at)), 700);
    EXPECT_EQ(Web::pack_point(0, 0), 0);

    EXPECT_EQ(Web::key_second(true, false), 1);
    EXPECT_EQ(Web::key_second(true, true), 1 | (LParam(1) << 30));
    EXPECT_EQ(Web::key_second(false, false), 1 | (LParam(1) << 30) | (LParam(1) << 31));
}

TEST(WebCanvas, CssSizeTimesThePixelRatioInWholeDevicePixels) {
    const struct {
        double css, ratio;
        int pixels;
    } cases[] = {
        {1024.0, 1.0, 1024},
        {512.0, 2.0, 1024},
        {100.4, 1.5, 151},
        {99.0, 1.25, 124},
        // A ratio the browser did not give counts as one.
        {100.0, 0.0, 100},
        // An empty or collapsed canvas still gets one pixel.
        {0.0, 1.0, 1},
        {0.2, 1.0, 1},
        {-5.0, 2.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 1},
        {1e12, 1.0, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Web::device_pixels(c.css, c.ratio), c.pixels) << c.css << " x " << c.ratio;
}

// The canvas's full device pixels; past 2^24 = 16777216, the ratio lowered to fit.
TEST(WebCanvas, DrawingBufferKeepsWithinItsPixelBudget) {
    const struct {
        double css_width, css_height, ratio;
        int width, height;
    } cases[] = {
        {1024, 768, 1.0, 1024, 768},
        {1920, 1080, 1.0, 1920, 1080},
        {640, 400, 2.0, 1280, 800},
        {1024, 768, 2.0, 2048, 1536},
        // A phone upright and on its side, every device pixel.
        {390, 844, 3.0, 1170, 2532},
        {844, 390, 3.0, 2532, 1170},
        {412, 915, 2.625, 1082, 2402},
        {1280, 800, 2.0, 2560, 1600},
        {3840, 2160, 1.0, 3840, 2160},
        // A 4K screen at 2 is lowered to a ratio of 1.4222.
        {3840, 2160, 2.0, 5461, 3072},
        // Beyond the budget at one device pixel per CSS pixel: below one.
        {8192, 4096, 1.0, 5792, 2896},
        // A sliver: the short side keeps its one pixel, the long side the rest.
        {1e8, 0.1, 1.0, 16777216, 1},
        {std::numeric_limits<double>::quiet_NaN(), 100, 1.0, 1, 100},
    };
    for (const auto& c : cases) {
        const Web::BufferSize size = Web::drawing_buffer_size(c.css_width, c.css_height, c.ratio);
        EXPECT_EQ(size.width, c.width) << c.css_width << " x " << c.css_height << " at " << c.ratio;
        EXPECT_EQ(size.height, c.height)
            << c.css_width << " x " << c.css_height << " at " << c.ratio;
        EXPECT_LE(static_cast<double>(size.width) * size.height, Web::drawing_buffer_budget);
    }
}

}  // namespace
