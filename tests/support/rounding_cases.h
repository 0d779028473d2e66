// Rounding of doubles to 32-bit integers worked out by hand from the rule (x > 0: x + 0.5
// truncated; otherwise x truncated when x + 0.5 is whole, else x - 0.5 truncated), with the
// module's choice beyond the 32-bit range (saturation to the nearer limit) and for NaN (0).
// The core's functions and the built module's export are both checked against it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/bits.h"

namespace test_support {

struct RoundingCase {
  double x;
  int32_t expected;
};

inline std::vector<RoundingCase> RoundingCases() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  return {
      // Halves go up, for negative values too.
      {2.5, 3},
      {1.5, 2},
      {0.5, 1},
      {0.4, 0},
      {0.0, 0},
      {-0.0, 0},
      {-0.4, 0},
      {-0.5, 0},
      {-0.6, -1},
      {-1.4, -1},
      {-1.5, -1},
      {-2.5, -2},
      {127.5, 128},
      {-63.5, -63},
      {-31.75, -32},
      {3.5, 4},
      {-3.5, -3},
      // Next to the halves and to zero, where the sums x + 0.5 and x - 0.5 round.
      {-1e-300, 0},
      {5e-324, 0},                 // x + 0.5 is 0.5
      {-5e-324, 0},                // x + 0.5 rounds to 0.5, not whole; x - 0.5 rounds to -0.5
      {0.49999999999999994, 1},    // 0.5 - 2^-54: x + 0.5 ties to 1.0
      {-0.49999999999999994, -1},  // -0.5 + 2^-54: x + 0.5 = 2^-54, and x - 0.5 ties to -1.0
      {-0.50000000000000011, -1},  // -0.5 - 2^-53: x - 0.5 ties to -1.0
      {1.4999999999999998, 1},     // 1.5 - 2^-52: x + 0.5 = 2 - 2^-52 exactly
      {2.4999999999999996, 2},     // 2.5 - 2^-51: x + 0.5 = 3 - 2^-51 exactly
      {-1.5000000000000002, -2},   // -1.5 - 2^-52: x - 0.5 ties to -2.0
      // Next to the limits: 2^31 - 1 and beyond go to INT32_MAX, -2^31 and below to INT32_MIN.
      {2147483646.5, 2147483647},
      {2147483647.0, INT32_MAX},
      {2147483647.4, 2147483647},
      {2147483647.4999998, 2147483647},  // 2^31 - 0.5 - 2^-22: x + 0.5 stays below 2^31
      {2147483647.5, INT32_MAX},         // x + 0.5 is 2^31
      {2147483648.0, INT32_MAX},
      {4503599627370495.5, INT32_MAX},  // 2^52 - 0.5
      {1e10, INT32_MAX},
      {1e300, INT32_MAX},
      {std::numeric_limits<double>::max(), INT32_MAX},
      {kInf, INT32_MAX},
      {-2147483647.5, -2147483647},  // x + 0.5 whole: x truncated
      {-2147483647.6, INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483648.4, INT32_MIN},
      {-2147483648.5, INT32_MIN},  // x + 0.5 whole: x truncated is -2^31
      {-2147483648.6, INT32_MIN},  // -2^31 - 1 saturates
      {-2147483649.0, INT32_MIN},
      {-4503599627370495.5, INT32_MIN},
      {-1e10, INT32_MIN},
      {-1e300, INT32_MIN},
      {std::numeric_limits<double>::lowest(), INT32_MIN},
      {-kInf, INT32_MIN},
      // Not a number, whatever its sign and payload.
      {kNaN, 0},
      {-kNaN, 0},
      {DoubleFromBits(0x7ff8000000000001), 0},
      {DoubleFromBits(0xfff80000deadbeef), 0},
      {std::numeric_limits<double>::signaling_NaN(), 0},
  };
}

}  // namespace test_support
