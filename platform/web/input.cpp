// DOM input to window messages: the parts of the browser backend that need
// no browser.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/web/internal.h"

namespace Platform::Web {

namespace {

struct NamedKey {
    const char* code;
    int key;
};

// Codes that are not a letter, a digit, a function key or a keypad digit.
const NamedKey named_keys[] = {
    {"Escape", VK_ESCAPE},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"MetaLeft", VK_MENU},
    {"MetaRight", VK_MENU},
    {"Space", VK_SPACE},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"Pause", VK_PAUSE},
    {"CapsLock", VK_CAPITAL},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDecimal", VK_DECIMAL},
    {"NumpadDivide", VK_DIVIDE},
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
};

// The number after a prefix, or -1 when the code is not the prefix and digits.
int number_after(const char* code, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(code, prefix, length) != 0 || code[length] == '\0')
        return -1;
    int value = 0;
    for (const char* c = code + length; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > 99)
            return -1;
        value = value * 10 + (*c - '0');
    }
    return value;
}

// The one code point of a UTF-8 text of one character; -1 for any other.
long single_code_point(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0)
        return -1;
    int length = 1;
    long point = bytes[0];
    if (bytes[0] >= 0xF0) {
        length = 4;
        point = bytes[0] & 0x07;
    } else if (bytes[0] >= 0xE0) {
        length = 3;
        point = bytes[0] & 0x0F;
    } else if (bytes[0] >= 0xC0) {
        length = 2;
        point = bytes[0] & 0x1F;
    } else if (bytes[0] >= 0x80) {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return -1;
        point = (point << 6) | (bytes[i] & 0x3F);
    }
    return bytes[length] == 0 ? point : -1;
}

// Codes of the keys that type characters, whose code says only where they
// sit.
bool character_code(const char* code) {
    static const char* const places[] = {"Semicolon", "Equal",        "Comma",     "Minus",
                                         "Period",    "Slash",        "Backquote", "BracketLeft",
                                         "Backslash", "BracketRight", "Quote",     "IntlBackslash",
                                         "IntlRo",    "IntlYen",      "Space"};
    if (std::strncmp(code, "Key", 3) == 0 || std::strncmp(code, "Digit", 5) == 0)
        return true;
    for (const char* place : places) {
        if (std::strcmp(code, place) == 0)
            return true;
    }
    return false;
}

// Letters of scripts other than Latin: Greek on to the punctuation blocks,
// and CJK on.
bool other_script_letter(long point) {
    return (point >= 0x370 && point < 0x2000) || point >= 0x2E80;
}

int virtual_key_of_character(long point, const char* code, bool shift) {
    if (point >= 'a' && point <= 'z')
        return static_cast<int>(point - 'a' + 'A');
    if ((point >= 'A' && point <= 'Z') || (point >= '0' && point <= '9'))
        return static_cast<int>(point);
    switch (point) {
        case '+':
        case '=':
            return VK_OEM_PLUS;
        case '-':
        case 0x2212:  // minus sign
            return VK_OEM_MINUS;
        case '_':
            return shift ? VK_OEM_MINUS : 0;
        case ' ':
            return VK_SPACE;
        case ';':
            return VK_OEM_1;
        case ',':
            return VK_OEM_COMMA;
        case '.':
            return VK_OEM_PERIOD;
        case '/':
            return VK_OEM_2;
        case '`':
            return VK_OEM_3;
        case '[':
            return VK_OEM_4;
        case '\\':
            return VK_OEM_5;
        case ']':
            return VK_OEM_6;
        case '\'':
            return VK_OEM_7;
        default:
            break;
    }
    if (other_script_letter(point) && std::strncmp(code, "Key", 3) == 0)
        return virtual_key_from_code(code);
    return 0;
}

}  // namespace

