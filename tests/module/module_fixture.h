// What the module tests of the host boundary share: the built module driven by a stand-in
// host, canary fills for records that must come back untouched, and look-ups in the host's
// call log.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "harness/stand_in_host.h"

// For a test of the 32-bit module's record bytes: skipped on a 64-bit build, whose records keep
// the fields but not their offsets.
#define SKIP_UNLESS_MODULE_ABI() \
  if (!VORLANE_MODULE_ABI)       \
  GTEST_SKIP() << "it checks the 32-bit module's record bytes"

namespace module_test {

// The module built beside the test program, and a fresh host that drives it.
class LoadedModule : public testing::Test {
 protected:
  harness::Module module_;
  harness::StandInHost host_{module_.entry()};
};

// A byte pattern that differs from byte to byte, so a write of any value at any offset shows.
inline void FillCanary(void* record, std::size_t size, uint8_t seed = 0xa5) {
  auto* bytes = static_cast<uint8_t*>(record);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(seed + 37 * i);
  }
}

template <typename Record>
void FillCanary(Record& record, uint8_t seed = 0xa5) {
  FillCanary(&record, sizeof(record), seed);
}

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}

// The logged calls of one service, in order.
inline std::vector<harness::Call> CallsOf(const harness::StandInHost& host,
                                          harness::Service service) {
  std::vector<harness::Call> found;
  for (const harness::Call& call : host.calls()) {
    if (call.service == service) {
      found.push_back(call);
    }
  }
  return found;
}

// A logged pointer argument or result as the address it was.
template <typename Pointer>
Pointer AsPointer(int64_t logged) {
  return reinterpret_cast<Pointer>(static_cast<uintptr_t>(logged));
}

// Equal bytes, or the offsets where they differ with both values.
inline testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                          const std::vector<uint8_t>& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size() << " were expected";
  }
  bool same = true;
  std::ostringstream differences;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      same = false;
      differences << std::hex << " [0x" << i << "] 0x" << int{actual[i]} << " not 0x"
                  << int{expected[i]};
    }
  }
  if (same) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "bytes differ:" << differences.str();
}

}  // namespace module_test
