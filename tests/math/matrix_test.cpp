/*
 * Unit tests for the Matrix template and the free functions that go with it: storage layout,
 * construction and size conversion, checked element access, vector and scalar helpers, 4x4
 * transform and projection builders, products, block copies, row operations, elimination, inverse,
 * Vec4f scaling and gl_order export. Each WarnRecorder in scope collects the warning messages
 * raised during its lifetime, and the tests compare that list, in order, against an exact expected
 * list. Most tests are table-driven: a local Case struct, a loop over the cases, and SCOPED_TRACE
 * to name the failing case.
 */
#include "math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/matrix_near.h"
#include "tests/support/warn_recorder.h"

// Lets gtest print a matrix in failure messages as "[a b; c d]". It walks data() row by row, r * C
// + c, so the printout follows the stored order.
template <typename T, int R, int C>
void PrintTo(const Matrix<T, R, C>& m, std::ostream* os) {
    *os << "[";
    for (int r = 0; r < R; ++r) {
        *os << (r ? "; " : "");
        for (int c = 0; c < C; ++c)
            *os << (c ? " " : "") << m.data()[r * C + c];
    }
    *os << "]";
}

namespace {

using Strings = std::vector<std::string>;

// Each element equals its row-major index r * 4 + c, so any value shows where it came from. For
// example, at(1, 2) is 6.
Mat4f counting4() {
    return Mat4f(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// ---------------------------------------------------------------------------------------------
// Layout and construction

TEST(MatrixLayout, ElementsAreStoredRowByRowWithNothingElse) {
    // These sizes match the element counts exactly, which shows that a matrix holds its elements
    // and no other fields or padding.
    EXPECT_EQ(sizeof(Vec3f), 12u);
    EXPECT_EQ(sizeof(Vec4f), 16u);
    EXPECT_EQ(sizeof(Vec4i), 16u);
    EXPECT_EQ(sizeof(Matrix<float, 6, 8>), 6u * 8u * sizeof(float));

    const Mat4f m = counting4();
    EXPECT_EQ(m.at(1, 2), 6.0f);
    EXPECT_EQ(m.row(2)[0], 8.0f);
    // Consecutive rows are exactly four floats apart in memory.
    EXPECT_EQ(m.row(2) + 4, m.row(3));
    const Vec3f v[2] = {Vec3f(1, 2, 3), Vec3f(4, 5, 6)};
    // An array of Vec3f is one contiguous run of floats, so index 4 is the second vector's y
    // component.
    EXPECT_EQ(reinterpret_cast<const float*>(v)[4], 5.0f);
}

TEST(MatrixConstruction, MixedScalarArgumentsAreCastToTheElementType) {
    WarnRecorder rec;
    const Vec3f v(1, 2.5f, 3);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.5f);
    EXPECT_EQ(v[2], 3.0f);
    // Mixed double and float arguments are converted to int by truncation toward zero: 2.9 becomes
    // 2 and -1.9 becomes -1. None of this raises a warning.
    const Vec2i truncated(2.9, -1.9f);
    EXPECT_EQ(truncated[0], 2);
    EXPECT_EQ(truncated[1], -1);
    EXPECT_EQ(rec.failures(), Strings{});
}

TEST(MatrixConstruction, ValueInitialisationZeroFills) {
    // Value-initialisation with empty braces or Mat4f() must give zeros, not leftover memory.
    const Vec4f v{};
    EXPECT_EQ(v, Vec4f(0, 0, 0, 0));
    const Mat4f m = Mat4f();
    EXPECT_EQ(m, Mat4f(MatrixInit::zeros));
}

TEST(MatrixConstruction, FillModes) {
    struct Case {
        MatrixInit init;
        Mat4f expected;
    };
    const Case cases[] = {
        {MatrixInit::zeros, Mat4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {MatrixInit::ones, Mat4f(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)},
        {MatrixInit::identity, Mat4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    };
    // A fresh recorder for each mode shows that none of the valid fill modes warns.
    for (const Case& c : cases) {
        WarnRecorder rec;
        EXPECT_EQ(Mat4f(c.init), c.expected) << static_cast<int>(c.init);
        EXPECT_EQ(rec.failures(), Strings{});
    }
}

// For a non-square shape, identity still writes ones on the main diagonal, r == c, and warns once
// for each construction.
TEST(MatrixConstruction, NonSquareIdentityIsReportedAndStillFilled) {
    WarnRecorder rec;
    const Vec3f v(MatrixInit::identity);
    EXPECT_EQ(v, Vec3f(1, 0, 0));
    const Matrix<int, 2, 3> wide(MatrixInit::identity);
    EXPECT_EQ(wide, (Matrix<int, 2, 3>(1, 0, 0, 0, 1, 0)));
    EXPECT_EQ(rec.failures(), (Strings{"Cannot make non-square identity matrix",
                                       "Cannot make non-square identity matrix"}));
}

TEST(MatrixConstruction, UnknownFillValueIsAnImplementationErrorAndLeavesElements) {
    WarnRecorder rec;
    // A value outside the named fill modes is reported once. The test does not check the element
    // values.
    const Vec3f v(static_cast<MatrixInit>(4));
    (void)v;
    EXPECT_EQ(rec.failures(), Strings{"Implementation error!"});
}

TEST(MatrixConstruction, SizeConversionCopiesTheTopLeftOverlap) {
    // Converting to a smaller size keeps the top-left overlap, so rows 0 to 2 and columns 0 to 2
    // of counting4 are kept.
    const Mat3f upper = counting4();
    EXPECT_EQ(upper, Mat3f(0, 1, 2, 4, 5, 6, 8, 9, 10));
    const Vec3f dropped_w = Vec4f(1, 2, 3, 4);
    EXPECT_EQ(dropped_w, Vec3f(1, 2, 3));
    // Growing fills the part outside the source with zeros.
    const Vec4f grown = Vec3f(1, 2, 3);
    EXPECT_EQ(grown, Vec4f(1, 2, 3, 0));
    const Mat4f grown_matrix = Mat3f(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(grown_matrix, Mat4f(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Checked access: each bad index is reported with its value, and the access stays inside memory
// that belongs to no matrix (ASan would flag a stray read or write).

TEST(MatrixAccess, BadIndicesAreReportedAndNeitherReadNorWriteOutside) {
    struct Case {
        const char* name;
        // Each lambda below makes an out-of-range access. Wherever a lambda both writes and reads
        // through a bad index, each access raises its own report.
        std::function<float(Mat4f&, Vec3f&)> access;  // returns what the access read
        Strings reports;
    };
    const std::vector<Case> cases = {
        {"at row 4",
         [](Mat4f& m, Vec3f&) {
             m.at(4, 0) = 99;
             return m.at(4, 0);
         },
         {"Matrix row index 4 out of bounds!", "Matrix row index 4 out of bounds!"}},
        {"at column -1",
         [](Mat4f& m, Vec3f&) {
             m.at(0, -1) = 99;
             // The write uses a negative column and the read uses column 4, so both column checks
             // appear in the report list.
             return m.at(0, 4);
         },
         {"Matrix column index -1 out of bounds!", "Matrix column index 4 out of bounds!"}},
        {"at both",
         [](Mat4f& m, Vec3f&) { return m.at(-3, 9); },
         {"Matrix row index -3 out of bounds!", "Matrix column index 9 out of bounds!"}},
        {"at read",
         [](Mat4f& m, Vec3f&) { return m.at(100000, 0); },
         {"Matrix row index 100000 out of bounds!"}},
        {"const at",
         [](Mat4f& m, Vec3f&) { return static_cast<const Mat4f&>(m).at(0, 4); },
         {"Matrix column index 4 out of bounds!"}},
        {"index 3",
         [](Mat4f&, Vec3f& v) {
             v[3] = 99;
             return v[3];
         },
         {"Matrix access index 3 out of bounds!", "Matrix access index 3 out of bounds!"}},
        {"index -1",
         [](Mat4f&, Vec3f& v) { return v[-1]; },
         {"Matrix access index -1 out of bounds!"}},
        {"const index",
         [](Mat4f&, Vec3f& v) { return static_cast<const Vec3f&>(v)[3]; },
         {"Matrix access index 3 out of bounds!"}},
        {"row 4",
         [](Mat4f& m, Vec3f&) {
             // The pointer from a bad row() must point at memory where all four writes are
             // harmless, and the matrix must be unchanged afterwards.
             float* r = m.row(4);
             for (int c = 0; c < 4; ++c)
                 r[c] = 99;
             return m.row(-1)[3];
         },
         {"Matrix row index 4 out of bounds!", "Matrix row index -1 out of bounds!"}},
        {"const row",
         [](Mat4f& m, Vec3f&) { return static_cast<const Mat4f&>(m).row(7)[3]; },
         {"Matrix row index 7 out of bounds!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4f m = counting4();
        Vec3f v(1, 2, 3);
        WarnRecorder rec;
        // Everything is checked after the access: the exact reports, a zero read, and an unchanged
        // matrix and vector.
        const float read = c.access(m, v);
        EXPECT_EQ(rec.failures(), c.reports);
        EXPECT_EQ(read, 0.0f) << "a rejected access reads as zero, even after a rejected write";
        EXPECT_EQ(m, counting4()) << "a rejected write must not land in the matrix";
        EXPECT_EQ(v, Vec3f(1, 2, 3));
    }
}

TEST(MatrixAccess, ValidAccessReportsNothingAndWritesThrough) {
    WarnRecorder rec;
    Mat4f m = counting4();
    m.at(3, 3) = -1;
    m.row(1)[2] = -2;
    Vec4f v(MatrixInit::zeros);
    v[3] = 5;
    EXPECT_EQ(m.at(3, 3), -1.0f);
    EXPECT_EQ(m.at(1, 2), -2.0f);
    EXPECT_EQ(v, Vec4f(0, 0, 0, 5));
    EXPECT_EQ(rec.failures(), Strings{});
}

// ---------------------------------------------------------------------------------------------
// Vector operations

TEST(VectorOps, DifferenceScalingAndCross) {
    EXPECT_EQ(Vec3f(5, 7, 9) - Vec3f(1, 2, 3), Vec3f(4, 5, 6));
    EXPECT_EQ(2.0f * Vec3f(1, -2, 3.5f), Vec3f(2, -4, 7));
    EXPECT_EQ(cross(Vec3f(1, 0, 0), Vec3f(0, 1, 0)), Vec3f(0, 0, 1));
    EXPECT_EQ(cross(Vec3f(0, 1, 0), Vec3f(1, 0, 0)), Vec3f(0, 0, -1));
    EXPECT_EQ(cross(Vec3f(1, 2, 3), Vec3f(4, 5, 6)), Vec3f(-3, 6, -3));
}

// The zero vector must normalise to zero without warning, not to NaN from a division by zero.
TEST(VectorOps, LengthAndNormalized) {
    struct Case {
        Vec3f in;
        float length;
        Vec3f unit;
    };
    const Case cases[] = {
        {Vec3f(3, 0, 4), 5.0f, Vec3f(0.6f, 0, 0.8f)},
        {Vec3f(0, 0, 0), 0.0f, Vec3f(0, 0, 0)},
        {Vec3f(0, -2, 0), 2.0f, Vec3f(0, -1, 0)},
        {Vec3f(1, 1, 1), std::sqrt(3.0f), Vec3f(0.57735027f, 0.57735027f, 0.57735027f)},
    };
    for (const Case& c : cases) {
        WarnRecorder rec;
        EXPECT_FLOAT_EQ(c.in.length(), c.length);
        EXPECT_TRUE(near(c.in.normalized(), c.unit, 1e-6f)) << ::testing::PrintToString(c.in);
        EXPECT_EQ(rec.failures(), Strings{});
    }
    EXPECT_EQ(Vec3f(1, 2, 2).length_squared(), 9.0f);
    // A NaN length fails the zero test, so normalized divides by it and the NaN carries through.
    const Vec3f nan_unit = Vec3f(std::nanf(""), 0, 0).normalized();
    EXPECT_TRUE(std::isnan(nan_unit[0])) << "a NaN length is not zero and is divided through";
}

// ---------------------------------------------------------------------------------------------
// Scalar functions

TEST(Scalars, ClampTestsLowThenHigh) {
    struct Case {
        float x, low, high, expected;
        bool reported;
    };
    // The bounds 5 and 1 are swapped on purpose. x = 3 is below low, so it returns 5. x = 7 is not
    // below 5 but is above 1, so it returns 1. That shows low is tested first. Equal bounds such
    // as 2 and 2 are not reported.
    const Case cases[] = {
        {15, -10, 10, 10, false}, {-15, -10, 10, -10, false}, {3, -10, 10, 3, false},
        {10, -10, 10, 10, false}, {3, 5, 1, 5, true},         {7, 5, 1, 1, true},
        {3, 2, 2, 2, false},
    };
    for (const Case& c : cases) {
        WarnRecorder rec;
        EXPECT_EQ(clamp(c.x, c.low, c.high), c.expected)
            << c.x << " in [" << c.low << ", " << c.high << "]";
        EXPECT_EQ(rec.failures(),
                  c.reported ? Strings{"Upper bound must not be lower than the lower bound!"}
                             : Strings{});
    }
    // Both comparisons with NaN are false, so NaN passes through unchanged.
    EXPECT_TRUE(std::isnan(clamp(std::nanf(""), -1, 1)));
}

TEST(Scalars, RoundHalfUpAddsAHalfAndTruncates) {
    struct Case {
        float x;
        int expected;
    };
    // The function adds 0.5 and truncates toward zero. For example, -1.7 + 0.5 = -1.2 gives -1,
    // and -0.4 + 0.5 = 0.1 gives 0. Exact halves above zero, such as 2.5, go up to 3.
    const Case cases[] = {{2.5f, 3},  {2.49f, 2}, {-1.7f, -1}, {-1.5f, -1},
                          {-0.4f, 0}, {0.0f, 0},  {-2.6f, -2}, {1023.5f, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(round_half_up(c.x), c.expected) << c.x;
}

TEST(Scalars, AngleConversion) {
    // These are exact comparisons, so the conversion constants must round to exactly these floats.
    EXPECT_EQ(deg_to_rad(1.0f), 0.017453292f);
    EXPECT_EQ(rad_to_deg(1.0f), 57.29578f);
    EXPECT_NEAR(deg_to_rad(180.0f), 3.14159265f, 1e-6f);
    EXPECT_NEAR(rad_to_deg(deg_to_rad(37.0f)), 37.0f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// 4x4 builders

TEST(Transforms, TranslationMovesPointsAndNotDirections) {
    const Mat4f t = translation(1, 2, 3);
    // With w = 1 a point picks up the offset. With w = 0 a direction is unchanged.
    EXPECT_EQ(t * Vec4f(0, 0, 0, 1), Vec4f(1, 2, 3, 1));
    EXPECT_EQ(t * Vec4f(1, 1, 1, 0), Vec4f(1, 1, 1, 0));
    EXPECT_EQ(t.at(0, 3), 1.0f) << "the translation sits in the last column";
    EXPECT_EQ(identity4(), Mat4f(MatrixInit::identity));
}

TEST(Transforms, RotationIsCounterClockwiseAboutTheAxis) {
    struct Case {
        Vec3f axis;
        float degrees;
        Vec4f in, expected;
    };
    // These cases follow the right-hand rule. For example, 90 degrees about z takes +x to +y, and
    // -90 degrees takes +x to -y.
    const Case cases[] = {
        {Vec3f(0, 0, 1), 90, Vec4f(1, 0, 0, 1), Vec4f(0, 1, 0, 1)},
        {Vec3f(1, 0, 0), 90, Vec4f(0, 1, 0, 1), Vec4f(0, 0, 1, 1)},
        {Vec3f(0, 1, 0), 90, Vec4f(0, 0, 1, 1), Vec4f(1, 0, 0, 1)},
        {Vec3f(0, 0, 1), -90, Vec4f(1, 0, 0, 0), Vec4f(0, -1, 0, 0)},
        {Vec3f(0, 0, 1), 180, Vec4f(2, 3, 4, 1), Vec4f(-2, -3, 4, 1)},
        // A third of a turn about the diagonal cycles the axes.
        {Vec3f(0.57735027f, 0.57735027f, 0.57735027f), 120, Vec4f(1, 0, 0, 1), Vec4f(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.axis) + " by " + std::to_string(c.degrees));
        // The degrees and radians entry points must agree for every case.
        EXPECT_TRUE(near(rotation_degrees(c.axis, c.degrees) * c.in, c.expected, 1e-6f));
        EXPECT_TRUE(
            near(rotation_radians(c.axis, deg_to_rad(c.degrees)) * c.in, c.expected, 1e-6f));
    }
}

TEST(Transforms, RotationIsOrthonormalAndScalesWithANonUnitAxis) {
    const Mat4f r = rotation_degrees(Vec3f(2, -3, 6).normalized(), 37);
    // For a rotation, the matrix times its transpose is the identity.
    EXPECT_TRUE(near(r * r.transposed(), identity4(), 1e-6f));
    EXPECT_TRUE(near(r * Vec4f(2, -3, 6, 0), Vec4f(2, -3, 6, 0), 1e-5f)) << "axis is fixed";
    // With angle 0 the matrix is t*0 + identity; at 180 degrees t = 2 and a doubled axis gives
    // the element 2*x*x - 1 = 7 on the diagonal.
    EXPECT_EQ(rotation_degrees(Vec3f(2, 0, 0), 0), identity4());
    EXPECT_NEAR(rotation_degrees(Vec3f(2, 0, 0), 180).at(0, 0), 7.0f, 1e-6f);
}

TEST(Transforms, LookAt) {
    // With the eye on +z looking at the origin and y up, no rotation is needed, so the result is
    // only a shift of -1 in z.
    EXPECT_EQ(look_at(Vec3f(0, 0, 1), Vec3f(0, 0, 0), Vec3f(0, 1, 0)), translation(0, 0, -1));

    // An oblique camera: the eye goes to the origin, the center onto -z at its distance, and
    // the up vector stays in the upper half of the view.
    const Vec3f eye(4, 5, -3), center(1, -1, 2), up(0, 1, 0);
    const Mat4f v = look_at(eye, center, up);
    EXPECT_TRUE(near(v * Vec4f(4, 5, -3, 1), Vec4f(0, 0, 0, 1), 1e-5f));
    const float distance = (center - eye).length();
    EXPECT_TRUE(near(v * Vec4f(1, -1, 2, 1), Vec4f(0, 0, -distance, 1), 1e-5f));
    EXPECT_GT((v * Vec4f(0, 1, 0, 0))[1], 0.0f);
    // Converting to Mat3f keeps the upper-left 3x3 block, which is the rotation part of the view
    // matrix.
    const Mat3f rot = v;
    EXPECT_TRUE(near(rot * rot.transposed(), Mat3f(MatrixInit::identity), 1e-6f));
}

TEST(Transforms, Projections) {
    // An orthographic box from -1 to 1 changes nothing except z, which is flipped so that looking
    // down -z maps to increasing depth.
    EXPECT_EQ(make_projection(true, -1, 1, -1, 1, -1, 1),
              Mat4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));
    // With n = 1 and f = 3, row 2 holds -(f + n) / (f - n) = -2 and -2fn / (f - n) = -3. Row 3
    // copies -z into w, which gives the perspective divide.
    const Mat4f p = make_projection(false, -1, 1, -1, 1, 1, 3);
    EXPECT_EQ(Vec4f(p.row(2)[0], p.row(2)[1], p.row(2)[2], p.row(2)[3]), Vec4f(0, 0, -2, -3));
    EXPECT_EQ(Vec4f(p.row(3)[0], p.row(3)[1], p.row(3)[2], p.row(3)[3]), Vec4f(0, 0, -1, 0));

    // Corners of an off-centre box and frustum land on the corners of the clip cube.
    struct Case {
        bool orthographic;
        Vec4f point;  // in eye space
        Vec3f ndc;
    };
    // The box is off-centre on purpose, with l != -r and b != -t, so errors in the centring terms
    // show up.
    const float l = -2, r = 6, b = -1, t = 3, n = 0.5f, f = 20;
    const Case cases[] = {
        {true, Vec4f(l, b, -n, 1), Vec3f(-1, -1, -1)},
        {true, Vec4f(r, t, -f, 1), Vec3f(1, 1, 1)},
        {false, Vec4f(l, b, -n, 1), Vec3f(-1, -1, -1)},
        {false, Vec4f(r, t, -n, 1), Vec3f(1, 1, -1)},
        {false, Vec4f(r * f / n, b * f / n, -f, 1), Vec3f(1, -1, 1)},
    };
    for (const Case& c : cases) {
        const Vec4f clip = make_projection(c.orthographic, l, r, b, t, n, f) * c.point;
        const Vec3f ndc(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
        EXPECT_TRUE(near(ndc, c.ndc, 1e-5f))
            << c.orthographic << " " << ::testing::PrintToString(c.point);
    }
    // When l == r the width is zero, and the division by it gives a non-finite element.
    EXPECT_FALSE(std::isfinite(make_projection(true, 1, 1, -1, 1, -1, 1).at(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Products, transposition, blocks

TEST(MatrixProduct, SumsOverTheInnerIndexInIncreasingOrder) {
    // 1e8 + 1 rounds back to 1e8 in single precision, so only the left-to-right order gives 1:
    // ((1e8 + 1) - 1e8) + 1. Pairwise or reversed sums give 0 or 2.
    const Matrix<float, 1, 4> a(1e8f, 1, -1e8f, 1);
    const Vec4f ones(1, 1, 1, 1);
    EXPECT_EQ((a * ones)[0], 1.0f);
    const Mat4f m(1e8f, 1, -1e8f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((m * ones)[0], 1.0f);
    // The same summation order must hold for a full matrix product.
    EXPECT_EQ((m * Mat4f(MatrixInit::ones)).at(0, 3), 1.0f);
}

TEST(MatrixProduct, ComposesTransformsRightToLeftAndHandlesRectangularShapes) {
    // A product applies its right factor first. The origin is moved to (1, 0, 0), then turned 90
    // degrees about z, ending at (0, 1, 0).
    const Mat4f moved_then_turned = rotation_degrees(Vec3f(0, 0, 1), 90) * translation(1, 0, 0);
    EXPECT_TRUE(near(moved_then_turned * Vec4f(0, 0, 0, 1), Vec4f(0, 1, 0, 1), 1e-6f));

    const Matrix<int, 2, 3> a(1, 2, 3, 4, 5, 6);
    const Matrix<int, 3, 2> b(7, 8, 9, 10, 11, 12);
    // The product of a 2x3 and a 3x2 matrix is 2x2. For example, the top-left element is 1*7 + 2*9
    // + 3*11 = 58.
    EXPECT_EQ(a * b, (Matrix<int, 2, 2>(58, 64, 139, 154)));
    EXPECT_EQ(b * a, (Matrix<int, 3, 3>(39, 54, 69, 49, 68, 87, 59, 82, 105)));
}

TEST(MatrixTranspose, SwapsRowsAndColumns) {
    // A non-square 6x8 shape catches any mix-up between the row stride and the column stride.
    Matrix<float, 6, 8> m;
    for (int i = 0; i < 48; ++i)
        m.data()[i] = static_cast<float>(i);
    const Matrix<float, 8, 6> t = m.transposed();
    EXPECT_EQ(t.at(7, 5), m.at(5, 7));
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(t.at(c, r), m.at(r, c)) << r << ", " << c;
    }
    EXPECT_EQ(t.transposed(), m);
}

TEST(MatrixBlock, CopiesTheNamedColumnsAndRows) {
    Matrix<float, 4, 8> wide;
    for (int i = 0; i < 32; ++i)
        wide.data()[i] = static_cast<float>(i);
    WarnRecorder rec;
    // The block constructor takes the source, then column begin and end, then row begin and end,
    // with exclusive ends. Columns 4 to 8 of rows 0 to 4 start with elements 4, 5, 6 and 7.
    EXPECT_EQ(Mat4f(wide, 4, 8, 0, 4),
              Mat4f(4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31));
    EXPECT_EQ(Mat4f(wide, 0, 4, 0, 4),
              Mat4f(0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27));
    // Columns 5 to 7 of rows 1 and 2 in the 8-wide source are 13, 14, 15 and 21, 22, 23.
    EXPECT_EQ((Matrix<float, 2, 3>(wide, 5, 8, 1, 3)),
              (Matrix<float, 2, 3>(13, 14, 15, 21, 22, 23)));
    EXPECT_EQ(rec.failures(), Strings{});
}

TEST(MatrixBlock, BadRangesAreReportedAndStayInsideBothMatrices) {
    Matrix<float, 4, 8> wide;
    for (int i = 0; i < 32; ++i)
        wide.data()[i] = static_cast<float>(i + 1);
    struct Case {
        int column_begin, column_end, row_begin, row_end;
        Strings reports;
        Mat4f expected;  // source elements where inside the source, zero elsewhere
    };
    const std::string neg = "Indices must be nonnegative in matrix copy";
    const std::string dim = "Dimension mismatch in matrix copy";
    // Every read outside the source is reported by its checked access, row before column,
    // one report per element in row-major order.
    const std::string row4 = "Matrix row index 4 out of bounds!";
    const std::string row5 = "Matrix row index 5 out of bounds!";
    const std::string row_1 = "Matrix row index -1 out of bounds!";
    const std::string col8 = "Matrix column index 8 out of bounds!";
    const std::string col9 = "Matrix column index 9 out of bounds!";
    const std::string col_2 = "Matrix column index -2 out of bounds!";
    const std::string col_1 = "Matrix column index -1 out of bounds!";
    // In the first case the width is 3 against 4, so it is reported, yet all four columns from 4
    // onward are copied. In the third case rows 2 to 5 are read, so rows 4 and 5 are out of
    // bounds. In the last case a negative start and both size mismatches are each reported once
    // before the 4x4 reads.
    const Case cases[] = {
        {4, 7, 0, 4, {dim}, Mat4f(5, 6, 7, 8, 13, 14, 15, 16, 21, 22, 23, 24, 29, 30, 31, 32)},
        {6,
         10,
         0,
         4,
         {col8, col9, col8, col9, col8, col9, col8, col9},
         Mat4f(7, 8, 0, 0, 15, 16, 0, 0, 23, 24, 0, 0, 31, 32, 0, 0)},
        {0,
         4,
         2,
         4,
         {dim, row4, row4, row4, row4, row5, row5, row5, row5},
         Mat4f(17, 18, 19, 20, 25, 26, 27, 28, 0, 0, 0, 0, 0, 0, 0, 0)},
        {-2,
         2,
         -1,
         3,
         {neg, row_1, col_2, row_1, col_1, row_1, row_1, col_2, col_1, col_2, col_1, col_2, col_1},
         Mat4f(0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 9, 10, 0, 0, 17, 18)},
        {-2,
         5,
         0,
         9,
         {neg, dim, dim, col_2, col_1, col_2, col_1, col_2, col_1, col_2, col_1},
         Mat4f(0, 0, 1, 2, 0, 0, 9, 10, 0, 0, 17, 18, 0, 0, 25, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::PrintToString(Vec4i(c.column_begin, c.column_end, c.row_begin, c.row_end)));
        WarnRecorder rec;
        // A range that does not match the destination size, or that reaches outside the source, is
        // still read element by element through checked access. Out-of-source elements become
        // zero.
        EXPECT_EQ(Mat4f(wide, c.column_begin, c.column_end, c.row_begin, c.row_end), c.expected);
        EXPECT_EQ(rec.failures(), c.reports);
    }
}

TEST(MatrixBlock, RangesAtTheEndsOfIntAreReportedWithoutOverflow) {
    Matrix<float, 4, 8> wide;
    for (int i = 0; i < 32; ++i)
        wide.data()[i] = static_cast<float>(i + 1);
    // Extreme ends make widths such as hi - lo and indices past hi overflow in naive int
    // arithmetic. The test expects only the listed reports.
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    const std::string neg = "Indices must be nonnegative in matrix copy";
    const std::string dim = "Dimension mismatch in matrix copy";
    struct Case {
        Vec4i range;            // column begin, column end, row begin, row end
        Strings first_reports;  // the range checks, before the reads outside the source
    };
    // Widths such as hi - lo, and element indices such as hi + 1, do not fit in an int.
    const Case cases[] = {
        {Vec4i(lo, hi, hi, lo), {neg, dim, dim}},
        {Vec4i(hi - 1, hi, 0, 4), {dim}},
        {Vec4i(0, 4, hi, lo), {neg, dim}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.range));
        WarnRecorder rec;
        // Every element in these ranges lies outside the source, so the whole result must be zero.
        EXPECT_EQ(Mat4f(wide, c.range[0], c.range[1], c.range[2], c.range[3]),
                  Mat4f(MatrixInit::zeros));
        const Strings failures = rec.failures();
        // Only the first reports are compared, because one read report per element follows them.
        ASSERT_GE(failures.size(), c.first_reports.size());
        EXPECT_EQ(Strings(failures.begin(), failures.begin() + c.first_reports.size()),
                  c.first_reports);
    }
}

TEST(MatrixBlock, AugmentPlacesBSideBySideWithA) {
    const Matrix<int, 2, 5> ab =
        augment(Matrix<int, 2, 2>(1, 2, 3, 4), Matrix<int, 2, 3>(5, 6, 7, 8, 9, 10));
    // Each output row is a's row followed by b's row. The first row is 1, 2, then 5, 6, 7.
    EXPECT_EQ(ab, (Matrix<int, 2, 5>(1, 2, 5, 6, 7, 3, 4, 8, 9, 10)));
}

// ---------------------------------------------------------------------------------------------
// Row operations and elimination

TEST(RowOperations, ApplyToWholeRows) {
    Matrix<float, 3, 2> m(1, 2, 3, 4, 5, 6);
    m.swap_rows(0, 2);
    EXPECT_EQ(m, (Matrix<float, 3, 2>(5, 6, 3, 4, 1, 2)));
    m.scale_row(1, -2);
    EXPECT_EQ(m, (Matrix<float, 3, 2>(5, 6, -6, -8, 1, 2)));
    // The arguments are factor, source row and destination row, so row 0 gains 3 times row 2: 5 +
    // 3 = 8 and 6 + 6 = 12.
    m.scale_add_row(3, 2, 0);
    EXPECT_EQ(m, (Matrix<float, 3, 2>(8, 12, -6, -8, 1, 2)));
    // Swapping a row with itself leaves the matrix unchanged.
    m.swap_rows(1, 1);
    EXPECT_EQ(m, (Matrix<float, 3, 2>(8, 12, -6, -8, 1, 2)));
}

TEST(RowOperations, BadRowsAreReportedInOrderAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Matrix<float, 3, 2>&)> op;
        Strings reports;
    };
    const std::vector<Case> cases = {
        {"swap second",
         [](Matrix<float, 3, 2>& m) { m.swap_rows(0, 3); },
         {"Matrix row index 3 out of bounds in swap!"}},
        {"swap both",
         [](Matrix<float, 3, 2>& m) { m.swap_rows(-1, 7); },
         {"Matrix row index -1 out of bounds in swap!",
          "Matrix row index 7 out of bounds in swap!"}},
        {"scale",
         [](Matrix<float, 3, 2>& m) { m.scale_row(3, 0); },
         {"Matrix row index 3 out of bounds in scale!"}},
        {"scale-add source",
         [](Matrix<float, 3, 2>& m) { m.scale_add_row(1, -1, 0); },
         {"Matrix source row index -1 out of bounds in scale-add!"}},
        {"scale-add destination",
         [](Matrix<float, 3, 2>& m) { m.scale_add_row(1, 0, 3); },
         {"Matrix destination row index 3 out of bounds in scale-add!"}},
        {"scale-add both",
         [](Matrix<float, 3, 2>& m) { m.scale_add_row(1, 9, -2); },
         {"Matrix source row index 9 out of bounds in scale-add!",
          "Matrix destination row index -2 out of bounds in scale-add!"}},
    };
    // Whenever any index is bad, the operation reports every bad index in argument order and then
    // does nothing, even when the other index is valid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix<float, 3, 2> m(1, 2, 3, 4, 5, 6);
        WarnRecorder rec;
        c.op(m);
        EXPECT_EQ(rec.failures(), c.reports);
        EXPECT_EQ(m, (Matrix<float, 3, 2>(1, 2, 3, 4, 5, 6)));
    }
}

TEST(Elimination, PartialPivotingTakesTheTopmostLargestMagnitude) {
    // Column 0 holds 0, 3, -3 and 1. Rows 1 and 2 tie at magnitude 3, and the topmost, row 1, must
    // become the pivot.
    const Mat4f a(0, 1, 2, 3,   //
                  3, 0, 1, 2,   //
                  -3, 2, 0, 1,  //
                  1, 1, 1, 0);
    const Matrix<float, 4, 8> start = augment(a, identity4());
    Matrix<float, 4, 8> m = start;
    m.row_echelon();
    // Row 1 of [A | I] became the pivot row untouched.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(m.at(0, c), start.at(1, c)) << "column " << c;
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(m.at(r, 0), 0.0f) << "row " << r;
        // Elements below a pivot must be set to exactly +0, not left as -0 or a tiny leftover from
        // subtraction.
        EXPECT_FALSE(std::signbit(m.at(r, 0))) << "a cleared element is exactly +0";
    }
    for (int r = 2; r < 4; ++r)
        EXPECT_EQ(m.at(r, 1), 0.0f);
    EXPECT_EQ(m.at(3, 2), 0.0f);
}

TEST(Elimination, ReducedFormOfARankDeficientMatrix) {
    // Worked by hand: pivots in columns 0 and 1, the third row vanishes.
    Matrix<float, 3, 3> m(1, 2, 3, 2, 4, 6, 1, 1, 1);
    m.reduced_row_echelon();
    EXPECT_TRUE(near(m, Matrix<float, 3, 3>(1, 0, -1, 0, 1, 2, 0, 0, 0), 1e-6f));

    // A zero column is skipped and the pivots move right.
    Matrix<float, 2, 3> z(0, 2, 4, 0, 1, 3);
    // Column 0 has no nonzero entry, so the pivots land in columns 1 and 2, and the column above
    // each pivot is cleared.
    z.reduced_row_echelon();
    EXPECT_TRUE(near(z, Matrix<float, 2, 3>(0, 1, 0, 0, 0, 1), 1e-6f));
}

TEST(Inverse, WorkedCasesIncludingSingularOnes) {
    struct Case {
        const char* name;
        Mat4f in, expected;
    };
    // The zero and singular cases pin down what inverse returns when elimination finds no full set
    // of pivots. Neither case raises a report.
    const Case cases[] = {
        {"diagonal", Mat4f(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 16),
         Mat4f(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 0.0625f)},
        {"translation", translation(3, 4, 5), translation(-3, -4, -5)},
        {"axis swap", Mat4f(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         Mat4f(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"zero", Mat4f(MatrixInit::zeros), identity4()},
        {"singular", Mat4f(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         Mat4f(0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, -0.5f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarnRecorder rec;
        EXPECT_TRUE(near(c.in.inverse(), c.expected, 1e-6f));
        EXPECT_EQ(rec.failures(), Strings{});
    }
}

TEST(Inverse, UndoesRandomTransforms) {
    // The fixed seed makes the sequence repeatable. Each scale factor, 1 + u * 0.5, 2 and 0.5, is
    // nonzero, so every composed matrix is invertible.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < 20; ++k) {
        // The transforms are composed from translation, rotation and scale, and the inverse must
        // undo them on both sides.
        const Mat4f m = translation(5 * u(gen), 5 * u(gen), 5 * u(gen)) *
                        rotation_degrees(Vec3f(u(gen), u(gen), u(gen)).normalized(), 180 * u(gen)) *
                        Mat4f(1 + u(gen) * 0.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1);
        EXPECT_TRUE(near(m * m.inverse(), identity4(), 1e-5f)) << k;
        EXPECT_TRUE(near(m.inverse() * m, identity4(), 1e-5f)) << k;
    }
}

// ---------------------------------------------------------------------------------------------
// Vec4f scaling and export

TEST(Vec4Scaling, MultiplyAndDivideInPlace) {
    struct Case {
        float divisor;
        Vec4f expected;
        bool reported;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A zero divisor is reported, yet the division still happens, so each element becomes
    // infinity.
    const Case cases[] = {
        {2, Vec4f(1, 2, 3, 4), false},
        {-0.5f, Vec4f(-4, -8, -12, -16), false},
        {0, Vec4f(inf, inf, inf, inf), true},
    };
    for (const Case& c : cases) {
        WarnRecorder rec;
        Vec4f v(2, 4, 6, 8);
        v /= c.divisor;
        EXPECT_EQ(v, c.expected) << c.divisor;
        EXPECT_EQ(rec.failures(), c.reported ? Strings{"Divisor must be nonzero!"} : Strings{});
    }
    WarnRecorder rec;
    Vec4f v(2, 4, 6, 8);
    // A NaN divisor is not equal to zero, so it is divided through without a report.
    v /= std::nanf("");
    EXPECT_TRUE(std::isnan(v[0]));
    EXPECT_EQ(rec.failures(), Strings{}) << "a NaN divisor is not zero";
    v = Vec4f(1, -2, 3, 0.5f);
    v *= 4;
    EXPECT_EQ(v, Vec4f(4, -8, 12, 2));
}

// gl_order transposes a square block from row-major to column-major. It accepts 4, 9 or 16
// elements and writes into one buffer that is reused by every call, so each result is overwritten
// by the next call.
TEST(GlOrder, WritesTheTransposeIntoTheSharedBuffer) {
    struct Case {
        std::vector<float> in;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 2, 1, 3}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 3, 6, 1, 4, 7, 2, 5, 8}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}},
    };
    const float* previous = nullptr;
    for (const Case& c : cases) {
        WarnRecorder rec;
        const float* out = gl_order(c.in.data(), static_cast<int>(c.in.size()));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::vector<float>(out, out + c.in.size()), c.expected);
        EXPECT_EQ(rec.failures(), Strings{});
        if (previous != nullptr) {
            EXPECT_EQ(out, previous) << "one buffer serves every call";
        }
        previous = out;
    }
    const Mat4f m = translation(7, 8, 9);
    // In column-major order the last column of a 4x4 matrix starts at index 12, so a translation's
    // x, y and z land at 12, 13 and 14.
    const float* out = gl_order(m.row(0), 16);
    EXPECT_EQ(out[12], 7.0f) << "the translation leads the last column";
    EXPECT_EQ(out[13], 8.0f);
    EXPECT_EQ(out[14], 9.0f);
}

TEST(GlOrder, OtherCountsAreAnImplementationError) {
    const float block[16] = {};
    // Element counts other than 4, 9 and 16 return nullptr and raise one report.
    for (int count : {0, 1, 5, 8, 15, 25}) {
        WarnRecorder rec;
        EXPECT_EQ(gl_order(block, count), nullptr) << count;
        EXPECT_EQ(rec.failures(), Strings{"Implementation error!"});
    }
}

}  // namespace
