#include "tests/support/resources.h"

namespace test_support {

namespace {

std::string Counts(const harness::Outstanding& held) {
  return "buffers " + std::to_string(held.buffers) + ", handles " + std::to_string(held.handles) +
         ", tables " + std::to_string(held.tables) + ", string sets " +
         std::to_string(held.stringSets);
}

}  // namespace

testing::AssertionResult SameOutstanding(const harness::Outstanding& actual,
                                         const harness::Outstanding& expected) {
  if (actual.buffers == expected.buffers && actual.handles == expected.handles &&
      actual.tables == expected.tables && actual.stringSets == expected.stringSets) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "outstanding: " << Counts(actual) << "; expected " << Counts(expected);
}

testing::AssertionResult NoViolations(const harness::StandInHost& host) {
  if (host.violations().empty()) {
    return testing::AssertionSuccess();
  }
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << host.violations().size() << " protocol violations:";
  for (const harness::Violation& violation : host.violations()) {
    failure << "\n  " << harness::ServiceName(violation.service) << ": " << violation.what;
  }
  return failure;
}

}  // namespace test_support
