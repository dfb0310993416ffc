// Pixel formats, buffer swaps and rendering contexts on EGL over Wayland:
// the formats are the display's window-capable OpenGL configs, each window's
// buffer a wl_egl_window of its size in pixels.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/backends.h"
#include "platform/wayland/internal.h"

#ifndef EGL_PRESENT_OPAQUE_EXT
#define EGL_PRESENT_OPAQUE_EXT 0x31DF
#endif

namespace Platform {
namespace Wayland {
namespace {

struct ContextRecord {
    EGLContext context;
    EGLConfig config;
};

struct EglState {
    bool initialized = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    // The EGL version, as major * 10 + minor.
    int version = 0;
    std::vector<EGLConfig> configs;
    std::map<RenderContextHandle, ContextRecord> contexts;
    std::uintptr_t next_token = 1;
    RenderContextHandle current_context = nullptr;
    DeviceContextHandle current_dc = nullptr;
    int make_current_calls = 0;
    // Why EGL cannot draw here, once initialize or the check found out.
    std::string failure;
    // The OpenGL 4.0 core context made to check that the driver can, kept
    // for the program's own request of the same (the first config, no
    // sharing): made once, not twice.
    EGLContext checked_context = EGL_NO_CONTEXT;
};

EglState& egl() {
    static EglState s;
    return s;
}

int attribute(EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(egl().display, config, name, &value);
    return value;
}

bool has_extension(const char* name) {
    const char* list = eglQueryString(egl().display, EGL_EXTENSIONS);
    if (list == nullptr)
        return false;
    std::istringstream words(list);
    std::string word;
    while (words >> word) {
        if (word == name)
            return true;
    }
    return false;
}

// Opens EGL on the compositor connection at first use; its formats are the
// single-sample configs that draw OpenGL to a window, those of 8 bits a
// channel first: drivers list deeper ones (10 bits) ahead, which a window
// shows no better and which cost twice the memory. The scene is drawn into a
// multisampled target of its own and resolved into the window, and a copy
// into a multisampled window would fail. What fails is kept in `failure`.
bool initialize() {
    EglState& e = egl();
    if (e.initialized)
        return e.display != EGL_NO_DISPLAY;
    e.initialized = true;
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, Wayland::display(), nullptr);
    if (d == EGL_NO_DISPLAY) {
        e.failure = "EGL has no display for it";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        e.failure = "EGL does not initialise on it";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(d);
        e.failure = "its EGL offers no desktop OpenGL";
        return false;
    }
    e.display = d;
    e.version = major * 10 + minor;
    EGLint count = 0;
    eglGetConfigs(d, nullptr, 0, &count);
    std::vector<EGLConfig> all(static_cast<std::size_t>(std::max(count, 0)));
    eglGetConfigs(d, all.data(), count, &count);
    all.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (EGLConfig config : all) {
        if ((attribute(config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) == 0 ||
            (attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) == 0 ||
            attribute(config, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
            attribute(config, EGL_SAMPLE_BUFFERS) != 0) {
            continue;
        }
        e.configs.push_back(config);
    }
    auto eight_bits = [](EGLConfig config) {
        return attribute(config, EGL_RED_SIZE) == 8 && attribute(config, EGL_GREEN_SIZE) == 8 &&
               attribute(config, EGL_BLUE_SIZE) == 8;
    };
    std::stable_partition(e.configs.begin(), e.configs.end(), eight_bits);
    return true;
}

// The attributes of the context the program asks for, in the order the WGL
// attributes translate to: version 4.0, core profile, no flags.
const EGLint core_4_0[] = {EGL_CONTEXT_MAJOR_VERSION,
                           4,
                           EGL_CONTEXT_MINOR_VERSION,
                           0,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};

bool same_attributes(const std::vector<EGLint>& list, const EGLint* wanted) {
    for (std::size_t i = 0;; ++i) {
        if (i == list.size() || list[i] != wanted[i])
            return false;
        if (wanted[i] == EGL_NONE)
            return true;
    }
}

EGLSurface surface_of(const NativeWindowRecord* record) {
    return record != nullptr ? static_cast<EGLSurface>(record->egl_surface) : EGL_NO_SURFACE;
}

bool bind(DeviceContextHandle dc, RenderContextHandle context) {
    EglState& e = egl();
    ++e.make_current_calls;
    if (dc == nullptr && context == nullptr) {
        if (e.current_context != nullptr)
            eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        e.current_dc = nullptr;
        e.current_context = nullptr;
        return true;
    }
    NativeWindowRecord* record = find_window(dc);
    auto found = e.contexts.find(context);
    if (record == nullptr || record->egl_surface == nullptr || found == e.contexts.end())
        return false;
    EGLSurface surface = surface_of(record);
    if (!eglMakeCurrent(e.display, surface, surface, found->second.context))
        return false;
    e.current_dc = dc;
    e.current_context = context;
    return true;
}

RenderContextHandle keep_context(EGLContext context, EGLConfig config) {
    EglState& e = egl();
    auto handle = reinterpret_cast<RenderContextHandle>(e.next_token++);
    e.contexts[handle] = {context, config};
    return handle;
}

}  // namespace

int make_current_count() {
    return egl().make_current_calls;
}

void resize_buffer(NativeWindowRecord* record) {
    if (record->egl_window != nullptr)
        wl_egl_window_resize(record->egl_window, pixel_width(record), pixel_height(record), 0, 0);
}

void forget_surface(NativeWindowRecord* record) {
    EglState& e = egl();
    if (record->egl_surface == nullptr)
        return;
    if (e.current_context != nullptr && e.current_dc == record->dc) {
        // The context stays current without a surface, so that GL objects can
        // still be deleted after the window is gone, as on a platform where
        // the context outlives its window.
        const EGLContext context = e.contexts[e.current_context].context;
        if (!eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            bind(nullptr, nullptr);
        } else {
            e.current_dc = nullptr;
        }
    }
    eglDestroySurface(e.display, surface_of(record));
    wl_egl_window_destroy(record->egl_window);
    record->egl_surface = nullptr;
    record->egl_window = nullptr;
}

// ---- The calls of platform.h, for the choice in linux/backends.cpp ---------

int describe_pixel_format(DeviceContextHandle dc, int index, std::uint32_t bytes,
                          PixelFormatDescriptor* descriptor) {
    if (find_window(dc) == nullptr || !initialize())
        return 0;
    const std::vector<EGLConfig>& list = egl().configs;
    const int count = static_cast<int>(list.size());
    if (index < 1 || index > count)
        return 0;
    if (descriptor == nullptr)
        return count;
    if (bytes < sizeof(PixelFormatDescriptor))
        return 0;
    EGLConfig config = list[static_cast<std::size_t>(index - 1)];
    PixelFormatDescriptor pfd;
    std::memset(&pfd, 0, sizeof pfd);
    pfd.size = sizeof pfd;
    pfd.version = 1;
    // Every EGL window surface is double-buffered.
    pfd.flags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    if (attribute(config, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG)
        pfd.flags |= PFD_GENERIC_FORMAT;
    pfd.pixel_type = PFD_TYPE_RGBA;
    pfd.red_bits = static_cast<std::uint8_t>(attribute(config, EGL_RED_SIZE));
    pfd.green_bits = static_cast<std::uint8_t>(attribute(config, EGL_GREEN_SIZE));
    pfd.blue_bits = static_cast<std::uint8_t>(attribute(config, EGL_BLUE_SIZE));
    pfd.alpha_bits = static_cast<std::uint8_t>(attribute(config, EGL_ALPHA_SIZE));
    pfd.color_bits = static_cast<std::uint8_t>(pfd.red_bits + pfd.green_bits + pfd.blue_bits);
    // Channels packed from the top, alpha highest, as the buffers are laid out.
    pfd.blue_shift = 0;
    pfd.green_shift = pfd.blue_bits;
    pfd.red_shift = static_cast<std::uint8_t>(pfd.blue_bits + pfd.green_bits);
    pfd.alpha_shift = static_cast<std::uint8_t>(pfd.red_shift + pfd.red_bits);
    pfd.depth_bits = static_cast<std::uint8_t>(attribute(config, EGL_DEPTH_SIZE));
    pfd.stencil_bits = static_cast<std::uint8_t>(attribute(config, EGL_STENCIL_SIZE));
    *descriptor = pfd;
    return count;
}

bool set_pixel_format(DeviceContextHandle dc, int index, const PixelFormatDescriptor*) {
    NativeWindowRecord* record = find_window(dc);
    // A window's pixel format can be set once, as on the original platform.
    if (record == nullptr || record->pixel_format != 0 || !initialize())
        return false;
    EglState& e = egl();
    if (index < 1 || index > static_cast<int>(e.configs.size()))
        return false;
    EGLConfig config = e.configs[static_cast<std::size_t>(index - 1)];
    wl_egl_window* window =
        wl_egl_window_create(record->surface, pixel_width(record), pixel_height(record));
    if (window == nullptr)
        return false;
    // The window shows the colour only: what the scene leaves in alpha must
    // not let the desktop through.
    std::vector<EGLAttrib> attributes;
    if (has_extension("EGL_EXT_present_opaque")) {
        attributes.push_back(EGL_PRESENT_OPAQUE_EXT);
        attributes.push_back(EGL_TRUE);
    }
    attributes.push_back(EGL_NONE);
    EGLSurface surface =
        eglCreatePlatformWindowSurface(e.display, config, window, attributes.data());
    if (surface == EGL_NO_SURFACE) {
        wl_egl_window_destroy(window);
        return false;
    }
    record->egl_window = window;
    record->egl_surface = surface;
    record->egl_config = config;
    record->pixel_format = index;
    return true;
}

int get_pixel_format(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    return record != nullptr ? record->pixel_format : 0;
}

// NOTE: a window not on screen (before its first show, or hidden) is not
// presented: a buffer attached before the compositor's first configure is a
// protocol error, and nobody would see it anyway.
bool swap_buffers(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    if (record == nullptr || record->egl_surface == nullptr)
        return false;
    if (!record->shown || !record->configured)
        return true;
    return eglSwapBuffers(egl().display, surface_of(record)) == EGL_TRUE;
}

RenderContextHandle wgl_create_context(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    if (record == nullptr || record->egl_config == nullptr)
        return nullptr;
    EGLContext context =
        eglCreateContext(egl().display, record->egl_config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return keep_context(context, record->egl_config);
}

bool wgl_make_current(DeviceContextHandle dc, RenderContextHandle context) {
    if (context == nullptr)
        dc = nullptr;
    return bind(dc, context);
}

bool wgl_delete_context(RenderContextHandle context) {
    EglState& e = egl();
    auto found = e.contexts.find(context);
    if (found == e.contexts.end())
        return false;
    if (e.current_context == context)
        bind(nullptr, nullptr);
    eglDestroyContext(e.display, found->second.context);
    e.contexts.erase(found);
    return true;
}

RenderContextHandle wgl_create_context_attribs(DeviceContextHandle dc, RenderContextHandle share,
                                               const int* attributes) {
    NativeWindowRecord* record = find_window(dc);
    if (record == nullptr || record->egl_config == nullptr)
        return nullptr;
    EglState& e = egl();
    // Version and profile carry over with EGL's names; the flags become two
    // switches; the layer plane has no counterpart and is dropped.
    std::vector<EGLint> translated;
    for (const int* a = attributes; a != nullptr && a[0] != 0; a += 2) {
        switch (a[0]) {
            case WGL_CONTEXT_MAJOR_VERSION_ARB:
                translated.insert(translated.end(), {EGL_CONTEXT_MAJOR_VERSION, a[1]});
                break;
            case WGL_CONTEXT_MINOR_VERSION_ARB:
                translated.insert(translated.end(), {EGL_CONTEXT_MINOR_VERSION, a[1]});
                break;
            case WGL_CONTEXT_PROFILE_MASK_ARB:
                translated.insert(translated.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK, a[1]});
                break;
            case WGL_CONTEXT_FLAGS_ARB:
                if (a[1] & WGL_CONTEXT_DEBUG_BIT_ARB)
                    translated.insert(translated.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
                if (a[1] & WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB) {
                    translated.insert(translated.end(),
                                      {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
                }
                break;
            default:
                break;
        }
    }
    translated.push_back(EGL_NONE);
    EGLContext shared = EGL_NO_CONTEXT;
    auto found_share = e.contexts.find(share);
    if (found_share != e.contexts.end())
        shared = found_share->second.context;
    EGLContext context = EGL_NO_CONTEXT;
    if (e.checked_context != EGL_NO_CONTEXT) {
        // Handed over when it is what is asked for; otherwise of no use.
        if (shared == EGL_NO_CONTEXT && record->egl_config == e.configs.front() &&
            same_attributes(translated, core_4_0)) {
            context = e.checked_context;
        } else {
            eglDestroyContext(e.display, e.checked_context);
        }
        e.checked_context = EGL_NO_CONTEXT;
    }
    if (context == EGL_NO_CONTEXT)
        context = eglCreateContext(e.display, record->egl_config, shared, translated.data());
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return keep_context(context, record->egl_config);
}

bool wgl_is_extension_supported(const char* name) {
    if (name == nullptr || !initialize())
        return false;
    const std::string wanted = name;
    // EGL 1.5 creates contexts by attribute lists, with profiles, and sets the
    // swap interval itself.
    if (wanted == "WGL_ARB_create_context" || wanted == "WGL_ARB_create_context_profile")
        return egl().version >= 15 || has_extension("EGL_KHR_create_context");
    if (wanted == "WGL_EXT_swap_control")
        return true;
    return false;
}

// NOTE: a compositor sends no frame callbacks to a hidden or minimised
// window, and a swap that waits for the next one (interval 1) would then
// block the program, events and all, until the window is shown again. Swaps
// never wait: the program paces its frames itself. Only interval 0 is
// granted.
bool wgl_swap_interval(int interval) {
    EglState& e = egl();
    if (e.current_context == nullptr || e.display == EGL_NO_DISPLAY)
        return false;
    eglSwapInterval(e.display, 0);
    return interval == 0;
}

bool egl_can_draw(std::string* missing) {
    EglState& e = egl();
    if (initialize()) {
        if (e.configs.empty()) {
            e.failure = "its EGL offers no single-sample OpenGL window config";
        } else if (e.version < 15 && !has_extension("EGL_KHR_create_context")) {
            e.failure = "its EGL cannot ask for an OpenGL version";
        } else if (e.checked_context == EGL_NO_CONTEXT) {
            e.checked_context =
                eglCreateContext(e.display, e.configs.front(), EGL_NO_CONTEXT, core_4_0);
            if (e.checked_context == EGL_NO_CONTEXT)
                e.failure = "its EGL makes no OpenGL 4.0 core context";
        }
    }
    if (!e.failure.empty() && missing != nullptr)
        *missing = e.failure;
    return e.failure.empty();
}

}  // namespace Wayland
}  // namespace Platform
