/*
 * Captures the compositor's screen, or one rectangle of it, by running grim with binary PPM
 * output, and decodes that output into packed RGB pixels. capture builds the command line, runs it
 * in the server's client environment and hands the bytes to parse_ppm. parse_ppm checks the P6
 * magic, then calls header_number three times for width, height and maxval, and copies the
 * samples.
 */
#include "tests/support/wayland/capture.h"

#include <cctype>

namespace test_support {

namespace {

// Reads the next number of a PPM header, skipping blanks and # comments.
bool header_number(const std::string& data, size_t* at, int* value) {
    // Blanks and # comments are skipped in alternation until neither starts at *at. A comment
    // stops at its newline, and the next pass skips that newline as a blank.
    for (;;) {
        while (*at < data.size() && std::isspace(static_cast<unsigned char>(data[*at])))
            ++*at;
        if (*at < data.size() && data[*at] == '#') {
            while (*at < data.size() && data[*at] != '\n')
                ++*at;
            continue;
        }
        break;
    }
    long number = 0;
    const size_t begin = *at;
    // The digit loop stops once the value reaches 1000000, so the long cannot overflow. For
    // example, "1234567" stops at 1234567 and is rejected.
    while (*at < data.size() && std::isdigit(static_cast<unsigned char>(data[*at])) &&
           number < 1000000) {
        number = number * 10 + (data[*at] - '0');
        ++*at;
    }
    if (*at == begin || number >= 1000000)
        return false;
    *value = static_cast<int>(number);
    return true;
}

}  // namespace

bool parse_ppm(const std::string& data, RgbImage* image) {
    // Only binary P6 data is accepted; ASCII P3 is not.
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6')
        return false;
    size_t at = 2;
    int width = 0;
    int height = 0;
    int maxval = 0;
    if (!header_number(data, &at, &width) || !header_number(data, &at, &height) ||
        !header_number(data, &at, &maxval))
        return false;
    // One blank ends the header; the samples follow.
    if (maxval != 255 || width <= 0 || height <= 0 || at >= data.size() ||
        !std::isspace(static_cast<unsigned char>(data[at])))
        return false;
    ++at;
    // The count is computed in size_t, so width times height cannot overflow int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Each pixel needs three bytes; bytes after the last pixel are ignored.
    if (data.size() - at < count * 3)
        return false;
    image->width = width;
    image->height = height;
    image->pixels.resize(count);
    // Pixels are packed as 0xRRGGBB; for example, bytes 0x12 0x34 0x56 give 0x123456.
    for (size_t i = 0; i < count; ++i, at += 3)
        image->pixels[i] = static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 16 |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1]))
                               << 8 |
                           static_cast<unsigned char>(data[at + 2]);
    return true;
}

bool capture(const SwayServer& server, RgbImage* image, int x, int y, int w, int h) {
    std::vector<std::string> argv = {"grim"};
    // A geometry is passed only when both sizes are positive, as "x,y wxh"; otherwise the whole
    // output is captured.
    if (w > 0 && h > 0) {
        argv.push_back("-g");
        argv.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                       std::to_string(h));
    }
    argv.insert(argv.end(), {"-t", "ppm", "-"});
    std::string data;
    // A nonzero exit returns false, leaving image untouched.
    if (run_program(argv, server.client_environment(), &data) != 0)
        return false;
    return parse_ppm(data, image);
}

}  // namespace test_support
