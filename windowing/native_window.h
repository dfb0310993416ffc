#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "windowing/flags.h"

namespace Orv::Frame {

// The platform window of a frame (or of the context's bootstrap window): the
// window, its private device context with a double-buffered RGBA pixel
// format, and a window class registered for it alone.
class NativeWindow {
public:
    NativeWindow(const Flags::Style& style, const Flags::Button& buttons,
                 Platform::WindowHandle parent, int x, int y, int width, int height);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    Platform::WindowHandle window = nullptr;
    Platform::DeviceContextHandle device_context = nullptr;
    std::u16string class_name;
    // Set when the platform destroyed the window before this object did,
    // e.g. at another program's request; nothing is drawn to it then.
    bool destroyed = false;
};

// The platform style and extended style for a frame's flags.
std::uint32_t window_style(const Flags::Style& style, const Flags::Button& buttons);
std::uint32_t window_ex_style(const Flags::Style& style);

// Whether a described pixel format is double-buffered RGBA for OpenGL on a
// window with 24 or 32 depth bits, 8 stencil bits and 8 bits per colour
// channel, and not an unaccelerated generic one.
bool acceptable_pixel_format(const Platform::PixelFormatDescriptor& descriptor);

// Whether a window can show what a described pixel format draws with OpenGL:
// double-buffered RGBA for OpenGL on a window, and not an unaccelerated
// generic one, whatever its bits per channel, depth and stencil.
bool usable_pixel_format(const Platform::PixelFormatDescriptor& descriptor);

// The number (from 1) of the first acceptable format of the list; failing
// that, with a warning, the first usable one; 0 when no format is usable.
int choose_pixel_format(const std::vector<Platform::PixelFormatDescriptor>& formats);

// choose_pixel_format over every format the device context describes; the
// descriptor gets the chosen format's description, and is left as it was
// when none is chosen.
int choose_pixel_format(Platform::DeviceContextHandle dc,
                        Platform::PixelFormatDescriptor* descriptor);

// Taken by each new native window for its class name, then incremented.
extern int window_counter;

}  // namespace Orv::Frame
