/*
 * Holds what the two Linux backends share: a table that owns copies of registered window classes,
 * a size clamp driven by the window procedure's answer to WM_GETMINMAXINFO, the packing of two
 * 16-bit halves and the conversion of UTF-16 text to UTF-8. None of the helpers keeps state of its
 * own; apply_size_limits reaches the procedure only through the `send` function its caller passes.
 */
#include "platform/linux/common.h"

namespace Platform::Linux {

// Atoms count up from 0xC000, one for each class added; a refused class takes no atom.
std::uint16_t ClassTable::add(const WindowClass* window_class) {
    if (window_class == nullptr || window_class->class_name == nullptr)
        return 0;
    // The name is copied out first, so the map key and the stored copy never depend on the
    // caller's buffer.
    const std::u16string name = window_class->class_name;
    if (classes_.count(name) != 0)
        return 0;
    // operator[] builds the entry inside its map node, which std::map never moves, so pointing
    // class_name at entry.name stays valid until the entry is erased.
    Entry& entry = classes_[name];
    entry.window_class = *window_class;
    entry.name = name;
    entry.window_class.class_name = entry.name.c_str();
    // The menu name is cleared instead of copied, so the stored class holds no pointer into the
    // caller's memory.
    entry.window_class.menu_name = nullptr;
    return next_atom_++;
}

// The pointer returned lives in the map node and stays valid until that name is removed.
const WindowClass* ClassTable::find(const std::u16string& name) const {
    auto found = classes_.find(name);
    return found != classes_.end() ? &found->second.window_class : nullptr;
}

bool ClassTable::remove(const char16_t* name, bool in_use) {
    if (name == nullptr || in_use)
        return false;
    // The name is turned into a u16string key; erase counts 0 for a name never registered.
    return classes_.erase(name) != 0;
}

void apply_size_limits(WindowHandle window, int screen_width, int screen_height,
                       LResult (*send)(WindowHandle, std::uint32_t, WParam, LParam), int* width,
                       int* height) {
    // For a 1920 × 1080 screen the procedure starts from max_size 1920 × 1080, min_track_size 1 ×
    // 1 and max_track_size 1932 × 1092, so an untouched 2000-wide request becomes 1932.
    MinMaxInfo info = {{0, 0},
                       {screen_width, screen_height},
                       {0, 0},
                       {1, 1},
                       {screen_width + 12, screen_height + 12}};
    send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    // A maximum of 0 or less on an axis means no upper limit there; the minimum is applied last,
    // so it wins when the procedure sets it above the maximum.
    if (info.max_track_size.x > 0 && *width > info.max_track_size.x)
        *width = info.max_track_size.x;
    if (info.max_track_size.y > 0 && *height > info.max_track_size.y)
        *height = info.max_track_size.y;
    if (*width < info.min_track_size.x)
        *width = info.min_track_size.x;
    if (*height < info.min_track_size.y)
        *height = info.min_track_size.y;
}

LParam make_lparam(int low, int high) {
    // Each half is cut to 16 bits: low −1 and high 2 give 0x0002FFFF, so a negative position keeps
    // its 16-bit two's-complement bits.
    return static_cast<LParam>(
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}

std::string to_utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one is joined: 0xD83D, 0xDE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, written as four bytes; a lone surrogate falls through to the
        // three-byte branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // The branch is chosen by code point size: 0xE9 is below 0x800 and becomes 0xC3 0xA9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace Platform::Linux
