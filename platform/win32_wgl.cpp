// Pixel formats, buffer swaps and rendering contexts through GDI and WGL.
// The extension entry points are looked up with wglGetProcAddress under the
// context current at the call, with the types of GLEW's WGL header.

#include <GL/glew.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "platform/win32_internal.h"

#include <GL/wglew.h>

namespace Platform {

// The casts in describe_pixel_format and set_pixel_format depend on this check: the platform's
// descriptor has the system's size and the same offsets at the checked fields, so it is handed to
// GDI in place, with no copying field by field.
static_assert(sizeof(PixelFormatDescriptor) == sizeof(PIXELFORMATDESCRIPTOR) &&
                  offsetof(PixelFormatDescriptor, depth_bits) ==
                      offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) &&
                  offsetof(PixelFormatDescriptor, damage_mask) ==
                      offsetof(PIXELFORMATDESCRIPTOR, dwDamageMask),
              "the descriptor passes through as it is");

namespace Win32 {
namespace {

// Counts every call of wgl_make_current, releases and failed attempts included, for
// make_current_count; nothing resets it.
int make_current_calls = 0;

template <typename Function>
Function entry_point(const char* name) {
    // The detour through void* turns the returned procedure address into the requested function
    // pointer type; a null lookup stays null, and every caller tests for it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The WGL extension string of the current context's device, or empty
// without a current context.
std::string extension_string() {
    // With no current context there is no device to ask, so the string is empty and every
    // extension then reads as unsupported.
    HDC dc = wglGetCurrentDC();
    if (dc == nullptr)
        return {};
    // The ARB query takes the device; the EXT query is tried only when the ARB entry point is
    // absent.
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
    // Counted before the call, so a call that fails is counted too.
    ++Win32::make_current_calls;
    // A null context always travels with a null device, so this call releases whatever is current.
    if (context == nullptr)
        dc = nullptr;
    return wglMakeCurrent(Win32::native(dc), Win32::native(context)) != 0;
}

bool wgl_delete_context(RenderContextHandle context) {
    return wglDeleteContext(Win32::native(context)) != 0;
}

RenderContextHandle wgl_create_context_attribs(DeviceContextHandle dc, RenderContextHandle share,
                                               const int* attributes) {
    // The lookup answers for the context current at this moment; when it yields null, no context
    // is created.
    auto create =
        Win32::entry_point<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    if (create == nullptr)
        return nullptr;
    return reinterpret_cast<RenderContextHandle>(
        create(Win32::native(dc), Win32::native(share), attributes));
}

bool wgl_is_extension_supported(const char* name) {
    if (name == nullptr)
        return false;
    // The list is split on whitespace and whole names are compared, so a name that is only the
    // start of a listed one does not match. For example, WGL_EXT_swap_control is not found in a
    // list that holds only WGL_EXT_swap_control_tear.
    std::istringstream words(Win32::extension_string());
    std::string word;
    while (words >> word) {
        if (word == name)
            return true;
    }
    return false;
}

bool wgl_swap_interval(int interval) {
    // This check also fails while no context is current, because the extension string is empty
    // then.
    if (!wgl_is_extension_supported("WGL_EXT_swap_control"))
        return false;
    auto set = Win32::entry_point<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
    // wglSwapIntervalEXT returns nonzero on success, which is what this tests.
    return set != nullptr && set(interval) != 0;
}

}  // namespace Platform