int virtual_key_from_key(const char* key, const char* code, bool shift) {
    if (code == nullptr)
        code = "";
    // The keypad's keys keep their own codes, whatever Num Lock makes them
    // type.
    if (std::strncmp(code, "Numpad", 6) == 0)
        return virtual_key_from_code(code);
    const long point = key != nullptr ? single_code_point(key) : -1;
    if (point >= 0)
        return virtual_key_of_character(point, code, shift);
    // A character key that types nothing yet (a dead key, a composition
    // under way) or nothing the browser can name.
    if (character_code(code))
        return 0;
    return virtual_key_from_code(code);
}

int virtual_key_from_code(const char* code) {
    if (code == nullptr)
        return 0;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
        return code[3];
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
        return code[5];
    const int function = number_after(code, "F");
    if (function >= 1 && function <= 12)
        return VK_F1 + function - 1;
    const int pad = number_after(code, "Numpad");
    if (pad >= 0 && pad <= 9 && code[7] == '\0')
        return VK_NUMPAD0 + pad;
    for (const NamedKey& named : named_keys) {
        if (std::strcmp(code, named.code) == 0)
            return named.key;
    }
    return 0;
}

bool browser_keeps_key(int key, bool control, bool meta, bool page_control_focused) {
    if (control || meta || (key >= VK_F1 && key <= VK_F12))
        return true;
    return key == VK_TAB || page_control_focused;
}

WParam mouse_key_state(unsigned int dom_buttons, bool shift, bool control) {
    // MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON.
    WParam bits = 0;
    if (dom_buttons & 1u)
        bits |= 0x1;
    if (dom_buttons & 2u)
        bits |= 0x2;
    if (shift)
        bits |= 0x4;
    if (control)
        bits |= 0x8;
    if (dom_buttons & 4u)
        bits |= 0x10;
    return bits;
}

WParam wheel_first(double dom_delta, bool horizontal, WParam keys) {
    // No movement, or none that can be told (NaN), is no notch.
    if (!(dom_delta < 0.0 || dom_delta > 0.0))
        return 0;
    // DOM deltas grow down and to the right; the wheel message's grow away
    // from the user and to the right.
    const bool positive = horizontal ? dom_delta > 0.0 : dom_delta < 0.0;
    const int delta = positive ? WHEEL_DELTA : -WHEEL_DELTA;
    return (keys & 0xFFFF) | (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16);
}

LParam pack_point(int x, int y) {
    return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

LParam key_second(bool press, bool repeat) {
    LParam second = 1;
    if (repeat || !press)
        second |= LParam(1) << 30;
    if (!press)
        second |= LParam(1) << 31;
    return second;
}

int device_pixels(double css, double ratio) {
    const double pixels = std::floor(css * (ratio > 0.0 ? ratio : 1.0) + 0.5);
    // NaN and sizes below one pixel become one pixel; huge ones stop at int's end.
    if (!(pixels >= 1.0))
        return 1;
    return pixels < 2147483647.0 ? static_cast<int>(pixels) : 2147483647;
}

BufferSize drawing_buffer_size(double css_width, double css_height, double ratio) {
    BufferSize size{device_pixels(css_width, ratio), device_pixels(css_height, ratio)};
    if (static_cast<double>(size.width) * size.height <= drawing_buffer_budget)
        return size;
    // Past the budget both sides have a size, so the area is positive.
    const double lowered = std::sqrt(drawing_buffer_budget / (css_width * css_height));
    auto side = [](double pixels) {
        return pixels >= 1.0 ? static_cast<int>(std::min(pixels, 2147483647.0)) : 1;
    };
    size = {side(std::floor(css_width * lowered)), side(std::floor(css_height * lowered))};
    // A side held at one pixel leaves the other the whole budget.
    if (static_cast<double>(size.width) * size.height > drawing_buffer_budget) {
        if (size.width >= size.height)
            size.width = static_cast<int>(drawing_buffer_budget / size.height);
        else
            size.height = static_cast<int>(drawing_buffer_budget / size.width);
    }
    return size;
}

}  // namespace Platform::Web
