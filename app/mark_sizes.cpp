#include "app/mark_sizes.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// Logical pixels, at scale 1.
constexpr float bone_width = 3.0f;
constexpr float point_width_at_unit_distance = 100.0f;

// A GLSL float literal: always with a decimal point or an exponent, never a
// locale's comma.
std::string glsl_float(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(9);
    text << value;
    std::string literal = text.str();
    if (literal.find_first_of(".e") == std::string::npos)
        literal += ".0";
    return literal;
}

}  // namespace

MarkSizes mark_sizes(float scale) {
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    return {bone_width * scale, "point_size = " + glsl_float(point_width_at_unit_distance * scale) +
                                    " / length(vec_vert_eye.xyz);\n"};
}
