// The six numeric utilities as the module's callers reach them: found by name in the built
// module (the .so, or the .dll under Wine) and called with the C calling convention, against
// results worked out by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "harness/stand_in_host.h"
#include "tests/support/bits.h"
#include "tests/support/rounding_cases.h"

namespace {

using test_support::BitsOf;
using test_support::HexOf;

using Matrix = std::array<double, 9>;

// The exports' signatures, cdecl as the module declares them (x86-64 has one convention only).
#if defined(__i386__)
#define VORLANE_CDECL __attribute__((cdecl))
#else
#define VORLANE_CDECL
#endif
typedef int32_t(VORLANE_CDECL* RoundFn)(double x);
typedef int32_t(VORLANE_CDECL* IdentityFn)(double* m);
typedef int32_t(VORLANE_CDECL* TranslateFn)(double* m, double tx, double ty);
typedef int32_t(VORLANE_CDECL* ScaleFn)(double* m, double sx, double sy, double cx, double cy);
typedef int32_t(VORLANE_CDECL* RotateFn)(double* m, double angle, double cx, double cy);
typedef int32_t(VORLANE_CDECL* ConcatFn)(const double* a, double* b);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// An affine matrix that is not symmetric, so that b x a and a x b differ.
const Matrix kAffine = {2, 1, 0, -1, 3, 0, 4, 5, 1};
// Not affine: its third column takes part in every product.
const Matrix kFull = {2, 1, 0.5, -1, 3, 0.25, 4, 5, 1};
// Uneven, with -0.0 where any product turns it into +0.0: an untouched matrix keeps its bits.
const Matrix kUneven = {3, -0.0, 0.25, -0.0, 0.5, 0, 7, -11, 1};

std::string Text(const Matrix& m) {
  std::ostringstream text;
  for (double x : m) {
    text << "\n  " << HexOf(x);
  }
  return text.str();
}

// Every element with the same bits: signs of zero count.
testing::AssertionResult SameBits(const Matrix& actual, const Matrix& expected) {
  for (size_t k = 0; k < actual.size(); ++k) {
    if (BitsOf(actual[k]) != BitsOf(expected[k])) {
      return testing::AssertionFailure() << "element " << k << " differs; actual:" << Text(actual)
                                         << "\nexpected:" << Text(expected);
    }
  }
  return testing::AssertionSuccess();
}

// A C runtime may reduce a sine's or cosine's argument with a pi of 66 bits, as the x87
// instructions do (the Windows runtime under Wine does): near a zero of the function, where
// the result is the tiny remainder of the reduction, it is then off by up to |r| x 2^-66
// absolute, many ulps of the remainder itself (cos of 90 degrees comes out as
// 6.1230317691118863e-17 rather than 6.123233995736766e-17). Carried through the matrices
// below, whose elements stay under 16, that is less than 2^-60.
constexpr double kArgumentReduction = 0x1p-60;

// Every element within one ulp of the expected value, plus kArgumentReduction: the
// expectations come from the correctly rounded sine and cosine, and each platform's C
// library may be one ulp off them. The allowance matters only for elements far below 1; one
// ulp of 0 is the smallest subnormal, so an element worked out as 0 must come out as 0 or
// within 2^-60 of it.
testing::AssertionResult WithinOneUlp(const Matrix& actual, const Matrix& expected) {
  for (size_t k = 0; k < actual.size(); ++k) {
    const double magnitude = std::fabs(expected[k]);
    const double ulp = std::nextafter(magnitude, kInf) - magnitude;
    if (!(std::fabs(actual[k] - expected[k]) <= ulp + kArgumentReduction)) {
      return testing::AssertionFailure()
             << "element " << k << " is more than one ulp off; actual:" << Text(actual)
             << "\nexpected:" << Text(expected);
    }
  }
  return testing::AssertionSuccess();
}

class Exports : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(round_, nullptr);
    ASSERT_NE(identity_, nullptr);
    ASSERT_NE(translate_, nullptr);
    ASSERT_NE(scale_, nullptr);
    ASSERT_NE(rotate_, nullptr);
    ASSERT_NE(concat_, nullptr);
  }

  template <typename Function>
  Function Find(const char* name) const {
    return reinterpret_cast<Function>(module_.symbol(name));
  }

  harness::Module module_;
  const RoundFn round_ = Find<RoundFn>("M_RoundDouble");
  const IdentityFn identity_ = Find<IdentityFn>("M_SetIdentityMatrix");
  const TranslateFn translate_ = Find<TranslateFn>("M_TranslateMatrix");
  const ScaleFn scale_ = Find<ScaleFn>("M_ScaleMatrix");
  const RotateFn rotate_ = Find<RotateFn>("M_RotateMatrix");
  const ConcatFn concat_ = Find<ConcatFn>("M_ConcatMatrix");
};

