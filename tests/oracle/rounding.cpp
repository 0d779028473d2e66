// Conversions of computed doubles to int32: the rounding rule the rasteriser uses throughout,
// and the truncation it is built on. Both are defined for every double: out-of-range values
// saturate and NaN gives 0, so that no bare cast ever sees a value it cannot hold.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/oracle/oracle.h"

namespace oracle {

int32_t TruncateSaturating(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  // Every double strictly between these two truncates into range.
  if (x >= 2147483648.0) {
    return std::numeric_limits<int32_t>::max();
  }
  if (x <= -2147483649.0) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(x);
}

int32_t RoundHalfUp(double x) {
  if (x > 0) {
    return TruncateSaturating(x + 0.5);
  }
  // Not positive (or NaN): a sum x + 0.5 that is whole means x was a half, which goes up, that
  // is toward zero; otherwise round away from zero by truncating x - 0.5.
  const double t = x + 0.5;
  if (std::trunc(t) == t) {
    return TruncateSaturating(x);
  }
  return TruncateSaturating(x - 0.5);
}

}  // namespace oracle
