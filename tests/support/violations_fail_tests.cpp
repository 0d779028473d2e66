// Built into every test program that uses the shared support: a protocol violation that any
// stand-in host logs fails the test that is running, unless that host expects violations.
#include <gtest/gtest.h>

#include "harness/stand_in_host.h"

namespace {

const bool kObserving = [] {
  harness::SetViolationObserver([](const harness::Violation& violation) {
    ADD_FAILURE() << "protocol violation in " << harness::ServiceName(violation.service) << ": "
                  << violation.what;
  });
  return true;
}();

}  // namespace
