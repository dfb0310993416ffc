// The X11 backend's reading of the desktop's scale from the text of a
// resource database, without a server.

// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/x11/internal.h"

namespace {

struct DpiCase {
    const char* resources;
    std::uint32_t dpi;
};

TEST(X11Resources, DpiIsXftDpiRoundedAndNinetySixWithoutAUsableOne) {
    const DpiCase cases[] = {
        // What the desktops and xrdb write.
        {"Xft.dpi: 192\n", 192},
        {"Xft.dpi:\t144", 144},
        {"Xft.dpi:   120   \n", 120},
        {"Xft.antialias: 1\nXft.hinting: 1\nXft.dpi: 168\nXft.rgba: rgb\n", 168},
        // Fractional, rounded to the nearest.
        {"Xft.dpi: 143.6", 144},
        {"Xft.dpi: 144.4\t", 144},
        {"Xft.dpi: 110.5", 111},
        // Any binding that Xft's own look-up matches.
        {"*dpi: 120", 120},
        {"Xft*dpi: 216", 216},
        // The ends of the range.
        {"Xft.dpi: 48", 48},
        {"Xft.dpi: 768", 768},
        // No resources, or no Xft.dpi among them.
        {nullptr, 96},
        {"", 96},
        {"Xft.antialias: 1\nXft.rgba: rgb\n", 96},
        {"Emacs.dpi: 192\n", 96},
        {"! Xft.dpi: 192\n", 96},
        // Not one number.
        {"Xft.dpi:", 96},
        {"Xft.dpi: big", 96},
        {"Xft.dpi: 192dpi", 96},
        {"Xft.dpi: 192 144", 96},
        {"Xft.dpi: 1,5", 96},
        {"Xft.dpi: nan", 96},
        {"Xft.dpi: inf", 96},
        // Beyond any desktop's scale.
        {"Xft.dpi: 0", 96},
        {"Xft.dpi: -192", 96},
        {"Xft.dpi: 47.9", 96},
        {"Xft.dpi: 768.1", 96},
        {"Xft.dpi: 1e9", 96},
    };
    for (const DpiCase& c : cases) {
        EXPECT_EQ(Platform::X11::dpi_from_resources(c.resources), c.dpi)
            << "resources \"" << (c.resources != nullptr ? c.resources : "(null)") << "\"";
    }
}

}  // namespace
