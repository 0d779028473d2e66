// The host's own sine and cosine must be the nearest doubles, bit for bit, on every build:
// against a table of MPFR's values for the tessellation's angles (every build), against
// written-out values for hard arguments, and against MPFR itself where it is linked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness/trig.h"
#include "tests/gen/tessellation_angles.h"
#include "tests/support/bits.h"
#ifdef VORLANE_HAVE_MPFR
#include "tests/gen/mpfr_trig.h"
#endif

namespace {

using harness::CorrectCos;
using harness::CorrectSin;

using test_support::BitsOf;
using test_support::DoubleFromBits;
using test_support::HexOf;

struct TrigRow {
  double angle;
  double sin;
  double cos;
};

// The test data directory is a Unix path; Wine opens Unix paths as they stand, so the
// Windows build reads the same file.
std::string DataPath(const std::string& name) {
  return std::string(VORLANE_TEST_DATA) + "/" + name;
}

std::vector<TrigRow> ReadTrigTable() {
  std::ifstream in(DataPath("trig_mpfr.txt"));
  std::vector<TrigRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    uint64_t angle = 0, sin = 0, cos = 0;
    fields >> std::hex >> angle >> sin >> cos;
    if (!fields)
      break;
    rows.push_back({DoubleFromBits(angle), DoubleFromBits(sin), DoubleFromBits(cos)});
  }
  return rows;
}

TEST(CorrectSinCos, MatchesReferenceTableOnEveryTessellationAngle) {
  const std::vector<TrigRow> rows = ReadTrigTable();
  const std::vector<double> angles = trig_reference::TessellationAngles();
  ASSERT_EQ(angles.size(), 4067u);
  ASSERT_EQ(rows.size(), angles.size()) << "table " << DataPath("trig_mpfr.txt");
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(HexOf(rows[i].angle), HexOf(angles[i])) << "row " << i;
    EXPECT_EQ(HexOf(CorrectSin(rows[i].angle)), HexOf(rows[i].sin))
        << "sin of " << HexOf(angles[i]);
    EXPECT_EQ(HexOf(CorrectCos(rows[i].angle)), HexOf(rows[i].cos))
        << "cos of " << HexOf(angles[i]);
  }
}

// Nearest doubles from MPFR, written out: the thresholds where short cuts start, values next
// to 0 and 1, a double within 2^-61 of a multiple of π/2, and the largest doubles.
TEST(CorrectSinCos, MatchesWrittenOutValuesOnHardArguments) {
  struct Case {
    uint64_t x, sin, cos;
  };
  const Case cases[] = {
      {0x3e50000000000000, 0x3e50000000000000, 0x3fefffffffffffff},  // 2^-26
      {0x3e4fffffffffffff, 0x3e4fffffffffffff, 0x3fefffffffffffff},  // just below 2^-26
      {0x3e40000000000000, 0x3e40000000000000, 0x3ff0000000000000},  // 2^-27
      {0x3ff0000000000000, 0x3feaed548f090cee, 0x3fe14a280fb5068c},  // 1
      {0x400921fb54442d18, 0x3ca1a62633145c07, 0xbff0000000000000},  // π
      {0x3ff921fb54442d18, 0x3ff0000000000000, 0x3c91a62633145c07},  // π/2
      {0xc004000000000000, 0xbfe326af0dcfcab1, 0xbfe9a2f7ef858b7d},  // -2.5
      {0x412e848000000000, 0xbfd6664b2568d867, 0x3fedf9df9906d32c},  // 1e6
      {0x4480f0cf064dd592, 0xbfeb453ab76bf397, 0x3fe0be2cef01c8f4},  // 1e22
      {0x7506ac5b262ca1ff, 0x3ff0000000000000, 0xbc214ae72e6ba22f},  // 6381956970095103 × 2^797
      {0x7e70000000000000, 0xbfc460b8ae1c886e, 0x3fef9785160c8815},  // 2^1000
      {0x7fefffffffffffff, 0x3f7452fc98b34e97, 0xbfefffe62ecfab75},  // largest double
      {0xffefffffffffffff, 0xbf7452fc98b34e97, 0xbfefffe62ecfab75},  // its negative
      {0x0000000000000001, 0x0000000000000001, 0x3ff0000000000000},  // smallest subnormal
      {0x8000000000000000, 0x8000000000000000, 0x3ff0000000000000},  // -0 keeps its sign
  };
  for (const Case& c : cases) {
    const double x = DoubleFromBits(c.x);
    EXPECT_EQ(HexOf(CorrectSin(x)), HexOf(DoubleFromBits(c.sin))) << "sin of " << HexOf(x);
    EXPECT_EQ(HexOf(CorrectCos(x)), HexOf(DoubleFromBits(c.cos))) << "cos of " << HexOf(x);
  }
}

TEST(CorrectSinCos, NotFiniteGivesNaN) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (double x : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(CorrectSin(x))) << x;
    EXPECT_TRUE(std::isnan(CorrectCos(x))) << x;
  }
}

#ifdef VORLANE_HAVE_MPFR

