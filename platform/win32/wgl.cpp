// Pixel formats, buffer swaps and rendering contexts through GDI and WGL.
// The extension entry points are looked up with wglGetProcAddress under the
// context current at the call, with the types of GLEW's WGL header.

#include <GL/glew.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "platform/win32/internal.h"

#include <GL/wglew.h>

namespace Platform {

static_assert(sizeof(PixelFormatDescriptor) == sizeof(PIXELFORMATDESCRIPTOR) &&
                  offsetof(PixelFormatDescriptor, depth_bits) ==
                      offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) &&
                  offsetof(PixelFormatDescriptor, damage_mask) ==
                      offsetof(PIXELFORMATDESCRIPTOR, dwDamageMask),
              "the descriptor passes through as it is");

namespace Win32 {
namespace {

int make_current_calls = 0;

template <typename Function>
Function entry_point(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

std::string read_extension_string(HDC dc) {
    if (auto get = entry_point<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB")) {
        const char* list = get(dc);
        return list != nullptr ? list : "";
    }
    if (auto get = entry_point<PFNWGLGETEXTENSIONSSTRINGEXTPROC>("wglGetExtensionsStringEXT")) {
        const char* list = get();
        return list != nullptr ? list : "";
    }
    return {};
}

// Reads the extension string through a context of its own on a hidden
// window, for a query made while no context is current.
std::string probe_extension_string() {
    const wchar_t* name = L"platform extension probe";
    WNDCLASSW window_class = {};
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = &DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, name, name, WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
    std::string list;
    if (window != nullptr) {
        HDC dc = GetDC(window);
        PIXELFORMATDESCRIPTOR wanted = {};
        wanted.nSize = sizeof wanted;
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.iPixelType = PFD_TYPE_RGBA;
        wanted.cColorBits = 24;
        int format = ChoosePixelFormat(dc, &wanted);
        HGLRC context = nullptr;
        if (format != 0 && SetPixelFormat(dc, format, &wanted))
            context = wglCreateContext(dc);
        if (context != nullptr && wglMakeCurrent(dc, context)) {
            list = read_extension_string(dc);
            wglMakeCurrent(nullptr, nullptr);
        }
        if (context != nullptr)
            wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    UnregisterClassW(name, window_class.hInstance);
    return list;
}

// The WGL extensions of the driver. They need a current context to be read
// and do not change while the program runs, so the first reading is kept.
const std::string& extension_string() {
    static std::string list;
    static bool read = false;
    if (!read) {
        HDC dc = wglGetCurrentDC();
        list = dc != nullptr ? read_extension_string(dc) : probe_extension_string();
        read = true;
    }
    return list;
}

}  // namespace

int make_current_count() {
    return make_current_calls;
}

}  // namespace Win32

int describe_pixel_format(DeviceContextHandle dc, int index, std::uint32_t bytes,
                          PixelFormatDescriptor* descriptor) {
    return DescribePixelFormat(Win32::native(dc), index, bytes,
                               reinterpret_cast<PIXELFORMATDESCRIPTOR*>(descriptor));
}

bool set_pixel_format(DeviceContextHandle dc, int index, const PixelFormatDescriptor* descriptor) {
    return SetPixelFormat(Win32::native(dc), index,
                          reinterpret_cast<const PIXELFORMATDESCRIPTOR*>(descriptor)) != 0;
}

int get_pixel_format(DeviceContextHandle dc) {
    return GetPixelFormat(Win32::native(dc));
}

bool swap_buffers(DeviceContextHandle dc) {
    return SwapBuffers(Win32::native(dc)) != 0;
}

RenderContextHandle wgl_create_context(DeviceContextHandle dc) {
    return reinterpret_cast<RenderContextHandle>(wglCreateContext(Win32::native(dc)));
}

bool wgl_make_current(DeviceContextHandle dc, RenderContextHandle context) {
    ++Win32::make_current_calls;
    if (context == nullptr)
        dc = nullptr;
    return wglMakeCurrent(Win32::native(dc), Win32::native(context)) != 0;
}

bool wgl_delete_context(RenderContextHandle context) {
    // Deleting the current context releases it first, as the release call
    // would; say so to the counter too.
    if (context != nullptr && wglGetCurrentContext() == Win32::native(context))
        wgl_make_current(nullptr, nullptr);
    return wglDeleteContext(Win32::native(context)) != 0;
}

RenderContextHandle wgl_create_context_attribs(DeviceContextHandle dc, RenderContextHandle share,
                                               const int* attributes) {
    // The entry point is only handed out under a current context; without
    // one, borrow a legacy context on the same device for the lookup.
    PFNWGLCREATECONTEXTATTRIBSARBPROC create = nullptr;
    if (wglGetCurrentContext() != nullptr) {
        create =
            Win32::entry_point<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    } else if (HGLRC borrowed = wglCreateContext(Win32::native(dc))) {
        if (wglMakeCurrent(Win32::native(dc), borrowed)) {
            create =
                Win32::entry_point<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
            wglMakeCurrent(nullptr, nullptr);
        }
        wglDeleteContext(borrowed);
    }
    if (create == nullptr)
        return nullptr;
    return reinterpret_cast<RenderContextHandle>(
        create(Win32::native(dc), Win32::native(share), attributes));
}

bool wgl_is_extension_supported(const char* name) {
    if (name == nullptr)
        return false;
    std::istringstream words(Win32::extension_string());
    std::string word;
    while (words >> word) {
        if (word == name)
            return true;
    }
    return false;
}

bool wgl_swap_interval(int interval) {
    if (wglGetCurrentContext() == nullptr || !wgl_is_extension_supported("WGL_EXT_swap_control"))
        return false;
    auto set = Win32::entry_point<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
    return set != nullptr && set(interval) != 0;
}

}  // namespace Platform
