#pragma once

#include <algorithm>
#include <cmath>

#include "math/matrix.h"

// The largest element magnitude: the scale that rounding bounds are taken relative to.
template <int R, int C>
float max_abs(const Matrix<float, R, C>& m) {
    float out = 0;
    for (int i = 0; i < R * C; ++i)
        out = std::max(out, std::fabs(m.data()[i]));
    return out;
}
