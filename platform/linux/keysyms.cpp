// Key symbols, as X11 and xkbcommon number them alike, to virtual keys.

#include "platform/linux/keysyms.h"

#include <X11/keysym.h>

#include "platform/platform.h"

namespace Platform::Keys {

namespace {

// The letters of a US keyboard's three letter rows, by evdev code.
int letter_at(unsigned evdev_code) {
    // Each row's length matches its range exactly (10, 9 and 7 letters), so the index stays in
    // bounds; evdev 30 gives 'A', which is also its virtual-key code.
    static const char top[] = "QWERTYUIOP";    // 16 to 25
    static const char middle[] = "ASDFGHJKL";  // 30 to 38
    static const char bottom[] = "ZXCVBNM";    // 44 to 50
    if (evdev_code >= 16 && evdev_code <= 25)
        return top[evdev_code - 16];
    if (evdev_code >= 30 && evdev_code <= 38)
        return middle[evdev_code - 30];
    if (evdev_code >= 44 && evdev_code <= 50)
        return bottom[evdev_code - 44];
    // 0 outside the three rows, where no Latin letter is assigned.
    return 0;
}

// Whether the symbol is a letter of a script other than Latin: the legacy
// symbol sets from Katakana to Korean, and Unicode symbols from Greek on
// (below the punctuation and symbol blocks, and from CJK up).
bool other_script_letter(unsigned long sym) {
    // Unicode key symbols are 0x1000000 plus the code point; Cyrillic U+0444 comes as 0x1000444,
    // code point 0x444, at or above 0x370, so true.
    if (sym >= 0x4a1 && sym <= 0xeff)
        return true;
    if (sym < 0x1000000 || sym > 0x110ffff)
        return false;
    const unsigned long code_point = sym - 0x1000000;
    // Latin, its marks and the punctuation and symbol blocks from 0x2000 to 0x2E7F answer false.
    return (code_point >= 0x370 && code_point < 0x2000) || code_point >= 0x2e80;
}

// 0 means not a zoom key, so the callers' if-initialisers skip it.
int zoom_key(unsigned long sym) {
    if (sym == XK_plus)
        return VK_OEM_PLUS;
    if (sym == XK_minus)
        return VK_OEM_MINUS;
    return 0;
}

}  // namespace

int virtual_key_of_key(unsigned long unshifted, unsigned long shifted, unsigned evdev_code) {
    // The unshifted symbol is tested first, so a layout's plain + or − key wins before anything
    // else.
    if (const int zoom = zoom_key(unshifted))
        return zoom;
    // The keypad's own keys keep their codes at every level.
    const int key = virtual_key(unshifted);
    // The keypad check comes before the shifted zoom test, so a keypad + or − keeps its own code
    // whatever its second level types.
    if (key == VK_ADD || key == VK_SUBTRACT)
        return key;
    // Swiss "1", whose shifted symbol is +, gives VK_OEM_PLUS rather than '1'.
    if (const int zoom = zoom_key(shifted))
        return zoom;
    // Only a key with no code of its own is moved to its US place: a Cyrillic key at evdev 16
    // gives 'Q', and one outside the letter rows gives 0.
    if (key == 0 && other_script_letter(unshifted))
        return letter_at(evdev_code);
    return key;
}

int virtual_key(unsigned long sym) {
    // Lower-case, upper-case and digit symbols share ASCII values, so capitals and digits pass
    // through and small letters are shifted up; F13 gives VK_F1 + 12.
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<int>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<int>(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<int>(sym);
    if (sym >= XK_F1 && sym <= XK_F24)
        return VK_F1 + static_cast<int>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<int>(sym - XK_KP_0);
    // Left and right modifiers collapse to one code, Alt and Meta both to VK_MENU, Shift+Tab's
    // ISO_Left_Tab to VK_TAB and the keypad's Enter to VK_RETURN.
    switch (sym) {
        case XK_Escape:
            return VK_ESCAPE;
        case XK_Shift_L:
        case XK_Shift_R:
            return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R:
            return VK_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return VK_MENU;
        case XK_space:
            return VK_SPACE;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return VK_TAB;
        case XK_BackSpace:
            return VK_BACK;
        case XK_Left:
            return VK_LEFT;
        case XK_Up:
            return VK_UP;
        case XK_Right:
            return VK_RIGHT;
        case XK_Down:
            return VK_DOWN;
        case XK_Home:
            return VK_HOME;
        case XK_End:
            return VK_END;
        case XK_Prior:
            return VK_PRIOR;
        case XK_Next:
            return VK_NEXT;
        case XK_Insert:
            return VK_INSERT;
        case XK_Delete:
            return VK_DELETE;
        case XK_Pause:
            return VK_PAUSE;
        case XK_Caps_Lock:
            return VK_CAPITAL;
        case XK_KP_Multiply:
            return VK_MULTIPLY;
        case XK_KP_Add:
            return VK_ADD;
        case XK_KP_Subtract:
            return VK_SUBTRACT;
        case XK_KP_Decimal:
            return VK_DECIMAL;
        case XK_KP_Divide:
            return VK_DIVIDE;
        case XK_semicolon:
            return VK_OEM_1;
        case XK_equal:
            return VK_OEM_PLUS;
        case XK_comma:
            return VK_OEM_COMMA;
        case XK_minus:
            return VK_OEM_MINUS;
        case XK_period:
            return VK_OEM_PERIOD;
        case XK_slash:
            return VK_OEM_2;
        case XK_grave:
            return VK_OEM_3;
        case XK_bracketleft:
            return VK_OEM_4;
        case XK_backslash:
            return VK_OEM_5;
        case XK_bracketright:
            return VK_OEM_6;
        case XK_apostrophe:
            return VK_OEM_7;
        default:
            return 0;
    }
}

}  // namespace Platform::Keys
