// Pixel formats, rendering contexts and the buffer swap over WebGL 2.
//
// NOTE: a canvas has exactly one WebGL context. Every rendering context the
// program creates is a handle on that one; the WebGL context goes when the
// last handle does.

#include <GL/glew.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/web/internal.h"

namespace Platform {
namespace Web {
namespace {

struct State {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = 0;
    // Handles alive; each one stands for the same WebGL context.
    std::map<RenderContextHandle, bool> contexts;
    std::map<DeviceContextHandle, int> formats;
    std::uintptr_t next_token = 1;
    int make_current_calls = 0;
};

State& state() {
    static State s;
    return s;
}

// The one format the canvas is made with: RGBA 8 bits a channel, 24 depth
// bits, 8 stencil bits, double-buffered (the browser composites the frame).
PixelFormatDescriptor canvas_format() {
    PixelFormatDescriptor d = {};
    d.size = sizeof(PixelFormatDescriptor);
    d.version = 1;
    d.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    d.pixel_type = PFD_TYPE_RGBA;
    d.color_bits = 32;
    d.red_bits = d.green_bits = d.blue_bits = d.alpha_bits = 8;
    d.red_shift = 16;
    d.green_shift = 8;
    d.blue_shift = 0;
    d.alpha_shift = 24;
    d.depth_bits = 24;
    d.stencil_bits = 8;
    return d;
}

// Turns on what the context was made with: every extension the browser
// offers but the debugging ones and WEBGL_lose_context.
void enable_extensions(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl) {
    char* names = emscripten_webgl_get_supported_extensions();
    std::istringstream words(names != nullptr ? names : "");
    std::free(names);
    for (std::string name; words >> name;) {
        if (name.find("lose_context") == std::string::npos &&
            name.find("debug") == std::string::npos)
            emscripten_webgl_enable_extension(webgl, name.c_str());
    }
}

// NOTE: the browser restores a lost context only for a page that prevented
// the loss's default. It comes back in place, the same context to the
// program, with no objects and no extensions turned on.
EM_BOOL on_context_lost(int, const void*, void*) {
    send_to_every_window(WM_GLCONTEXTLOST);
    return EM_TRUE;
}

EM_BOOL on_context_restored(int, const void*, void*) {
    enable_extensions(state().webgl);
    send_to_every_window(WM_GLCONTEXTRESTORED);
    return EM_TRUE;
}

RenderContextHandle new_context() {
    State& s = state();
    if (s.webgl <= 0) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // NOTE: the scene is drawn multisampled off screen and copied in; the
        // canvas needs no samples of its own, and a canvas without alpha
        // refuses a blit from a multisampled framebuffer (INVALID_OPERATION).
        attributes.antialias = EM_FALSE;
        attributes.alpha = EM_TRUE;
        attributes.depth = EM_TRUE;
        attributes.stencil = EM_TRUE;
        attributes.premultipliedAlpha = EM_FALSE;
        // The drawing buffer is made at its final size: made at the canvas's
        // default 300 x 150, it would be made again at the window's first
        // size, which on a software GPU waits for the programs being built.
        fit_canvas();
        s.webgl = emscripten_webgl_create_context(canvas_selector, &attributes);
        if (s.webgl <= 0) {
            s.webgl = 0;
            return nullptr;
        }
        emscripten_set_webglcontextlost_callback(canvas_selector, nullptr, EM_TRUE,
                                                 on_context_lost);
        emscripten_set_webglcontextrestored_callback(canvas_selector, nullptr, EM_TRUE,
                                                     on_context_restored);
    }
    RenderContextHandle handle = reinterpret_cast<RenderContextHandle>(s.next_token++);
    s.contexts[handle] = true;
    return handle;
}

}  // namespace
}  // namespace Web

int describe_pixel_format(DeviceContextHandle dc, int index, std::uint32_t bytes,
                          PixelFormatDescriptor* descriptor) {
    if (dc == nullptr)
        return 0;
    if (descriptor != nullptr) {
        if (index != 1 || bytes < sizeof(PixelFormatDescriptor))
            return 0;
        *descriptor = Web::canvas_format();
    }
    return 1;
}

bool set_pixel_format(DeviceContextHandle dc, int index, const PixelFormatDescriptor*) {
    auto& formats = Web::state().formats;
    if (dc == nullptr || index != 1 || formats.count(dc) != 0)
        return false;
    formats[dc] = index;
    return true;
}

int get_pixel_format(DeviceContextHandle dc) {
    auto& formats = Web::state().formats;
    auto found = formats.find(dc);
    return found != formats.end() ? found->second : 0;
}

// NOTE: the browser shows what was drawn once the frame's callback returns;
// there is nothing to swap.
bool swap_buffers(DeviceContextHandle dc) {
    return dc != nullptr;
}

RenderContextHandle wgl_create_context(DeviceContextHandle dc) {
    if (get_pixel_format(dc) == 0)
        return nullptr;
    return Web::new_context();
}

bool wgl_make_current(DeviceContextHandle dc, RenderContextHandle context) {
    Web::State& s = Web::state();
    ++s.make_current_calls;
    if (context == nullptr)
        return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    if (dc == nullptr || s.contexts.count(context) == 0)
        return false;
    return emscripten_webgl_make_context_current(s.webgl) == EMSCRIPTEN_RESULT_SUCCESS;
}

bool wgl_delete_context(RenderContextHandle context) {
    Web::State& s = Web::state();
    if (s.contexts.erase(context) == 0)
        return false;
    if (s.contexts.empty() && s.webgl > 0) {
        emscripten_set_webglcontextlost_callback(Web::canvas_selector, nullptr, EM_TRUE, nullptr);
        emscripten_set_webglcontextrestored_callback(Web::canvas_selector, nullptr, EM_TRUE,
                                                     nullptr);
        emscripten_webgl_destroy_context(s.webgl);
        s.webgl = 0;
    }
    return true;
}

// NOTE: WebGL 2 is what the canvas offers whatever version, profile or debug
// flag is asked; the caller reads the version back and judges it.
RenderContextHandle wgl_create_context_attribs(DeviceContextHandle dc, RenderContextHandle share,
                                               const int*) {
    if (share != nullptr && Web::state().contexts.count(share) == 0)
        return nullptr;
    return wgl_create_context(dc);
}

bool wgl_is_extension_supported(const char* name) {
    const std::string wanted = name != nullptr ? name : "";
    return wanted == "WGL_ARB_create_context" || wanted == "WGL_ARB_create_context_profile";
}

// The browser shows one frame per display refresh whatever is asked.
bool wgl_swap_interval(int) {
    return Web::state().webgl > 0;
}

}  // namespace Platform

// The desktop GL entry points the libraries name that WebGL 2 lacks. The
// default framebuffer's buffer is chosen with the list form, the only one
// WebGL has. Debug output is never asked of an ES context; its hook is here
// only so that the call links.
extern "C" void glDrawBuffer(GLenum mode) {
    glDrawBuffers(1, &mode);
}

extern "C" void glDebugMessageCallback(GLDEBUGPROC, const void*) {}

namespace Platform::Web {

int make_current_count() {
    return state().make_current_calls;
}

}  // namespace Platform::Web
