// What a ring's drawing reuses across its segments: the host's square roots by argument and the
// mixed colours by table. Either may only save work; every answer is the one the host's
// service or the host's table gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <vector>

#include "render/ring_memo.h"
#include "tests/unit/multiply_tables.h"

namespace {

// Each mix index its own colour-mix index: the contrast of a ring four or more pixels thick.
const uint8_t* IdentityContrast() {
  static uint8_t contrast[256];
  for (int i = 0; i < 256; ++i) {
    contrast[i] = static_cast<uint8_t>(i);
  }
  return contrast;
}

int hostCalls = 0;

// A stand-in for the host's square root whose answer tells its argument apart.
double TaggedRoot(double x) {
  ++hostCalls;
  return 3 * x + 1;
}

// A memo as the stack leaves it: whatever bytes were there before the ring started it.
void StartOnDirtyStack(RingMemo& memo) {
  static const WalkProfile profile =
      MakeWalkProfile(2, 0.5, 1, 1, Pixel8{0, 0, 0, 0}, Pixel8{0, 0, 0, 0});
  std::memset(&memo, 0x5a, sizeof memo);
  StartRingMemo(memo, profile);
}

TEST(RootMemo, EveryAnswerIsTheHostsAnswer) {
  static RingMemo memo;
  StartOnDirtyStack(memo);
  // Whole numbers below 2^21 share a zero low word, so thousands of them share slots by
  // construction; zero itself is asked first, into an empty memo.
  std::vector<double> arguments;
  for (int i = 0; i < 5000; ++i) {
    arguments.push_back(i);
  }
  for (int i = 4999; i >= 0; i -= 7) {
    arguments.push_back(i);
    arguments.push_back(i + 0.25);
  }
  for (const double x : arguments) {
    ASSERT_EQ(MemoSquareRoot(memo.roots, TaggedRoot, x), 3 * x + 1) << "argument " << x;
  }
}

// A stand-in whose answer tells apart arguments a unit in the last place apart.
double NegatedRoot(double x) {
  return -x;
}

TEST(RootMemo, ArgumentsAUnitInTheLastPlaceApartAreToldApart) {
  static RingMemo memo;
  StartOnDirtyStack(memo);
  // 5000 arguments just above 1, so many that they share slots; any comparison coarser than
  // the whole double takes one for another.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 5000; ++i) {
      const double x = 1 + (pass == 0 ? i : 4999 - i) * 0x1p-52;
      ASSERT_EQ(MemoSquareRoot(memo.roots, NegatedRoot, x), -x) << std::hexfloat << x;
    }
  }
}

TEST(RootMemo, AnAnswerJustGivenIsNotAskedAgain) {
  static RingMemo memo;
  StartOnDirtyStack(memo);
  for (const double x : {0.0, 2.0, 1e-300, 12345.678}) {
    hostCalls = 0;
    EXPECT_EQ(MemoSquareRoot(memo.roots, TaggedRoot, x), 3 * x + 1);
    EXPECT_EQ(MemoSquareRoot(memo.roots, TaggedRoot, x), 3 * x + 1);
    EXPECT_EQ(hostCalls, 1) << "argument " << x;
  }
}

// A table whose every entry is v: each mixed channel is then v + v.
std::vector<uint8_t> Flat(uint8_t v) {
  return std::vector<uint8_t>(65536, v);
}

uint8_t RedOf(uint32_t word) {
  return static_cast<uint8_t>(word >> 8);
}

TEST(MixPalette, ATableAtAnotherAddressIsMixedAgain) {
  const Pixel8 inside{0, 200, 10, 60};
  const Pixel8 outside{0, 20, 100, 240};
  static MixPalette palette;
  StartPalette(palette, inside, outside, IdentityContrast());
  const std::vector<uint8_t> one = Flat(1);
  const std::vector<uint8_t> five = Flat(5);
  const std::vector<uint8_t>& rounded = RoundedMultiplyTable();
  struct Step {
    const uint8_t* table;
    int red0;    // red of mix 0
    int red255;  // red of mix 255
  };
  // 200 x 255 / 255 + 20 x 0 / 255 and the other way round, by the rounded table.
  const Step steps[] = {{one.data(), 2, 2},
                        {five.data(), 10, 10},
                        {rounded.data(), 200, 20},
                        {five.data(), 10, 10},
                        {five.data(), 10, 10}};
  for (const Step& step : steps) {
    const MixPalette& mixed = TablePalette(palette, step.table);
    EXPECT_EQ(RedOf(mixed.colour[0]), step.red0);
    EXPECT_EQ(RedOf(mixed.colour[255]), step.red255);
  }
}

// Every index of a table with unrelated rows, whose sums wrap past a byte: each channel is row
// i at 255 - m plus row o at m, modulo 256, and the nearness the summed distance from the inside
// colour, worked here one index at a time; and each index before a contrast that scatters them
// reads the colour of the index it maps to.
TEST(MixPalette, EveryIndexMixesItsOwnTwoTableEntries) {
  std::vector<uint8_t> table(65536);
  uint32_t state = 12345;
  for (uint8_t& entry : table) {
    state = state * 1103515245u + 12345u;
    entry = static_cast<uint8_t>(state >> 23);
  }
  uint8_t contrast[256];
  for (int i = 0; i < 256; ++i) {
    contrast[i] = static_cast<uint8_t>(i * 77 + 5);  // 77 is odd: every index once
  }
  const Pixel8 inside{0, 200, 3, 77};
  const Pixel8 outside{0, 9, 250, 128};
  static MixPalette palette;
  StartPalette(palette, inside, outside, contrast);
  const MixPalette& mixed = TablePalette(palette, table.data());
  const auto channel = [&](uint8_t i, uint8_t o, int m) {
    return (table[i * 256 + 255 - m] + table[o * 256 + m]) % 256;
  };
  const auto word = [&](int m) {
    return static_cast<uint32_t>(channel(inside.red, outside.red, m) << 8 |
                                 channel(inside.green, outside.green, m) << 16 |
                                 channel(inside.blue, outside.blue, m) << 24);
  };
  const auto nearness = [&](int m) {
    return std::abs(channel(inside.red, outside.red, m) - 200) +
           std::abs(channel(inside.green, outside.green, m) - 3) +
           std::abs(channel(inside.blue, outside.blue, m) - 77);
  };
  for (int m = 0; m < 256; ++m) {
    EXPECT_EQ(mixed.colour[m], word(m)) << "mix " << m;
    EXPECT_EQ(mixed.nearness[m], nearness(m)) << "mix " << m;
    const int to = (m * 77 + 5) % 256;
    EXPECT_EQ(mixed.shadeColour[m], word(to)) << "index " << m;
    EXPECT_EQ(mixed.shadeNearness[m], nearness(to)) << "index " << m;
  }
}

}  // namespace
