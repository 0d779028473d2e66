// What the unit tests of the render path share: a pixel buffer the test owns and readings of
// the host's call log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/stand_in_host.h"
#include "host/records.h"
#include "tests/support/image_compare.h"

namespace render_test {

// A top-down buffer outside the host, for drawing the expected picture beside the real one.
struct TestBuffer {
  TestBuffer(int32_t width, int32_t height)
      : pixels(static_cast<size_t>(width) * static_cast<size_t>(height), Pixel8{0, 0, 0, 0}) {
    record.data = reinterpret_cast<uint8_t*>(pixels.data());
    record.rowBytes = 4 * width;
    record.width = width;
    record.height = height;
    record.extent = HostRect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  }
  TestBuffer(const TestBuffer&) = delete;
  TestBuffer& operator=(const TestBuffer&) = delete;

  std::vector<Pixel8> pixels;
  PixelBuffer record{};
};

using test_support::SamePixel;
using test_support::SamePixels;

inline int VisiblePixels(const std::vector<Pixel8>& pixels) {
  int visible = 0;
  for (const Pixel8& p : pixels) {
    visible += p.alpha != 0 ? 1 : 0;
  }
  return visible;
}

// LookupTable's kind argument (acquire 2, 3; release 6, 7) of every call, in order.
inline std::vector<int64_t> LookupKinds(const std::vector<harness::Call>& calls) {
  std::vector<int64_t> kinds;
  for (const harness::Call& call : calls) {
    if (call.service == harness::Service::LookupTable) {
      kinds.push_back(call.args.at(1));
    }
  }
  return kinds;
}

inline bool IsLookup(const harness::Call& call, int64_t kind) {
  return call.service == harness::Service::LookupTable && call.args.at(1) == kind;
}

// The tessellation's own abort checks, told from the walk's by their place: each segment ends
// with the release of kind 7, and only the ring checks right after a segment; the walk checks
// between a segment's acquisitions and its releases. For each check, the number of segments
// (kind-2 acquisitions) since the one before.
inline std::vector<int> SegmentsPerRingCheck(const std::vector<harness::Call>& calls) {
  std::vector<int> perCheck;
  int segments = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (IsLookup(calls[i], LookupMultiplyTable)) {
      ++segments;
    }
    if (calls[i].service == harness::Service::CheckAbort && i > 0 &&
        IsLookup(calls[i - 1], ReleaseSecondTable)) {
      perCheck.push_back(segments);
      segments = 0;
    }
  }
  return perCheck;
}

}  // namespace render_test
