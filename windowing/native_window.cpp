/*
 * Builds the platform window behind a frame and picks its OpenGL pixel format. The constructor
 * registers a window class of its own whose procedure is Input::window_procedure, creates the
 * window with the style bits that window_style and window_ex_style derive from the flags, takes
 * its device context and sets on it the format chosen from all that the context describes. The
 * destructor undoes these steps in reverse order, after first removing the window from the frame
 * registry.
 */
#include "windowing/native_window.h"

#include <algorithm>
#include <vector>

#include "math/assert_warn.h"
#include "windowing/frame.h"
#include "windowing/input/window_procedure.h"

namespace Orv::Frame {

int window_counter = 0;

std::uint32_t window_style(const Flags::Style& style, const Flags::Button& buttons) {
    // Clipping of sibling and child windows is set whatever the flags are.
    std::uint32_t bits = Platform::WS_CLIPSIBLINGS | Platform::WS_CLIPCHILDREN;
    if (style & Flags::Style::RESIZABLE)
        bits |= Platform::WS_THICKFRAME;
    if (style & Flags::Style::TITLE)
        bits |= Platform::WS_CAPTION;
    if (style & Flags::Style::BORDER)
        bits |= Platform::WS_BORDER;
    if (buttons & Flags::Button::MINIMIZE)
        bits |= Platform::WS_MINIMIZEBOX;
    if (buttons & Flags::Button::MAXIMIZE)
        bits |= Platform::WS_MAXIMIZEBOX;
    // With CLOSE the window gets a system menu and a border, and the popup style as well; a window
    // without BORDER is made a popup below in any case.
    if (buttons & Flags::Button::CLOSE) {
        bits |= Platform::WS_POPUP | Platform::WS_BORDER | Platform::WS_SYSMENU;
    }
    if (!(style & Flags::Style::BORDER))
        bits |= Platform::WS_POPUP;
    return bits;
}

std::uint32_t window_ex_style(const Flags::Style& style) {
    return (style & Flags::Style::TOOL) ? Platform::WS_EX_TOOLWINDOW : 0;
}

bool acceptable_pixel_format(const Platform::PixelFormatDescriptor& d) {
    return usable_pixel_format(d) && d.stencil_bits >= 8 &&
           (d.depth_bits == 24 || d.depth_bits == 32) && d.red_bits >= 8 && d.green_bits >= 8 &&
           d.blue_bits >= 8 && d.alpha_bits >= 8;
}

bool usable_pixel_format(const Platform::PixelFormatDescriptor& d) {
    using namespace Platform;
    const std::uint32_t required = PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
    return (d.flags & required) == required &&
           ((d.flags & PFD_GENERIC_ACCELERATED) || !(d.flags & PFD_GENERIC_FORMAT)) &&
           d.pixel_type == PFD_TYPE_RGBA;
}

int choose_pixel_format(const std::vector<Platform::PixelFormatDescriptor>& formats) {
    const auto first = [&formats](bool (*take)(const Platform::PixelFormatDescriptor&)) {
        const auto found = std::find_if(formats.begin(), formats.end(), take);
        // Numbers count from 1, as the platform numbers its formats, so 0 is left to mean none:
        // with the list [unusable, usable, acceptable] the search finds index 2 and returns 3.
        return found == formats.end() ? 0 : static_cast<int>(found - formats.begin()) + 1;
    };
    if (const int best = first(&acceptable_pixel_format))
        return best;
    assert_warn(false, "No satisfactory pixel format could be found!  Choosing some random one.");
    // NOTE: drivers list single-buffered, pixmap-only and colour-index formats
    // too, the highest-numbered among them on Xvfb; a window cannot show what
    // such a format draws, so only the bits of the channels are given up.
    return first(&usable_pixel_format);
}

int choose_pixel_format(Platform::DeviceContextHandle dc,
                        Platform::PixelFormatDescriptor* descriptor) {
    using namespace Platform;
    // Asked with no descriptor, the call only gives the count of formats; a count below 0 becomes
    // an empty list, so nothing is chosen and the caller's descriptor is left untouched.
    const int count = describe_pixel_format(dc, 1, sizeof(PixelFormatDescriptor), nullptr);
    std::vector<PixelFormatDescriptor> formats(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 1; i <= count; ++i) {
        // A format that cannot be described is taken by neither rule.
        PixelFormatDescriptor& d = formats[static_cast<std::size_t>(i - 1)];
        if (describe_pixel_format(dc, i, sizeof(PixelFormatDescriptor), &d) == 0)
            d = PixelFormatDescriptor{};
    }
    const int chosen = choose_pixel_format(formats);
    if (chosen != 0)
        *descriptor = formats[static_cast<std::size_t>(chosen - 1)];
    return chosen;
}

NativeWindow::NativeWindow(const Flags::Style& style, const Flags::Button& buttons,
                           Platform::WindowHandle parent, int x, int y, int width, int height) {
    assert_warn(width > 0 && height > 0, "Implementation error!");
    // The counter makes each class name unique, window0 then window1 and so on, so each window's
    // class can be registered and unregistered on its own; the ASCII characters are widened one by
    // one to char16_t.
    std::string narrow = "window" + std::to_string(window_counter++);
    for (char c : narrow)
        class_name += static_cast<char16_t>(static_cast<unsigned char>(c));

    Platform::WindowClass window_class = {};
    // With a class-private device context, the context taken once below stays the window's for its
    // whole life, so the pixel format set on it holds.
    window_class.style = Platform::CS_OWNDC;
    window_class.procedure = &Input::window_procedure;
    window_class.cursor = Platform::load_cursor(nullptr, Platform::IDC_ARROW);
    window_class.background = Platform::get_stock_object(Platform::BLACK_BRUSH);
    // class_name is a member, so the pointer given here still names the class when the destructor
    // unregisters it.
    window_class.class_name = class_name.c_str();
    Platform::register_class(&window_class);

    window = Platform::create_window_ex(window_ex_style(style), class_name.c_str(),
                                        u"[default title]", window_style(style, buttons), x, y,
                                        width, height, parent, nullptr, nullptr, nullptr);
    device_context = Platform::get_dc(window);
    Platform::PixelFormatDescriptor descriptor = {};
    int format = choose_pixel_format(device_context, &descriptor);
    Platform::set_pixel_format(device_context, format, &descriptor);
}

NativeWindow::~NativeWindow() {
    // Erased first, so the messages sent during destroy_window find no frame in window_procedure
    // and go to the default procedure rather than to the frame's handlers.
    if (frame_registry != nullptr)
        frame_registry->erase(window);
    Platform::release_dc(window, device_context);
    Platform::destroy_window(window);
    Platform::unregister_class(class_name.c_str(), nullptr);
}

}  // namespace Orv::Frame
