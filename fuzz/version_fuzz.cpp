// Any text as a driver's GL_VERSION or GL_SHADING_LANGUAGE_VERSION string. The parsed numbers
// are compared with an independent reading of well-formed versions, and must pick a GLSL
// dialect only from the table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/shading/shader.h"
#include "windowing/context.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "version property broken: %s\n", what);
        std::abort();
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The word from the first digit up to the first blank, split on dots; empty when the text has
// no digit.
std::vector<std::string> version_pieces(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && !is_digit(text[start]))
        ++start;
    if (start == text.size())
        return {};
    std::vector<std::string> pieces(1);
    for (std::size_t i = start; i < text.size() && text[i] != ' '; ++i) {
        if (text[i] == '.')
            pieces.emplace_back();
        else
            pieces.back() += text[i];
    }
    return pieces;
}

// Decimal value of a piece of one to nine digits; -1 for anything else.
int small_number(const std::string& piece) {
    if (piece.empty() || piece.size() > 9)
        return -1;
    int value = 0;
    for (char c : piece) {
        if (!is_digit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int unset = -7;
    int major = unset, minor = unset, release = unset;
    Orv::parse_version(text, &major, &minor, &release);

    const std::vector<std::string> pieces = version_pieces(text);
    if (pieces.size() < 2) {
        require(major == unset && minor == unset && release == unset,
                "fewer than two numbers leave the outputs alone");
    } else {
        const int m = small_number(pieces[0]);
        const int n = small_number(pieces[1]);
        if (m >= 0 && n >= 0) {
            require(major == m && minor == n, "major and minor read in decimal");
        }
        if (pieces.size() == 2)
            require(release == unset, "a two-number version leaves the release alone");
        if (pieces.size() == 3 && small_number(pieces[2]) >= 0)
            require(release == small_number(pieces[2]), "release read in decimal");
    }

    struct Dialect {
        int major, minor;
        const char* number;
    };
    static const Dialect table[] = {{2, 0, "110"}, {2, 1, "120"}, {3, 0, "130"}, {3, 1, "140"},
                                    {3, 2, "150"}, {3, 3, "330"}, {4, 0, "400"}, {4, 1, "410"},
                                    {4, 2, "420"}, {4, 3, "430"}, {4, 4, "440"}, {4, 5, "450"},
                                    {4, 6, "460"}};
    std::string expected;
    for (const Dialect& d : table) {
        if (d.major == major && d.minor == minor)
            expected = d.number;
    }
    require(Quarn::Shading::glsl_version_number({major, minor}) == expected,
            "the dialect of the table, or none");
    return 0;
}
