// The search a thick band's runs split by: the least whole k from lo to hi at which a test that
// stays true once true holds, or hi + 1, whatever the guess. Expected values worked by hand.
#include <gtest/gtest.h>

#include <limits>

#include "render/walk_runs.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(FirstWhere, FindsTheTurnFromAnyGuess) {
  struct Case {
    const char* what;
    double turn;  // the test holds from here on
    double lo, hi;
    double expected;
  };
  const Case cases[] = {
      {"holds everywhere", -100, 3, 9, 3},
      {"holds nowhere", 100, 3, 9, 10},
      {"holds only from lo", 3, 3, 9, 3},
      {"holds only at hi", 9, 3, 9, 9},
      {"turns between", 6, 3, 9, 6},
      {"turns at a fraction", 5.5, 3, 9, 6},
      {"one pixel, holding", 4, 4, 4, 4},
      {"one pixel, not holding", 5, 4, 4, 5},
      {"no pixel", 0, 4, 3, 4},
      {"negative k", -2, -5, 5, -2},
  };
  const double guesses[] = {-1000, -5, 2, 3, 3.5, 6, 9, 10, 11, 1000, kNaN, kInfinity, -kInfinity};
  for (const Case& c : cases) {
    for (const double guess : guesses) {
      const auto holds = [&](double k) {
        EXPECT_GE(k, c.lo) << c.what;  // never asked outside lo to hi
        EXPECT_LE(k, c.hi) << c.what;
        return k >= c.turn;
      };
      EXPECT_EQ(walk_engine::FirstWhere(holds, c.lo, c.hi, guess), c.expected)
          << c.what << ", guess " << guess;
    }
  }
}

TEST(FirstWhere, AGoodGuessAsksTwice) {
  int calls = 0;
  const auto holds = [&](double k) {
    ++calls;
    return k >= 40;
  };
  EXPECT_EQ(walk_engine::FirstWhere(holds, 0, 1000, 39.2), 40);
  EXPECT_EQ(calls, 2);  // 39 does not hold, 40 does
}

}  // namespace
