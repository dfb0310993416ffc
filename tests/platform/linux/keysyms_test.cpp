// Keys by what they type on the layout in use, as the X11 and Wayland
// backends read them: the symbols of a key at its first two levels and its
// place, from real layouts' tables (xkeyboard-config's us, de, se, ch, fr,
// ru, gr).

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/linux/keysyms.h"
#include "platform/platform.h"

namespace {

using namespace Platform;

TEST(LinuxKeys, ZoomKeysAreTheOnesThatTypePlusAndMinusOnTheLayout) {
    struct Case {
        const char* key;
        unsigned long unshifted;
        unsigned long shifted;
        unsigned evdev;
        int expected;
    };
    const Case cases[] = {
        {"us =/+", XK_equal, XK_plus, 13, VK_OEM_PLUS},
        {"us -/_", XK_minus, XK_underscore, 12, VK_OEM_MINUS},
        {"de +/* (us ] place)", XK_plus, XK_asterisk, 27, VK_OEM_PLUS},
        {"de -/_ (us / place)", XK_minus, XK_underscore, 53, VK_OEM_MINUS},
        {"se +/? (us - place)", XK_plus, XK_question, 12, VK_OEM_PLUS},
        {"se -/_ (us / place)", XK_minus, XK_underscore, 53, VK_OEM_MINUS},
        {"ch 1/+, + with Shift", XK_1, XK_plus, 2, VK_OEM_PLUS},
        {"fr 6/- (us 6 place)", XK_minus, XK_6, 7, VK_OEM_MINUS},
        {"ru =/+", XK_equal, XK_plus, 13, VK_OEM_PLUS},
        {"keypad +", XK_KP_Add, XK_KP_Add, 78, VK_ADD},
        {"keypad -", XK_KP_Subtract, XK_KP_Subtract, 74, VK_SUBTRACT},
        // Keys at the US zoom keys' places that type neither.
        {"de ß/?", XK_ssharp, XK_question, 12, 0},
        {"de ´/`", XK_dead_acute, XK_dead_grave, 13, 0},
        {"se ´/`", XK_dead_acute, XK_dead_grave, 13, 0},
        {"de 0/=", XK_0, XK_equal, 11, '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Keys::virtual_key_of_key(c.unshifted, c.shifted, c.evdev), c.expected);
    }
}

TEST(LinuxKeys, LettersOfOtherScriptsAreTheLatinLetterAtTheirPlace) {
    struct Case {
        const char* key;
        unsigned long unshifted;
        unsigned long shifted;
        unsigned evdev;
        int expected;
    };
    const Case cases[] = {
        {"us s", XK_s, XK_S, 31, 'S'},
        // The letter the layout types wins over the place: German z sits
        // at US y's, French a at US q's.
        {"de z", XK_z, XK_Z, 21, 'Z'},
        {"fr a", XK_a, XK_A, 16, 'A'},
        {"ru ы at s", XK_Cyrillic_yeru, XK_Cyrillic_YERU, 31, 'S'},
        {"ru ф at a", XK_Cyrillic_ef, XK_Cyrillic_EF, 30, 'A'},
        {"ru я at z", XK_Cyrillic_ya, XK_Cyrillic_YA, 44, 'Z'},
        {"ru ь at m", XK_Cyrillic_softsign, XK_Cyrillic_SOFTSIGN, 50, 'M'},
        {"gr σ at s", XK_Greek_sigma, XK_Greek_SIGMA, 31, 'S'},
        {"il ד at s", XK_hebrew_dalet, XK_hebrew_dalet, 31, 'S'},
        // Unicode symbols: Georgian ს and Armenian ս at s.
        {"ge ს at s", 0x10010e1, 0x10010e1, 31, 'S'},
        {"am ս at s", 0x1000575, 0x1000545, 31, 'S'},
        // Off the letter rows a letter of another script stays unbound.
        {"ru х at [", XK_Cyrillic_ha, XK_Cyrillic_HA, 26, 0},
        {"ru ж at ;", XK_Cyrillic_zhe, XK_Cyrillic_ZHE, 39, 0},
        // Latin letters beyond ASCII are the layout's own, not a place's.
        {"de ö at ;", XK_odiaeresis, XK_Odiaeresis, 39, 0},
        {"se å at [", XK_aring, XK_Aring, 26, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Keys::virtual_key_of_key(c.unshifted, c.shifted, c.evdev), c.expected);
    }
}

TEST(LinuxKeys, OtherKeysKeepTheirCodesWithoutAShiftedSymbol) {
    struct Case {
        unsigned long unshifted;
        unsigned evdev;
        int expected;
    };
    const Case cases[] = {
        {XK_Escape, 1, VK_ESCAPE},
        {XK_Left, 105, VK_LEFT},
        {XK_Prior, 104, VK_PRIOR},
        {XK_Home, 102, VK_HOME},
        {XK_F1, 59, VK_F1},
        {XK_Shift_L, 42, VK_SHIFT},
        {XK_Control_L, 29, VK_CONTROL},
        {0, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Keys::virtual_key_of_key(c.unshifted, 0, c.evdev), c.expected);
    }
}

}  // namespace
