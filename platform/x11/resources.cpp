// What the desktop tells X clients through the resource database.

#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/x11/internal.h"

namespace Platform::X11 {
namespace {

constexpr std::uint32_t unscaled_dpi = 96;
constexpr double smallest_dpi = 48.0;
constexpr double largest_dpi = 768.0;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The number that the text holds between optional blanks, read in the C
// locale's notation whatever the process's locale is; false for anything else.
bool read_number(const char* text, std::size_t length, double* number) {
    const char* first = text;
    const char* last = text + strnlen(text, length);
    while (first < last && is_blank(*first))
        ++first;
    while (last > first && is_blank(last[-1]))
        --last;
    const std::from_chars_result read = std::from_chars(first, last, *number);
    return first < last && read.ec == std::errc() && read.ptr == last;
}

}  // namespace

std::uint32_t dpi_from_resources(const char* resources) {
    if (resources == nullptr)
        return unscaled_dpi;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value = {0, nullptr};
    double dpi = 0.0;
    // The value lives in the database: read it before the database goes.
    const bool found = database != nullptr &&
                       XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
                       value.addr != nullptr && read_number(value.addr, value.size, &dpi);
    XrmDestroyDatabase(database);
    // Written so that NaN fails too.
    if (!found || !(dpi >= smallest_dpi && dpi <= largest_dpi))
        return unscaled_dpi;
    return static_cast<std::uint32_t>(std::lround(dpi));
}

}  // namespace Platform::X11
