#pragma once

// What the two Linux backends, X11 and Wayland, keep and do alike: the
// registered window classes, the size limits a window procedure adjusts, the
// packing of message parameters and window text as UTF-8.

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"

namespace Platform::Linux {

// The desktop entry's name, by which docks and task bars match a window to
// the installed program and its icon: Wayland's app_id, X11's WM_CLASS (both
// halves, as the entry's StartupWMClass says).
constexpr const char* desktop_name = "ik-demo";

// The window classes registered, by name.
class ClassTable {
public:
    // Keeps a copy of the class; 0 when it has no name or the name is taken,
    // otherwise an atom, never 0 and never the same twice.
    std::uint16_t add(const WindowClass* window_class);
    // The class of that name with its own copy of the name, or null.
    const WindowClass* find(const std::u16string& name) const;
    // Forgets a class that no window uses; false when `in_use` or unknown.
    bool remove(const char16_t* name, bool in_use);

private:
    struct Entry {
        WindowClass window_class;
        std::u16string name;
    };
    std::map<std::u16string, Entry> classes_;
    std::uint16_t next_atom_ = 0xC000;
};

// Lets the window procedure adjust the size limits through `send` (with
// WM_GETMINMAXINFO), starting from a screen of the given size, then holds
// the size within them.
void apply_size_limits(WindowHandle window, int screen_width, int screen_height,
                       LResult (*send)(WindowHandle, std::uint32_t, WParam, LParam), int* width,
                       int* height);

// Two 16-bit halves, as the original platform packs positions and sizes.
LParam make_lparam(int low, int high);

// UTF-16 (the platform's titles) as UTF-8; a surrogate pair becomes one
// character, a lone surrogate is written as it stands.
std::string to_utf8(const std::u16string& text);

}  // namespace Platform::Linux
