// The marks' sizes at a window's scale: the bones' width and the points
// program's code, which a GL run would only show as pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <string>

#include "app/mark_sizes.h"

namespace {

// The number the point-size code divides by the eye distance.
double point_width_in(const std::string& code) {
    const std::string head = "point_size = ";
    const std::string tail = " / length(vec_vert_eye.xyz);\n";
    if (code.rfind(head, 0) != 0 || code.size() < head.size() + tail.size() ||
        code.compare(code.size() - tail.size(), tail.size(), tail) != 0)
        return -1.0;
    const std::string number = code.substr(head.size(), code.size() - head.size() - tail.size());
    if (number.find_first_of(".e") == std::string::npos)
        return -2.0;  // GLSL would read an int, which a float expression refuses
    return std::stod(number);
}

TEST(MarkSizes, AnUnscaledWindowKeepsTheProgramsCodeAndTheBonesWidth) {
    const MarkSizes one = mark_sizes(1.0f);
    EXPECT_EQ(one.point_size_code, "point_size = 100.0 / length(vec_vert_eye.xyz);\n");
    EXPECT_EQ(one.bone_width, 3.0f);
}

TEST(MarkSizes, EachMarkGrowsByTheScale) {
    const struct {
        float scale;
        float bone_width;
        double point_width;
    } cases[] = {
        {1.25f, 3.75f, 125.0},
        {1.5f, 4.5f, 150.0},
        {2.0f, 6.0f, 200.0},
        {3.0f, 9.0f, 300.0},
        // Wayland's fractional 160 / 120.
        {4.0f / 3.0f, 4.0f, 133.33333},
        // A phone at 3 whose narrow view draws the scene at 0.3465 of the desktop's size.
        {3.0f * 0.34647888f, 3.118310f, 103.94366},
        // Not a scale: as 1.
        {0.0f, 3.0f, 100.0},
        {-2.0f, 3.0f, 100.0},
        {NAN, 3.0f, 100.0},
        {INFINITY, 3.0f, 100.0},
    };
    for (const auto& c : cases) {
        const MarkSizes marks = mark_sizes(c.scale);
        EXPECT_NEAR(marks.bone_width, c.bone_width, 1e-5f) << "scale " << c.scale;
        EXPECT_NEAR(point_width_in(marks.point_size_code), c.point_width, 1e-4)
            << "scale " << c.scale << ": " << marks.point_size_code;
    }
}

// A comma decimal point, as a German locale has.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(MarkSizes, TheCodeIsGlslWhateverTheProgramsLocale) {
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const MarkSizes marks = mark_sizes(1.125f);
    std::locale::global(before);
    EXPECT_EQ(marks.point_size_code, "point_size = 112.5 / length(vec_vert_eye.xyz);\n");
}

}  // namespace
