// Checks of what a module left with its host: buffers, handles, tables and string sets, and
// the calls it should not have made.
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

// No protocol violation in the host's log; on failure every one of them.
testing::AssertionResult NoViolations(const harness::StandInHost& host);

}  // namespace test_support
