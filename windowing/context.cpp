/*
 * Builds the program's single OpenGL context in two stages on a 10×10 bootstrap window. First a
 * plain context is made current so GLEW can load entry points, among them the attribute-taking
 * creation call; that call then makes the core-profile context, the plain one is deleted, and GLEW
 * loads again. Any failing step writes a one-line reason to `failure` and returns, so callers test
 * that string. The version texts are then parsed into the version fields and checked against the
 * requested minimum, or against the ES minimum when the text names OpenGL ES. With debug on,
 * driver messages go to report_gl_debug_message.
 */
#include "windowing/context.h"

#include <GL/glew.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "math/assert_warn.h"

namespace Orv {

namespace {

// Message ids the drivers repeat endlessly about buffer placement.
bool dropped_id(unsigned int id) {
    return id == 131185 || id == 131186 || id == 131218;
}

// Gives the report line's wording for a severity; any value outside the four listed gives null,
// which the reporter treats as an error and drops.
const char* severity_word(unsigned int severity) {
    switch (severity) {
        case GL_DEBUG_SEVERITY_HIGH:
            return "high severity issue";
        case GL_DEBUG_SEVERITY_MEDIUM:
            return "medium severity issue";
        case GL_DEBUG_SEVERITY_LOW:
            return "low severity issue";
        case GL_DEBUG_SEVERITY_NOTIFICATION:
            return "notification";
        default:
            return nullptr;
    }
}

// Names the message source for the report line; GL_DEBUG_SOURCE_OTHER prints as "<unknown>", and
// unlisted values give null.
const char* source_word(unsigned int source) {
    switch (source) {
        case GL_DEBUG_SOURCE_API:
            return "OpenGL API";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
            return "the windowing system API";
        case GL_DEBUG_SOURCE_SHADER_COMPILER:
            return "a shader compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY:
            return "a third party";
        case GL_DEBUG_SOURCE_APPLICATION:
            return "a user";
        case GL_DEBUG_SOURCE_OTHER:
            return "<unknown>";
        default:
            return nullptr;
    }
}

// Each of the nine listed types has words; any other value gives null.
const char* type_word(unsigned int type) {
    switch (type) {
        case GL_DEBUG_TYPE_ERROR:
            return "error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
            return "deprecated";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
            return "undefined behavior";
        case GL_DEBUG_TYPE_PORTABILITY:
            return "portability";
        case GL_DEBUG_TYPE_PERFORMANCE:
            return "performance issue";
        case GL_DEBUG_TYPE_OTHER:
            return "other";
        case GL_DEBUG_TYPE_MARKER:
            return "command stream annotation";
        case GL_DEBUG_TYPE_PUSH_GROUP:
            return "push group";
        case GL_DEBUG_TYPE_POP_GROUP:
            return "pop group";
        default:
            return nullptr;
    }
}

// Whether a library entry point was found; a plain name of the function
// would always test true where the entry point is linked in.
template <typename Function>
bool loaded(Function* function) {
    return function != nullptr;
}

}  // namespace

// The desktop numbers double as the ES minimum, so an ES context must then report at least the
// same major.minor.
Context::Context(int major, int minor, bool debug) : Context(major, minor, major, minor, debug) {}

Context::Context(int major, int minor, int es_major, int es_minor, bool debug) : debug(debug) {
    // The context owns this window and deletes it only in the destructor; its device context
    // serves creation and make_current(nullptr).
    bootstrap_window = new Frame::NativeWindow(Flags::Style::BORDER | Flags::Style::TITLE,
                                               Flags::Button::CLOSE, nullptr, 0, 0, 10, 10);
    current_window = bootstrap_window;
    Platform::trace_startup("bootstrap window");
    // check_pixel_format fills `failure` itself; the version fields then stay -1.
    if (!check_pixel_format())
        return;
    Platform::trace_startup("pixel format");
    Platform::DeviceContextHandle dc = bootstrap_window->device_context;
    // The attribute-based creation call is an extension entry point, reachable only once some
    // context is current and GLEW has loaded.
    Platform::RenderContextHandle legacy = Platform::wgl_create_context(dc);
    if (legacy == nullptr || !Platform::wgl_make_current(dc, legacy)) {
        // Deleted on either failure path, since nothing else keeps this handle.
        Platform::wgl_delete_context(legacy);
        failure = "the display cannot create an OpenGL context";
        return;
    }
    Platform::trace_startup("first context");
    if (!load_entry_points()) {
        Platform::wgl_delete_context(legacy);
        return;
    }
    // What the driver gives without asking, named when the request fails.
    const std::string offered = gl_string(GL_VERSION);

    // Zero-terminated key/value list: requested major and minor, layer plane 0, the debug flag
    // only when asked, and the core profile bit.
    const int attributes[] = {Platform::WGL_CONTEXT_MAJOR_VERSION_ARB,
                              major,
                              Platform::WGL_CONTEXT_MINOR_VERSION_ARB,
                              minor,
                              Platform::WGL_CONTEXT_LAYER_PLANE_ARB,
                              0,
                              Platform::WGL_CONTEXT_FLAGS_ARB,
                              debug ? Platform::WGL_CONTEXT_DEBUG_BIT_ARB : 0,
                              Platform::WGL_CONTEXT_PROFILE_MASK_ARB,
                              Platform::WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              0};
    Platform::trace_startup("entry points");
    // Made with no shared context; the plain context is deleted right after either way, so it is
    // never used again.
    native_context = Platform::wgl_create_context_attribs(dc, nullptr, attributes);
    Platform::wgl_delete_context(legacy);
    const std::string requested =
        "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " core profile";
    if (native_context == nullptr) {
        failure =
            "the driver cannot create an " + requested + " context; it offers OpenGL " + offered;
        return;
    }

    // Tracked state is reset to the bootstrap window with no frame, matching where the new context
    // is about to be made current.
    current_frame = nullptr;
    current_window = bootstrap_window;
    if (!Platform::wgl_make_current(dc, native_context)) {
        failure = "the " + requested + " context cannot be made current";
        return;
    }
    Platform::trace_startup("requested context");
    // GLEW loads again, now against the core-profile context that all later GL calls use;
    // `failure` is filled by load_entry_points.
    if (!load_entry_points())
        return;
    Platform::trace_startup("entry points again");

    const std::string version = gl_string(GL_VERSION);
    // ES is told from the version text, not from the request, because a display that makes only ES
    // contexts answers any request with one.
    gl_es = names_gl_es(version);
    // Debug output is desktop GL's (4.3, or KHR_debug); the ES of a browser has none.
    if (debug && !gl_es && loaded(glDebugMessageCallback)) {
        // `this` becomes the user pointer, so each report line names this context's address;
        // synchronous output makes the driver call the reporter within the offending GL call.
        glDebugMessageCallback(&Context::report_gl_debug_message, this);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    }

    // parse_version writes only what it finds, so these -1 values survive a text it cannot read.
    gl_major = gl_minor = gl_release = -1;
    glsl_major = glsl_minor = glsl_release = -1;
    parse_version(version, &gl_major, &gl_minor, &gl_release);
    // release stays -1 for a two-number text such as "4.6"; the text "Orv::Unknown" has no digits
    // and leaves all three GLSL fields at -1.
    parse_version(gl_string(GL_SHADING_LANGUAGE_VERSION), &glsl_major, &glsl_minor, &glsl_release);
    const int least_major = gl_es ? es_major : major;
    const int least_minor = gl_es ? es_minor : minor;
    // Major is compared first, then minor: for a 4.1 request, 4.6 passes, while 4.0 and 3.3 fail.
    if (gl_major < least_major || (gl_major == least_major && gl_minor < least_minor)) {
        // An ES context's version text names its API itself.
        const std::string made = gl_es ? version : "OpenGL " + version;
        const std::string wanted =
            gl_es ? "OpenGL ES " + std::to_string(es_major) + "." + std::to_string(es_minor)
                  : requested;
        failure = "the driver made " + made + " for an " + wanted + " request";
    }
}

// The context is moved to the bootstrap window before deletion, as the frame windows it may be
// current on are not owned here.
Context::~Context() {
    make_current(nullptr);
    Platform::wgl_delete_context(native_context);
    delete bootstrap_window;
}

bool Context::check_pixel_format() {
    Platform::DeviceContextHandle dc = bootstrap_window->device_context;
    // Format 1 with a null descriptor asks only for the number of formats the display offers.
    const int count =
        Platform::describe_pixel_format(dc, 1, sizeof(Platform::PixelFormatDescriptor), nullptr);
    if (count == 0) {
        failure = "the display offers no OpenGL pixel formats";
        return false;
    }
    // A format short of the preferred bits still serves: the scene draws into
    // a target of its own, and a format the driver cannot use for a 4.0 core
    // context fails the context checks that follow.
    if (Platform::get_pixel_format(dc) == 0) {
        failure = "none of the display's " + std::to_string(count) +
                  " OpenGL pixel formats is double-buffered RGBA on a window";
        return false;
    }
    return true;
}

bool Context::load_entry_points() {
    // Makes GLEW look up every entry point, not only those of extensions the driver lists, which a
    // core-profile context needs.
    glewExperimental = GL_TRUE;
    GLenum loaded = glewInit();
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    // NOTE: under an EGL context (Wayland) there is no GLX display; GLEW has
    // loaded every OpenGL entry point by then and fails on the GLX ones
    // only, which nothing here uses. Any other error is a failure.
    if (loaded == GLEW_ERROR_NO_GLX_DISPLAY)
        loaded = GLEW_OK;
#endif
    // Clears any GL error glewInit left behind, so later error checks start clean.
    glGetError();
    assert_warn(Platform::wgl_is_extension_supported("WGL_ARB_create_context"),
                "Context creation not supported!");
    if (loaded != GLEW_OK) {
        failure = std::string("GLEW cannot load the OpenGL entry points: ") +
                  reinterpret_cast<const char*>(glewGetErrorString(loaded));
        return false;
    }
    return true;
}

// Skips the platform call when the window is unchanged, so current_window must track every switch
// for the comparison to hold.
void Context::make_current(Frame::NativeWindow* window) {
    if (window == current_window)
        return;
    current_window = window;
    if (window != nullptr) {
        Platform::wgl_make_current(window->device_context, native_context);
    } else {
        // Null falls back to the bootstrap window and clears current_frame, as no frame's window
        // is current any more.
        Platform::wgl_make_current(bootstrap_window->device_context, native_context);
        current_frame = nullptr;
    }
}

void Context::set_frame(Frame::FrameBase* frame) {
    // current_frame is recorded even when the frame's window was already current and make_current
    // returned early.
    make_current(frame != nullptr ? frame->native_window : nullptr);
    current_frame = frame;
}

void Context::set_vsync(bool on) {
    // Interval 1 waits one vertical blank per swap, 0 swaps at once; it applies to the context
    // current at the time.
    Platform::wgl_swap_interval(on ? 1 : 0);
}

std::string Context::gl_string(unsigned int name) const {
    const GLubyte* text = glGetString(name);
    // The fallback holds no digits, so parse_version finds no version in it.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "Orv::Unknown";
}

// Matches the GL debug callback's signature; the length argument is ignored and the message is
// read as null-terminated.
void Context::report_gl_debug_message(unsigned int source, unsigned int type, unsigned int id,
                                      unsigned int severity, int, const char* message,
                                      const void* user) {
    if (dropped_id(id))
        return;
    const char* severity_text = severity_word(severity);
    // An unknown severity, source or type warns and drops the message without printing or exiting.
    if (severity_text == nullptr) {
        assert_warn(false, "Implementation error!");
        return;
    }
    const char* source_text = source_word(source);
    if (source_text == nullptr) {
        assert_warn(false, "Implementation error!");
        return;
    }
    const char* type_text = type_word(type);
    if (type_text == nullptr) {
        assert_warn(false, "Implementation error!");
        return;
    }
    // The address is written as the original platform's %p writes it: 16
    // upper-case hex digits, so that the 0x prefix is not doubled.
    std::printf("Orv context 0x%016" PRIXPTR " received %s (%s) from %s: \"%s\"\n",
                reinterpret_cast<std::uintptr_t>(user), severity_text, type_text, source_text,
                message != nullptr ? message : "");
    // A pipe or a file would hold the line until exit, and lose it on a kill.
    std::fflush(stdout);
    // Only notifications survive; high, medium and low severities all exit after their flushed
    // line.
    if (severity != GL_DEBUG_SEVERITY_NOTIFICATION) {
        // Runs inside the driver's GL call: end without unwinding through it.
        std::_Exit(EXIT_FAILURE);
    }
}

// Cuts at each delimiter, folds surplus pieces into the last, then falls back to the whole text.
// Example: split("a.b.c", ".", 1) cuts a, b, c; keep is 2, so c rejoins as "b.c", giving a and
// b.c.
std::vector<std::string> split(const std::string& text, const std::string& delimiter,
                               int max_splits) {
    std::vector<std::string> pieces;
    // An empty delimiter cuts nothing, and the text comes back as one piece.
    if (!delimiter.empty()) {
        std::size_t start = 0;
        std::size_t found;
        while ((found = text.find(delimiter, start)) != std::string::npos) {
            pieces.push_back(text.substr(start, found - start));
            start = found + delimiter.size();
        }
        // The tail is added only when a delimiter was found; a trailing delimiter leaves an empty
        // last piece, as "4.6." gives 4, 6 and "".
        if (!pieces.empty())
            pieces.push_back(text.substr(start));
    }
    if (max_splits != -1) {
        assert_warn(max_splits > 0, "The maximum split number must be positive!");
        // A maximum of zero or below keeps everything in one piece.
        std::size_t keep = max_splits > 0 ? static_cast<std::size_t>(max_splits) + 1 : 1;
        while (pieces.size() > keep) {
            std::string last = pieces.back();
            pieces.pop_back();
            pieces.back() += delimiter + last;
        }
    }
    if (pieces.empty())
        pieces.push_back(text);
    return pieces;
}

bool names_gl_es(const std::string& version) {
    // rfind starting at 0 can match only at position 0, making this a prefix test.
    return version.rfind("OpenGL ES", 0) == 0;
}

void parse_version(const std::string& text, int* major, int* minor, int* release) {
    std::size_t start = 0;
    // Skips to the first digit, passing over prefixes such as "OpenGL ES "; a text with no digits
    // warns and stops at its end.
    while (start >= text.size() || text[start] < '0' || text[start] > '9') {
        bool at_end = start >= text.size();
        assert_warn(!at_end, "Invalid version string!");
        if (at_end)
            break;
        ++start;
    }
    // Text after the numbers begins at a space and is cut off: "OpenGL ES 3.0 build" gives "3.0".
    // With no space, npos makes substr take the rest.
    std::size_t end = text.find(' ', start);
    std::string numbers = start < text.size() ? text.substr(start, end - start) : std::string();
    std::vector<std::string> pieces = split(numbers, ".");
    assert_warn(pieces.size() == 2 || pieces.size() == 3,
                "Version string contains more than three or fewer than two numbers!");
    if (pieces.size() < 2)
        return;
    auto number = [](const std::string& piece) {
        // Wraps instead of overflowing on absurdly long pieces.
        unsigned int value = 0;
        for (char c : piece)
            value = value * 10u + static_cast<unsigned int>(c - '0');
        return static_cast<int>(value);
    };
    // release is written only for three numbers, so a two-number text keeps the caller's -1.
    if (pieces.size() == 3)
        *release = number(pieces[2]);
    *major = number(pieces[0]);
    *minor = number(pieces[1]);
}

}  // namespace Orv
