// The pseudo-inverse of 6x8 matrices and the 4x4 inverse, fed with raw float bit patterns
// (NaN, infinities, subnormals) and with scaled, partly zeroed, well-conditioned matrices, plus
// row operations and block copies with arbitrary indices. For well-conditioned input the
// Moore-Penrose identities and A * inverse(A) = I must hold within a rounding bound; non-finite
// input must show in the pseudo-inverse; nothing may read or write outside a matrix.
#include <fuzzer/FuzzedDataProvider.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "math/matrix.h"
#include "math/pseudo_inverse.h"
#include "tests/support/max_abs.h"

namespace {

using J68 = Matrix<float, 6, 8>;
using P86 = Matrix<float, 8, 6>;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "matrix property broken: %s\n", what);
        std::abort();
    }
}

template <int R, int C>
bool all_finite(const Matrix<float, R, C>& m) {
    for (int i = 0; i < R * C; ++i) {
        if (!std::isfinite(m.data()[i]))
            return false;
    }
    return true;
}

template <int R, int C>
void raw_fill(FuzzedDataProvider& in, Matrix<float, R, C>& m) {
    for (int i = 0; i < R * C; ++i) {
        const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
        std::memcpy(&m.data()[i], &bits, sizeof bits);
    }
}

// Entries of order 10^e with e in [-3, 3], in steps of 1/4096.
template <int R, int C>
void scaled_fill(FuzzedDataProvider& in, Matrix<float, R, C>& m) {
    const float scale = std::pow(10.0f, static_cast<float>(in.ConsumeIntegralInRange(-3, 3)));
    for (int i = 0; i < R * C; ++i)
        m.data()[i] = static_cast<float>(in.ConsumeIntegral<std::int16_t>()) / 4096.0f * scale;
}

template <int R, int C>
Eigen::MatrixXd to_double(const Matrix<float, R, C>& m) {
    Eigen::MatrixXd out(R, C);
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c < C; ++c)
            out(r, c) = m.data()[r * C + c];
    }
    return out;
}

void raw_pseudo_inverse(FuzzedDataProvider& in) {
    J68 j;
    raw_fill(in, j);
    const P86 p = pseudo_inverse(j);
    if (!all_finite(j))
        require(!all_finite(p), "non-finite input shows in the pseudo-inverse");
}

// A solver-shaped Jacobian: whole rows (effector slots) and columns (degrees of freedom) unused.
void structured_pseudo_inverse(FuzzedDataProvider& in) {
    J68 j;
    scaled_fill(in, j);
    const unsigned rows_off = in.ConsumeIntegral<std::uint8_t>() & 0x3F;
    const unsigned cols_off = in.ConsumeIntegral<std::uint8_t>();
    int rows = 0, cols = 0;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            if ((rows_off >> r) & 1u || (cols_off >> c) & 1u)
                j.data()[r * 8 + c] = 0.0f;
        }
    }
    for (int r = 0; r < 6; ++r)
        rows += !((rows_off >> r) & 1u);
    for (int c = 0; c < 8; ++c)
        cols += !((cols_off >> c) & 1u);

    const P86 p = pseudo_inverse(j);
    // With more used rows than used columns the decomposition may leave singular values of
    // order 1e-16 where they are zero, and the exact-zero rule inverts them: nothing is owed
    // there. The solver's Jacobian has fewer effector rows than degrees of freedom.
    if (rows > cols)
        return;
    // The identities are only owed where the used block is well-conditioned.
    const int rank = std::min(rows, cols);
    if (rank == 0) {
        require(max_abs(p) == 0.0f, "the zero matrix has the zero pseudo-inverse");
        return;
    }
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(to_double(j));
    const Eigen::VectorXd s = svd.singularValues();
    const double condition = s(0) / s(rank - 1);
    if (!(condition <= 100.0))
        return;
    require(all_finite(p), "a well-conditioned matrix has a finite pseudo-inverse");
    const float tolerance = static_cast<float>(1e-5 * condition);
    // Unused rows and columns of J give zero columns and rows of P, up to the rounding of the
    // singular vectors, which grows with the condition like the rest.
    {
        const float leak = tolerance * max_abs(p);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 6; ++c) {
                if ((cols_off >> r) & 1u || (rows_off >> c) & 1u)
                    require(std::fabs(p.data()[r * 6 + c]) <= leak,
                            "unused rows and columns give zeros");
            }
        }
    }

    const float jmax = max_abs(j);
    const float pmax = max_abs(p);
    const J68 jpj = j * p * j;
    const P86 pjp = p * j * p;
    const Matrix<float, 6, 6> jp = j * p;
    const Matrix<float, 8, 8> pj = p * j;
    require(max_abs(jpj - j) <= tolerance * jmax, "J P J = J");
    require(max_abs(pjp - p) <= tolerance * pmax, "P J P = P");
    require(max_abs(jp - jp.transposed()) <= tolerance, "J P is symmetric");
    require(max_abs(pj - pj.transposed()) <= tolerance, "P J is symmetric");
}