TEST_F(Exports, RoundingGoesHalvesUpAndSaturatesAtTheLimits) {
  for (const test_support::RoundingCase& c : test_support::RoundingCases()) {
    SCOPED_TRACE(testing::Message() << "x = " << HexOf(c.x));
    EXPECT_EQ(round_(c.x), c.expected);
  }
}

TEST_F(Exports, IdentityOverwritesEveryElement) {
  for (const Matrix& start : {kUneven, Matrix{kNaN, -0.0, kInf, 5, -kInf, -0.0, kNaN, 1, 0}}) {
    Matrix m = start;
    EXPECT_EQ(identity_(m.data()), 0);
    EXPECT_TRUE(SameBits(m, kIdentity));
  }
}

// The five matrix functions on a matrix of the caller's. Expected products are worked out
// element by element from b[3r] * a[c] + b[3r + 1] * a[3 + c] + b[3r + 2] * a[6 + c], summed
// left to right in doubles; all but the rotations are checked bit for bit.
enum class Op { Translate, Scale, Rotate, ConcatWith, ConcatSelf };

struct MatrixCase {
  const char* name;
  Matrix start;
  Op op;
  std::array<double, 4> args;  // tx, ty; sx, sy, cx, cy; angle, cx, cy
  Matrix with;                 // ConcatWith's a
  Matrix expected;
};

