#pragma once

// What the Win32 halves of the platform layer share.
//
// NOTE: <windows.h> defines WM_*, VK_*, WS_*, SW_*, PFD_* and friends as
// macros, and platform.h declares constants of the same names in Platform.
// Seen in the other order the macros rewrite platform.h's declarations
// (`constexpr std::uint32_t 0x0010 = 0x10;`). So this header, and only this
// header, brings the two together: platform.h first, whose constants are then
// declared already, <windows.h> after it. From here on a bare WM_CLOSE is
// Windows' own macro, of the same value as Platform::WM_CLOSE (the Win32
// files check that once), and `Platform::WM_CLOSE` must not be written in
// these files. No file outside platform/win32/ includes <windows.h>, so the
// rest of the program only ever sees the Platform constants.

#include "platform/platform.h"
#include "platform/record.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The multimedia timer calls, which the lean header leaves out.
#include <mmsystem.h>

namespace Platform::Win32 {

// Handles are the system's own, passed through unchanged.
inline HWND native(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}
inline HDC native(DeviceContextHandle dc) {
    return reinterpret_cast<HDC>(dc);
}
inline HGLRC native(RenderContextHandle context) {
    return reinterpret_cast<HGLRC>(context);
}
inline WindowHandle handle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// How often a rendering context was made current or released.
int make_current_count();

}  // namespace Platform::Win32