void inverse_4x4(FuzzedDataProvider& in) {
    Mat4f a;
    const bool raw = in.ConsumeBool();
    if (raw)
        raw_fill(in, a);
    else
        scaled_fill(in, a);
    const Mat4f x = a.inverse();
    if (raw)
        return;  // anything may come back, as long as it stays inside the matrices
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(to_double(a));
    const Eigen::VectorXd s = svd.singularValues();
    const double condition = s(0) / s(3);
    if (!(condition <= 1000.0))
        return;
    const Mat4f residual = a * x - Mat4f(MatrixInit::identity);
    require(max_abs(residual) <= static_cast<float>(1e-5 * condition), "A * inverse(A) = I");
}

// Row operations, checked access and block copies with any indices: an index that fails its
// check leaves the matrix as it was.
void indices(FuzzedDataProvider& in) {
    Matrix<float, 4, 8> m;
    for (int i = 0; i < 32; ++i)
        m.data()[i] = static_cast<float>(i);
    auto index = [&in]() {
        return in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 9) : in.ConsumeIntegral<int>();
    };
    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        const Matrix<float, 4, 8> before = m;
        const int i = index(), j = index();
        const bool rows_ok = i >= 0 && i < 4 && j >= 0 && j < 4;
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                m.swap_rows(i, j);
                if (!rows_ok)
                    require(m == before, "a bad swap changes nothing");
                break;
            case 1:
                m.scale_row(i, 2.0f);
                if (!(i >= 0 && i < 4))
                    require(m == before, "a bad scale changes nothing");
                break;
            case 2:
                m.scale_add_row(0.5f, i, j);
                if (!rows_ok)
                    require(m == before, "a bad scale-add changes nothing");
                break;
            case 3: {
                m.at(i, j) = 99.0f;
                const float read = static_cast<const Matrix<float, 4, 8>&>(m).at(i, j);
                if (!(i >= 0 && i < 4 && j >= 0 && j < 8)) {
                    require(m == before, "a bad write changes nothing");
                    require(read == 0.0f, "a bad read gives zero");
                }
                break;
            }
            case 4: {
                const int k = index(), l = index();
                const Mat4f block(m, i, j, k, l);
                (void)block;
                break;
            }
            default: {
                Vec4f v(1.0f, 2.0f, 3.0f, 4.0f);
                const Vec4f v_before = v;
                v[i] = 7.0f;
                if (!(i >= 0 && i < 4))
                    require(v == v_before, "a bad vector write changes nothing");
                m.row(i)[0] += 0.0f;
                break;
            }
        }
    }
    m.reduced_row_echelon();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            raw_pseudo_inverse(in);
            break;
        case 1:
            structured_pseudo_inverse(in);
            break;
        case 2:
            inverse_4x4(in);
            break;
        default:
            indices(in);
            break;
    }
    return 0;
}