// Rotation by a about (cx, cy) builds R = (c, s, 0, -s, c, 0, (1 - c) cx + s cy,
// (1 - c) cy - s cx, 1), with c and s the cosine and sine of fmod(angle, 360) times the double
// nearest pi / 180; the expectations take them correctly rounded. Of note:
// cos(r) for 90 degrees is 6.123233995736766e-17, not 0, while sin(r) rounds to exactly 1;
// sin(r) for 30 degrees is 0.49999999999999994; for 180 degrees c is exactly -1 and s is
// 1.2246467991473532e-16; for 270 degrees c is -1.8369701987210297e-16 and s exactly -1.
const MatrixCase kMatrixCases[] = {
    // Translation.
    {"translate identity", kIdentity, Op::Translate, {5, 0}, {}, {1, 0, 0, 0, 1, 0, 5, 0, 1}},
    {"translate full", kFull, Op::Translate, {6, -8}, {}, {5, -3, 0.5, 0.5, 1, 0.25, 10, -3, 1}},
    {"translate by zero still multiplies",
     kUneven,
     Op::Translate,
     {0, 0},
     {},
     {3, 0, 0.25, 0, 0.5, 0, 7, -11, 1}},
    // Scale about a point, a factor of 1 on one axis only included.
    {"scale identity", kIdentity, Op::Scale, {2, 3, 10, 20}, {}, {2, 0, 0, 0, 3, 0, -10, -40, 1}},
    {"scale y only", kIdentity, Op::Scale, {1, 3, 10, 20}, {}, {1, 0, 0, 0, 3, 0, 0, -40, 1}},
    {"scale x only", kIdentity, Op::Scale, {2, 1, 10, 20}, {}, {2, 0, 0, 0, 1, 0, -10, 0, 1}},
    {"scale uneven, y only",
     kUneven,
     Op::Scale,
     {1, 3, 10, 20},
     {},
     {3, -10, 0.25, 0, 1.5, 0, 7, -73, 1}},
    {"scale uneven, x only",
     kUneven,
     Op::Scale,
     {3, 1, 10, 20},
     {},
     {4, 0, 0.25, 0, 0.5, 0, 1, -11, 1}},
    // One ulp from 1 is not 1: 0.5 (1 + 2^-52) is exact, -11 (1 + 2^-52) rounds to -11 - 2^-49.
    {"scale uneven, y by 1 + 2^-52",
     kUneven,
     Op::Scale,
     {1, 1.0000000000000002, 0, 0},
     {},
     {3, 0, 0.25, 0, 0.5000000000000001, 0, 7, -11.000000000000002, 1}},
    // 3 (1 - 2^-53) rounds to 3 - 2^-51, 7 (1 - 2^-53) to 7 - 2^-50.
    {"scale uneven, x by 1 - 2^-53",
     kUneven,
     Op::Scale,
     {0.99999999999999989, 1, 0, 0},
     {},
     {2.9999999999999996, 0, 0.25, 0, 0.5, 0, 6.999999999999999, -11, 1}},
    {"scale full",
     kFull,
     Op::Scale,
     {2, 3, 10, 20},
     {},
     {-1, -17, 0.5, -4.5, -1, 0.25, -2, -25, 1}},
    {"scale mirrored", kIdentity, Op::Scale, {-1, 2, 4, 6}, {}, {-1, 0, 0, 0, 2, 0, 8, -6, 1}},
    {"translate then scale",
     {1, 0, 0, 0, 1, 0, 5, 0, 1},
     Op::Scale,
     {2, 2, 0, 0},
     {},
     {2, 0, 0, 0, 2, 0, 10, 0, 1}},
    // Rotation, checked within one ulp.
    {"rotate 90",
     kIdentity,
     Op::Rotate,
     {90, 0, 0},
     {},
     {6.123233995736766e-17, 1, 0, -1, 6.123233995736766e-17, 0, 0, 0, 1}},
    {"rotate -90",
     kIdentity,
     Op::Rotate,
     {-90, 0, 0},
     {},
     {6.123233995736766e-17, -1, 0, 1, 6.123233995736766e-17, 0, 0, 0, 1}},
    {"rotate 450, as 90",
     kIdentity,
     Op::Rotate,
     {450, 0, 0},
     {},
     {6.123233995736766e-17, 1, 0, -1, 6.123233995736766e-17, 0, 0, 0, 1}},
    {"rotate -450, as -90",
     kIdentity,
     Op::Rotate,
     {-450, 0, 0},
     {},
     {6.123233995736766e-17, -1, 0, 1, 6.123233995736766e-17, 0, 0, 0, 1}},
    {"rotate 30 about a point",
     kAffine,
     Op::Rotate,
     {30, 10, 20},
     {},
     {1.2320508075688774, 1.8660254037844386, 0, -2.3660254037844384, 2.098076211353316, 0,
      12.303847577293366, 4.00961894323342, 1}},
    {"rotate -30 about a point",
     kAffine,
     Op::Rotate,
     {-30, 10, 20},
     {},
     {2.232050807568877, -0.13397459621556118, 0, 0.6339745962155611, 3.098076211353316, 0,
      -2.696152422706631, 10.00961894323342, 1}},
    {"rotate 720.5, as 0.5",
     kFull,
     Op::Rotate,
     {720.5, 3, -4},
     {},
     {1.973801355036964, 1.004249036941701, 0.5, -1.0348395073557954, 2.984576255134531, 0.25,
      3.921423103578806, 5.008383843075915, 1}},
    {"rotate 1e6 + 90, as 10",
     kIdentity,
     Op::Rotate,
     {1e6 + 90, 10, 20},
     {},
     {0.984807753012208, 0.17364817766693033, 0, -0.17364817766693033, 0.984807753012208, 0,
      3.6248860232165265, -1.4326368369134637, 1}},
    {"rotate -1e6 - 90, as -10",
     kAffine,
     Op::Rotate,
     {-1e6 - 90, 10, 20},
     {},
     {2.1432636836913463, 0.6375113976783473, 0, -0.463863220011417, 3.1280714367035545, 0,
      1.4864308169227973, 6.269772770818461, 1}},
    {"rotate 1e22, as 280",
     kFull,
     Op::Rotate,
     {1e22, -2, 6},
     {},
     {-2.448670973023626, -0.3017196143704841, 0.5, 0.8903875406848472, 2.2528761430064987, 0.25,
      -1.9429186870106285, -0.08249469574017843, 1}},
    {"rotate 180",
     kUneven,
     Op::Rotate,
     {180, 3, -4},
     {},
     {-1.5000000000000002, -1.9999999999999996, 0.25, -6.123233995736766e-17, -0.5, 0,
      -0.9999999999999991, 3, 1}},
    {"rotate -180",
     kIdentity,
     Op::Rotate,
     {-180, 3, -4},
     {},
     {-1, -1.2246467991473532e-16, 0, 1.2246467991473532e-16, -1, 0, 6.000000000000001, -8, 1}},
    {"rotate 270",
     kIdentity,
     Op::Rotate,
     {270, 5, 7},
     {},
     {-1.8369701987210297e-16, -1, 0, 1, -1.8369701987210297e-16, 0, -1.9999999999999991,
      12.000000000000002, 1}},
    // Products: b becomes b x a.
    {"concat: full, followed by affine",
     kFull,
     Op::ConcatWith,
     {},
     kAffine,
     {5, 7.5, 0.5, -4, 9.25, 0.25, 7, 24, 1}},
    {"concat: affine, followed by full",
     kAffine,
     Op::ConcatWith,
     {},
     kFull,
     {3, 5, 1.25, -5, 8, 0.25, 7, 24, 4.25}},
    {"concat: a translation, followed by a quarter turn",
     {1, 0, 0, 0, 1, 0, 5, 0, 1},
     Op::ConcatWith,
     {},
     {0, 1, 0, -1, 0, 0, 0, 0, 1},
     {0, 1, 0, -1, 0, 0, 0, 5, 1}},
    {"concat full with itself",
     kFull,
     Op::ConcatSelf,
     {},
     {},
     {5, 7.5, 1.75, -4, 9.25, 0.5, 7, 24, 4.25}},
    {"concat with itself",
     {1, 2, -1, 0, 3, 2, 4, -2, 5},
     Op::ConcatSelf,
     {},
     {},
     {-3, 10, -2, 8, 5, 16, 24, -8, 17}},
};