using trig_reference::MpfrCos;
using trig_reference::MpfrSin;

TEST(CorrectSinCos, ReferenceTableMatchesMpfr) {
  const std::vector<TrigRow> rows = ReadTrigTable();
  ASSERT_EQ(rows.size(), 4067u);
  for (const TrigRow& row : rows) {
    EXPECT_EQ(HexOf(row.sin), HexOf(MpfrSin(row.angle))) << "sin of " << HexOf(row.angle);
    EXPECT_EQ(HexOf(row.cos), HexOf(MpfrCos(row.angle))) << "cos of " << HexOf(row.angle);
  }
}

struct ArgumentRange {
  const char* name;
  int count;
  std::function<double(std::mt19937_64&)> draw;
};

// Random sign and a random binary exponent in [low, high]: every size in the range equally.
double AnySize(std::mt19937_64& rng, int low, int high) {
  const double mantissa = std::uniform_real_distribution<double>(1.0, 2.0)(rng);
  const int exponent = std::uniform_int_distribution<int>(low, high)(rng);
  const double x = std::ldexp(mantissa, exponent);
  return (rng() & 1) != 0 ? -x : x;
}

std::vector<ArgumentRange> SeededRanges() {
  auto uniform = [](double low, double high) {
    return [low, high](std::mt19937_64& rng) {
      return std::uniform_real_distribution<double>(low, high)(rng);
    };
  };
  return {
      {"[0, pi/2]", 40000, uniform(0.0, 1.5707963267948966)},
      {"[-2pi, 2pi]", 40000, uniform(-6.283185307179586, 6.283185307179586)},
      {"|x| <= 1e6", 15000, uniform(-1e6, 1e6)},
      {"|x| below 2^-20", 5000, [](std::mt19937_64& rng) { return AnySize(rng, -1074, -21); }},
      {"any size up to the largest", 5000,
       [](std::mt19937_64& rng) { return AnySize(rng, -20, 1023); }},
  };
}

TEST(CorrectSinCos, MatchesMpfrOnSeededArguments) {
  std::mt19937_64 rng(20240917);
  for (const ArgumentRange& range : SeededRanges()) {
    int failures = 0;
    for (int i = 0; i < range.count && failures < 10; ++i) {
      const double x = range.draw(rng);
      const bool sin_ok = BitsOf(CorrectSin(x)) == BitsOf(MpfrSin(x));
      const bool cos_ok = BitsOf(CorrectCos(x)) == BitsOf(MpfrCos(x));
      EXPECT_TRUE(sin_ok) << range.name << ": sin of " << HexOf(x) << " gives "
                          << HexOf(CorrectSin(x)) << ", nearest " << HexOf(MpfrSin(x));
      EXPECT_TRUE(cos_ok) << range.name << ": cos of " << HexOf(x) << " gives "
                          << HexOf(CorrectCos(x)) << ", nearest " << HexOf(MpfrCos(x));
      failures += !sin_ok + !cos_ok;
    }
  }
}

// The wider stages only run when a narrower one cannot decide, which seeded arguments never
// meet; each stage is checked here on its own. Whatever a stage proves must be right, and the
// widest must decide.
TEST(CorrectSinCos, EveryPrecisionStageIsRightWhereItDecides) {
  std::mt19937_64 rng(77);
  for (int limbs : {2, 4, 8, 16}) {
    for (int i = 0; i < 3000; ++i) {
      const double x = AnySize(rng, -26, 1023);
      for (bool cosine : {false, true}) {
        double result = 0;
        const bool decided = harness::trig_detail::TryCorrectSinCos(x, cosine, limbs, &result);
        const double nearest = cosine ? MpfrCos(x) : MpfrSin(x);
        if (decided || limbs == 16) {
          ASSERT_TRUE(decided) << (cosine ? "cos" : "sin") << " of " << HexOf(x);
          ASSERT_EQ(HexOf(result), HexOf(nearest))
              << (cosine ? "cos" : "sin") << " of " << HexOf(x) << " with " << limbs << " words";
        }
      }
    }
  }
}

// Why the host has its own: the C library's last bit differs from the nearest double on some
// of the tessellation's angles (the count depends on the library, so it is only printed).
TEST(CorrectSinCos, IsNearestWhereTheCLibraryIsNot) {
  int library_misses = 0;
  for (double angle : trig_reference::TessellationAngles()) {
    const double sin = MpfrSin(angle), cos = MpfrCos(angle);
    if (BitsOf(std::sin(angle)) == BitsOf(sin) && BitsOf(std::cos(angle)) == BitsOf(cos))
      continue;
    ++library_misses;
    EXPECT_EQ(HexOf(CorrectSin(angle)), HexOf(sin)) << "sin of " << HexOf(angle);
    EXPECT_EQ(HexOf(CorrectCos(angle)), HexOf(cos)) << "cos of " << HexOf(angle);
  }
  std::printf("C library sin or cos not nearest on %d of 4067 angles\n", library_misses);
}

#endif  // VORLANE_HAVE_MPFR

}  // namespace
