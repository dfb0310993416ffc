// Pixel formats, buffer swaps and rendering contexts on GLX.
//
// NOTE: this file includes the system GLX header only. GLEW's GLX header
// turns glXGetFBConfigs, glXCreateNewContext and friends into pointers that
// stay null until glewInit has run with a current context.

#include <GL/glx.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/backends.h"
#include "platform/x11/internal.h"

#ifndef GLX_CONTEXT_MAJOR_VERSION_ARB
// These supply the context attribute names only when the system GLX header does not define them.
#define GLX_CONTEXT_MAJOR_VERSION_ARB 0x2091
#define GLX_CONTEXT_MINOR_VERSION_ARB 0x2092
#define GLX_CONTEXT_FLAGS_ARB 0x2094
#define GLX_CONTEXT_PROFILE_MASK_ARB 0x9126
#endif

namespace Platform {
namespace X11 {
namespace {

// This is the GLX context behind one handle, kept with the framebuffer config it was created from.
struct ContextRecord {
    GLXContext context;
    GLXFBConfig config;
};

// This is the GLX bookkeeping, held in one instance for the whole process. The handles given out
// are tokens that key the context map, not GLX pointers.
struct GlxState {
    std::map<RenderContextHandle, ContextRecord> contexts;
    // Tokens start at 1, so no handle is ever null, because a null context means release. Each
    // creation takes the next token, and a token is not reused after its context is deleted.
    std::uintptr_t next_token = 1;
    // This is the pair that bind last made current; both are null while nothing is current.
    RenderContextHandle current_context = nullptr;
    DeviceContextHandle current_dc = nullptr;
    int make_current_calls = 0;
    // This flag tells "not read yet" from "read and empty", so a screen with no configs is not
    // asked again.
    bool configs_loaded = false;
    std::vector<GLXFBConfig> configs;
};

GlxState& glx() {
    static GlxState s;
    return s;
}

// The configs are read once. A pixel format index is the 1-based position in this list, so index 1
// means configs()[0], and the order must stay as it was read.
const std::vector<GLXFBConfig>& configs() {
    GlxState& g = glx();
    if (!g.configs_loaded) {
        int count = 0;
        GLXFBConfig* list = glXGetFBConfigs(display(), screen(), &count);
        if (list != nullptr) {
            // The array comes from Xlib, so it is copied before XFree releases it.
            g.configs.assign(list, list + count);
            XFree(list);
        }
        g.configs_loaded = true;
    }
    return g.configs;
}

// The status of the query is ignored, so a failed query reads as 0, the same as an attribute the
// config lacks.
int attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(display(), config, name, &value);
    return value;
}

// This gives the position of the mask's lowest set bit. For example, a red mask of 0xFF0000 shifts
// right 16 times, giving 16; an empty mask gives 0.
std::uint8_t shift_of(unsigned long mask) {
    if (mask == 0)
        return 0;
    std::uint8_t shift = 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The name must match a whole word of the screen's extension string.
bool screen_has_extension(const char* name) {
    const char* list = glXQueryExtensionsString(display(), screen());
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

// Every make-current, release and rebind goes through here, and each call is counted.
bool bind(DeviceContextHandle dc, RenderContextHandle context) {
    GlxState& g = glx();
    ++g.make_current_calls;
    // A release clears the record even when nothing was current; glXMakeCurrent runs only if a
    // context was recorded.
    if (dc == nullptr && context == nullptr) {
        // Nothing was ever made current without a display, so none is opened.
        if (g.current_context != nullptr)
            glXMakeCurrent(display(), None, nullptr);
        g.current_dc = nullptr;
        g.current_context = nullptr;
        return true;
    }
    Display* d = display();
    // The device must resolve to a live window record and the context must be one of this file's
    // tokens; otherwise false is returned and the current pair is left unchanged.
    NativeWindowRecord* record = find_live_window(dc);
    auto found = g.contexts.find(context);
    if (record == nullptr || found == g.contexts.end())
        return false;
    // X errors raised during the call are caught here. A false return or a caught error both count
    // as failure, and the recorded current pair stays as it was.
    ErrorTrap trap;
    Bool done = glXMakeCurrent(d, record->xid, found->second.context);
    if (!done || trap.failed())
        return false;
    // The current pair is recorded only after a successful bind.
    g.current_dc = dc;
    g.current_context = context;
    return true;
}

}  // namespace

int make_current_count() {
    return glx().make_current_calls;
}

// This is given the id of a window that is going away. It acts only when that window is the one
// holding the current context.
void forget_drawable(::Window xid) {
    GlxState& g = glx();
    if (g.current_context == nullptr)
        return;
    NativeWindowRecord* current = find_window(g.current_dc);
    if (current == nullptr || current->xid != xid)
        return;
    // Keep the context current elsewhere so that GL objects can still be
    // deleted after the window is gone, as on a platform where the context
    // outlives its window.
    NativeWindowRecord* spare = other_window_with_format(current->pixel_format, xid);
    // If no other window shares the pixel format, or binding there fails, the context is released
    // instead.
    RenderContextHandle context = g.current_context;
    if (spare == nullptr || !bind(spare->dc, context))
        bind(nullptr, nullptr);
}

// The calls of platform.h, for the choice in linux/backends.cpp.

int describe_pixel_format(DeviceContextHandle dc, int index, std::uint32_t bytes,
                          PixelFormatDescriptor* descriptor) {
    // This follows DescribePixelFormat: it returns the number of formats, or 0 on failure. An
    // index out of range fails even when only the count is asked for.
    if (find_window(dc) == nullptr)
        return 0;
    const std::vector<GLXFBConfig>& list = configs();
    int count = static_cast<int>(list.size());
    if (index < 1 || index > count)
        return 0;
    // A null descriptor asks only for the count.
    if (descriptor == nullptr)
        return count;
    // A buffer smaller than the descriptor fails, and nothing is written to it.
    if (bytes < sizeof(PixelFormatDescriptor))
        return 0;
    GLXFBConfig config = list[static_cast<std::size_t>(index - 1)];
    PixelFormatDescriptor pfd;
    std::memset(&pfd, 0, sizeof pfd);
    pfd.size = sizeof pfd;
    pfd.version = 1;
    pfd.flags = PFD_SUPPORT_OPENGL;
    if (attribute(config, GLX_DOUBLEBUFFER))
        pfd.flags |= PFD_DOUBLEBUFFER;
    if (attribute(config, GLX_STEREO))
        pfd.flags |= PFD_STEREO;
    // A config may have no X visual. Without one, the format cannot draw to a window and the
    // colour shifts stay 0.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display(), config);
    if ((attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) && visual != nullptr) {
        pfd.flags |= PFD_DRAW_TO_WINDOW;
    }
    // A slow config is reported with the generic-format flag.
    if (attribute(config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG) {
        pfd.flags |= PFD_GENERIC_FORMAT;
    }
    pfd.pixel_type =
        (attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    pfd.red_bits = static_cast<std::uint8_t>(attribute(config, GLX_RED_SIZE));
    pfd.green_bits = static_cast<std::uint8_t>(attribute(config, GLX_GREEN_SIZE));
    pfd.blue_bits = static_cast<std::uint8_t>(attribute(config, GLX_BLUE_SIZE));
    pfd.alpha_bits = static_cast<std::uint8_t>(attribute(config, GLX_ALPHA_SIZE));
    // The colour bits leave alpha out, so 8/8/8/8 gives 24. The accumulation bits below count all
    // four channels, so 16 each gives 64.
    pfd.color_bits = static_cast<std::uint8_t>(pfd.red_bits + pfd.green_bits + pfd.blue_bits);
    if (visual != nullptr) {
        pfd.red_shift = shift_of(visual->red_mask);
        pfd.green_shift = shift_of(visual->green_mask);
        pfd.blue_shift = shift_of(visual->blue_mask);
        // The visual is freed only after its masks have been read.
        XFree(visual);
    }
    pfd.accum_red_bits = static_cast<std::uint8_t>(attribute(config, GLX_ACCUM_RED_SIZE));
    pfd.accum_green_bits = static_cast<std::uint8_t>(attribute(config, GLX_ACCUM_GREEN_SIZE));
    pfd.accum_blue_bits = static_cast<std::uint8_t>(attribute(config, GLX_ACCUM_BLUE_SIZE));
    pfd.accum_alpha_bits = static_cast<std::uint8_t>(attribute(config, GLX_ACCUM_ALPHA_SIZE));
    pfd.accum_bits = static_cast<std::uint8_t>(pfd.accum_red_bits + pfd.accum_green_bits +
                                               pfd.accum_blue_bits + pfd.accum_alpha_bits);
    pfd.depth_bits = static_cast<std::uint8_t>(attribute(config, GLX_DEPTH_SIZE));
    pfd.stencil_bits = static_cast<std::uint8_t>(attribute(config, GLX_STENCIL_SIZE));
    pfd.aux_buffers = static_cast<std::uint8_t>(attribute(config, GLX_AUX_BUFFERS));
    *descriptor = pfd;
    return count;
}

// The descriptor is ignored; the index alone chooses the config.
bool set_pixel_format(DeviceContextHandle dc, int index, const PixelFormatDescriptor*) {
    NativeWindowRecord* record = find_window(dc);
    const std::vector<GLXFBConfig>& list = configs();
    // A window's pixel format can be set once, as on the original platform.
    if (record == nullptr || record->pixel_format != 0)
        return false;
    if (index < 1 || index > static_cast<int>(list.size()))
        return false;
    GLXFBConfig config = list[static_cast<std::size_t>(index - 1)];
    XVisualInfo* visual = glXGetVisualFromFBConfig(display(), config);
    if (visual == nullptr)
        return false;
    // When the window's visual or depth differs from the config's, the window is recreated with
    // the config's visual, so that the drawable matches the config its contexts are created from.
    if (XVisualIDFromVisual(record->visual) != visual->visualid || record->depth != visual->depth) {
        recreate_window(record, visual->visual, visual->depth);
    }
    XFree(visual);
    // The index and the config are set together. Later calls test fb_config to learn whether a
    // format has been set.
    record->pixel_format = index;
    record->fb_config = config;
    return true;
}

int get_pixel_format(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    return record != nullptr ? record->pixel_format : 0;
}

bool swap_buffers(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_live_window(dc);
    if (record == nullptr || record->fb_config == nullptr)
        return false;
    // glXSwapBuffers reports nothing, so true only means that a live window with a set format was
    // found.
    glXSwapBuffers(display(), record->xid);
    return true;
}

RenderContextHandle wgl_create_context(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    if (record == nullptr || record->fb_config == nullptr)
        return nullptr;
    GLXFBConfig config = static_cast<GLXFBConfig>(record->fb_config);
    ErrorTrap trap;
    // The context comes from the window's config, with no sharing and with direct rendering
    // requested.
    GLXContext context = glXCreateNewContext(display(), config, GLX_RGBA_TYPE, nullptr, True);
    if (context == nullptr || trap.failed())
        return nullptr;
    // The GLX context stays behind the token; callers only ever see the token.
    auto handle = reinterpret_cast<RenderContextHandle>(glx().next_token++);
    glx().contexts[handle] = {context, config};
    return handle;
}

bool wgl_make_current(DeviceContextHandle dc, RenderContextHandle context) {
    // A null context always releases, whatever device is passed with it.
    if (context == nullptr)
        dc = nullptr;
    return bind(dc, context);
}

bool wgl_delete_context(RenderContextHandle context) {
    GlxState& g = glx();
    auto found = g.contexts.find(context);
    if (found == g.contexts.end())
        return false;
    // The context is released before it is destroyed, so current_context never names a destroyed
    // context.
    if (g.current_context == context)
        bind(nullptr, nullptr);
    glXDestroyContext(display(), found->second.context);
    g.contexts.erase(found);
    return true;
}

RenderContextHandle wgl_create_context_attribs(DeviceContextHandle dc, RenderContextHandle share,
                                               const int* attributes) {
    using CreateContextAttribs =
        GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    NativeWindowRecord* record = find_window(dc);
    if (record == nullptr || record->fb_config == nullptr)
        return nullptr;
    auto create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    // Both the entry point and the screen's extension are required.
    if (create == nullptr || !screen_has_extension("GLX_ARB_create_context"))
        return nullptr;
    // Version, flags and profile mask have the same values in both lists; the
    // layer plane has no counterpart and is dropped.
    std::vector<int> translated;
    // Attributes are name/value pairs ending at a 0 name, and a null list yields only the
    // terminator. For example, {MAJOR, 3, MINOR, 3, LAYER_PLANE, 0, 0} becomes {MAJOR, 3, MINOR,
    // 3, 0}.
    for (const int* a = attributes; a != nullptr && a[0] != 0; a += 2) {
        if (a[0] == WGL_CONTEXT_LAYER_PLANE_ARB)
            continue;
        translated.push_back(a[0]);
        translated.push_back(a[1]);
    }
    translated.push_back(0);
    GLXContext shared = nullptr;
    // A null or unknown share handle means the new context shares with nothing; the call does not
    // fail for it.
    auto found_share = glx().contexts.find(share);
    if (found_share != glx().contexts.end())
        shared = found_share->second.context;
    GLXFBConfig config = static_cast<GLXFBConfig>(record->fb_config);
    ErrorTrap trap;
    GLXContext context = create(display(), config, shared, True, translated.data());
    // On a caught X error, any context returned anyway is destroyed and the call fails.
    if (trap.failed()) {
        if (context != nullptr)
            glXDestroyContext(display(), context);
        return nullptr;
    }
    if (context == nullptr)
        return nullptr;
    auto handle = reinterpret_cast<RenderContextHandle>(glx().next_token++);
    glx().contexts[handle] = {context, config};
    return handle;
}

// A WGL_ prefix is swapped for GLX_, so WGL_EXT_swap_control is looked up as GLX_EXT_swap_control.
// A name without that prefix is looked up as given.
bool wgl_is_extension_supported(const char* name) {
    if (name == nullptr)
        return false;
    std::string wanted = name;
    if (wanted.compare(0, 4, "WGL_") == 0)
        wanted = "GLX_" + wanted.substr(4);
    return screen_has_extension(wanted.c_str());
}

// NOTE: GLEW reports the swap-control extensions from the client string even
// when the screen lacks them, and querying GLX_SWAP_INTERVAL_EXT crashes
// inside Mesa; so the screen's own string decides, and nothing is queried.
bool wgl_swap_interval(int interval) {
    GlxState& g = glx();
    // A current context, and a window record for the current device, are both required.
    NativeWindowRecord* record = find_window(g.current_dc);
    if (g.current_context == nullptr || record == nullptr)
        return false;
    auto address = [](const char* function) {
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(function));
    };
    ErrorTrap trap;
    // The extensions are tried in a fixed order: EXT, which sets the interval on the current
    // drawable, then MESA, then SGI. Only the first one the screen lists is used.
    if (screen_has_extension("GLX_EXT_swap_control")) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        auto set = reinterpret_cast<SwapIntervalExt>(address("glXSwapIntervalEXT"));
        if (set == nullptr)
            return false;
        set(display(), record->xid, interval);
        // The EXT call returns nothing, so only the trap can report a failure.
        return !trap.failed();
    }
    if (screen_has_extension("GLX_MESA_swap_control")) {
        using SwapIntervalMesa = int (*)(unsigned int);
        auto set = reinterpret_cast<SwapIntervalMesa>(address("glXSwapIntervalMESA"));
        // The MESA call takes an unsigned interval, so a negative one is refused rather than
        // converted.
        if (set == nullptr || interval < 0)
            return false;
        // The MESA and SGI calls return 0 on success.
        return set(static_cast<unsigned int>(interval)) == 0 && !trap.failed();
    }
    if (screen_has_extension("GLX_SGI_swap_control")) {
        using SwapIntervalSgi = int (*)(int);
        auto set = reinterpret_cast<SwapIntervalSgi>(address("glXSwapIntervalSGI"));
        if (set == nullptr)
            return false;
        return set(interval) == 0 && !trap.failed();
    }
    // The screen lists none of the three extensions.
    return false;
}

}  // namespace X11
}  // namespace Platform