TEST_F(Exports, MatrixFunctionsGiveTheHandWorkedProducts) {
  for (const MatrixCase& c : kMatrixCases) {
    SCOPED_TRACE(c.name);
    Matrix m = c.start;
    const std::array<double, 4>& a = c.args;
    int32_t result = -1;
    switch (c.op) {
      case Op::Translate:
        result = translate_(m.data(), a[0], a[1]);
        break;
      case Op::Scale:
        result = scale_(m.data(), a[0], a[1], a[2], a[3]);
        break;
      case Op::Rotate:
        result = rotate_(m.data(), a[0], a[1], a[2]);
        break;
      case Op::ConcatWith:
        result = concat_(c.with.data(), m.data());
        break;
      case Op::ConcatSelf:
        result = concat_(m.data(), m.data());
        break;
    }
    EXPECT_EQ(result, 0);
    if (c.op == Op::Rotate) {
      EXPECT_TRUE(WithinOneUlp(m, c.expected));
    } else {
      EXPECT_TRUE(SameBits(m, c.expected));
    }
  }
}

// A scale of exactly (1, 1), whatever its fixed point, and every whole number of turns,
// negative ones included, leave every bit of the matrix, its -0.0 elements too.
TEST_F(Exports, UnitScaleAndWholeTurnsLeaveEveryBit) {
  struct Case {
    const char* name;
    bool rotate;
    std::array<double, 4> args;  // sx, sy, cx, cy; angle, cx, cy
  };
  const Case cases[] = {
      {"scale 1, 1", false, {1, 1, 10, 20}},
      {"scale 1, 1 about NaN", false, {1, 1, kNaN, kNaN}},
      {"scale 1, 1 about infinity", false, {1, 1, kInf, -kInf}},
      {"rotate 0", true, {0, 10, 20}},
      {"rotate -0", true, {-0.0, 10, 20}},
      {"rotate 360", true, {360, 10, 20}},
      {"rotate -360", true, {-360, 10, 20}},
      {"rotate -720", true, {-720, 10, 20}},
      {"rotate 1080 about NaN", true, {1080, kNaN, kNaN}},
      {"rotate 360 x 2^60", true, {std::ldexp(360.0, 60), 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix m = kUneven;
    const std::array<double, 4>& a = c.args;
    EXPECT_EQ(
        c.rotate ? rotate_(m.data(), a[0], a[1], a[2]) : scale_(m.data(), a[0], a[1], a[2], a[3]),
        0);
    EXPECT_TRUE(SameBits(m, kUneven));
  }
}

// An angle and the same angle plus whole turns reduce to the same remainder, so they build
// the very same matrix on any one platform.
TEST_F(Exports, WholeTurnsMoreGiveTheSameBits) {
  const std::array<double, 2> pairs[] = {{90, 450},        {-90, -450},  {10, 1e6 + 90},
                                         {-10, -1e6 - 90}, {0.5, 720.5}, {280, 1e22}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << pair[0] << " and " << pair[1]);
    Matrix a = kFull;
    Matrix b = kFull;
    EXPECT_EQ(rotate_(a.data(), pair[0], 3, -4), 0);
    EXPECT_EQ(rotate_(b.data(), pair[1], 3, -4), 0);
    EXPECT_TRUE(SameBits(b, a));
    EXPECT_FALSE(SameBits(a, kFull));
  }
}

struct Point {
  double x;
  double y;
};

// The row vector (x, y, 1) times m.
Point Apply(const Matrix& m, Point p) {
  return {p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]};
}

