// Checks of what a module left with its host: buffers, handles, tables and string sets.
#pragma once

#include <gtest/gtest.h>

#include "harness/stand_in_host.h"

namespace test_support {

// Equal counts of every kind of resource; on failure both sets of counts.
testing::AssertionResult SameOutstanding(const harness::Outstanding& actual,
                                         const harness::Outstanding& expected);

// Nothing held: SameOutstanding against none.
inline testing::AssertionResult NothingOutstanding(const harness::Outstanding& actual) {
  return SameOutstanding(actual, harness::Outstanding{});
}

}  // namespace test_support