// Where points go: the fixed point stays, and a positive angle turns +x toward +y. Scales are
// exact; a rotation's elements carry the rounding of sine and cosine, which at coordinates
// up to 40 is a few units of 1e-15.
TEST_F(Exports, FixedPointsStayAndPositiveAnglesTurnXTowardY) {
  struct Case {
    const char* name;
    bool rotate;
    std::array<double, 4> args;  // sx, sy, cx, cy; angle, cx, cy
    Point from;
    Point to;
    double tolerance;
  };
  const Case cases[] = {
      {"scale: the centre", false, {2, 3, 10, 20}, {10, 20}, {10, 20}, 0},
      {"scale: a point beside it", false, {2, 3, 10, 20}, {11, 21}, {12, 23}, 0},
      {"scale y only: the centre", false, {1, 3, 10, 20}, {10, 20}, {10, 20}, 0},
      {"scale y only: a point beside it", false, {1, 3, 10, 20}, {11, 21}, {11, 23}, 0},
      {"scale x only: a point beside it", false, {-2, 1, 10, 20}, {11, 21}, {8, 21}, 0},
      {"rotate 90: the centre", true, {90, 10, 20}, {10, 20}, {10, 20}, 1e-13},
      {"rotate 90: +x goes to +y", true, {90, 10, 20}, {11, 20}, {10, 21}, 1e-13},
      {"rotate 90: +y goes to -x", true, {90, 10, 20}, {10, 21}, {9, 20}, 1e-13},
      {"rotate -90: +x goes to -y", true, {-90, 10, 20}, {11, 20}, {10, 19}, 1e-13},
      {"rotate -30: the centre", true, {-30, 10, 20}, {10, 20}, {10, 20}, 1e-13},
      {"rotate -450: +x goes to -y", true, {-450, 10, 20}, {12, 20}, {10, 18}, 1e-13},
      {"rotate 180: the origin", true, {180, 10, 20}, {0, 0}, {20, 40}, 1e-13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix m = kIdentity;
    const std::array<double, 4>& a = c.args;
    EXPECT_EQ(
        c.rotate ? rotate_(m.data(), a[0], a[1], a[2]) : scale_(m.data(), a[0], a[1], a[2], a[3]),
        0);
    const Point p = Apply(m, c.from);
    EXPECT_NEAR(p.x, c.to.x, c.tolerance);
    EXPECT_NEAR(p.y, c.to.y, c.tolerance);
  }
}

TEST_F(Exports, NullMatrixAddressesReturnZero) {
  EXPECT_EQ(identity_(nullptr), 0);
  EXPECT_EQ(translate_(nullptr, 1, 2), 0);
  EXPECT_EQ(translate_(nullptr, 0, 0), 0);
  EXPECT_EQ(scale_(nullptr, 2, 3, 4, 5), 0);
  EXPECT_EQ(scale_(nullptr, 1, 3, 4, 5), 0);
  EXPECT_EQ(scale_(nullptr, 1, 1, 4, 5), 0);
  EXPECT_EQ(rotate_(nullptr, 30, 4, 5), 0);
  EXPECT_EQ(rotate_(nullptr, -90, 4, 5), 0);
  EXPECT_EQ(rotate_(nullptr, 360, 4, 5), 0);
}

}  // namespace
