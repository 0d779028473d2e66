// The render command: parameters read and scaled, the target prepared in direct and composite
// mode, the clip rectangle taken from the output's extent, the host's buffers given back on
// every path, and frames drawn in part equal to the same frames drawn whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "harness/stand_in_host.h"
#include "render/render_frame.h"
#include "render/ring.h"
#include "render_test_support.h"
#include "tests/oracle/oracle.h"
#include "tests/support/resources.h"

namespace {

using harness::Call;
using harness::FrameSetup;
using harness::Service;
using harness::StandInHost;
using render_test::SamePixel;
using render_test::SamePixels;
using render_test::VisiblePixels;

constexpr Pixel8 kInside{255, 210, 60, 120};
constexpr Pixel8 kOutside{255, 20, 170, 240};

int64_t Address(const void* p) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
}

// A 97 x 61 frame: a ring 50 by 40 and 8 thick around (48, 30), softness 0.25.
FrameSetup OddFrame() {
  FrameSetup setup;
  setup.outputWidth = setup.inputWidth = 97;
  setup.outputHeight = setup.inputHeight = 61;
  setup.params.centerX = 48 << 16;
  setup.params.centerY = 30 << 16;
  setup.params.width = 50 << 16;
  setup.params.height = 40 << 16;
  setup.params.thickness = 8 << 16;
  setup.params.softness = 0x4000;
  setup.params.inside = kInside;
  setup.params.outside = kOutside;
  return setup;
}

// An input layer whose channels all differ from pixel to pixel and from each other.
std::vector<Pixel8> PatternedLayer(const FrameSetup& setup) {
  std::vector<Pixel8> pixels;
  for (int32_t y = 0; y < setup.inputHeight; ++y) {
    for (int32_t x = 0; x < setup.inputWidth; ++x) {
      pixels.push_back(Pixel8{static_cast<uint8_t>(60 + 3 * x), static_cast<uint8_t>(7 * y + x),
                              static_cast<uint8_t>(200 - x), static_cast<uint8_t>(x * y)});
    }
  }
  return pixels;
}

// Makes every output byte 0x5a, so that clearing shows.
void SoilOutput(StandInHost& host) {
  PixelBuffer& out = host.output();
  for (int32_t y = 0; y < out.height; ++y) {
    std::memset(out.data + y * out.rowBytes, 0x5a, 4 * static_cast<size_t>(out.width));
  }
}

struct Drawn {
  int32_t result;
  std::vector<Pixel8> pixels;
  int checks;  // CheckAbort calls: they depend on how much of every segment was walked
};

Drawn Render(StandInHost& host) {
  host.clearCalls();
  const int32_t result =
      RenderFrame(&host.inData(), &host.outData(), host.params(), &host.output());
  return {result, host.outputImage().pixels, host.count(Service::CheckAbort)};
}

// The ring the render command should draw, drawn by the oracle straight into a fresh frame's
// output.
struct RingCall {
  HostRect clip;
  double cx, cy, width, height, thickness, softness;
};

Drawn DrawExpected(const FrameSetup& setup, const RingCall& ring) {
  StandInHost host;
  host.setFrame(setup);
  const int32_t result =
      oracle::DrawRing(&host.inData(), ring.clip, ring.cx, ring.cy, ring.width, ring.height,
                       kInside, kOutside, ring.thickness, ring.softness, 0, &host.output());
  return {result, host.outputImage().pixels, host.count(Service::CheckAbort)};
}

std::vector<Service> BufferServices(const std::vector<Call>& calls) {
  std::vector<Service> services;
  for (const Call& call : calls) {
    if (call.service != Service::LookupTable && call.service != Service::CheckAbort) {
      services.push_back(call.service);
    }
  }
  return services;
}

// Every buffer NewBuffer made was handed to DisposeBuffer, and every table acquisition that
// succeeded was followed by its release.
testing::AssertionResult EverythingGivenBack(const std::vector<Call>& calls) {
  std::vector<int64_t> buffers;
  int64_t tables[8] = {};
  for (const Call& call : calls) {
    if (call.service == Service::NewBuffer && call.result == 0) {
      buffers.push_back(call.args.at(4));
    } else if (call.service == Service::DisposeBuffer) {
      for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i] == call.args.at(1)) {
          buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    } else if (call.service == Service::LookupTable) {
      const int64_t kind = call.args.at(1);
      if (kind == 2 || kind == 3) {
        tables[kind] += call.result == 0 ? 1 : 0;
      } else {
        --tables[kind - 4];
      }
    }
  }
  if (!buffers.empty() || tables[2] != 0 || tables[3] != 0) {
    return testing::AssertionFailure()
           << buffers.size() << " buffers, " << tables[2] << " and " << tables[3] << " tables kept";
  }
  return testing::AssertionSuccess();
}

TEST(RenderFrame, ScalesSizesByTheDownsamplingAndDrawsStraightIntoTheOutput) {
  struct Case {
    HostRatio scaleX;
    HostRatio scaleY;
    double width, height, thickness;
  };
  const Case cases[] = {
      {{1, 1}, {1, 1}, 50, 40, 8},
      {{1, 2}, {1, 2}, 25, 20, 4},
      {{1, 2}, {1, 1}, 25, 40, 6},
      {{3, 4}, {1, 2}, 37.5, 20, 5},
  };
  for (const Case& c : cases) {
    FrameSetup setup = OddFrame();
    setup.scaleX = c.scaleX;
    setup.scaleY = c.scaleY;
    StandInHost host;
    host.setFrame(setup);
    SoilOutput(host);
    const Drawn drawn = Render(host);
    EXPECT_EQ(drawn.result, 0);
    ASSERT_FALSE(host.calls().empty());
    const Call& fill = host.calls().front();
    EXPECT_EQ(fill.service, Service::FillBuffer);
    EXPECT_EQ(fill.args,
              (std::vector<int64_t>{Address(host.inData().ref), 0, 0, Address(&host.output())}));
    EXPECT_EQ(BufferServices(host.calls()), std::vector<Service>{Service::FillBuffer});

    // Centre and softness are not scaled.
    const Drawn expected =
        DrawExpected(setup, {{0, 0, 61, 97}, 48, 30, c.width, c.height, c.thickness, 0.25});
    EXPECT_GT(VisiblePixels(expected.pixels), 0);
    EXPECT_TRUE(SamePixels(drawn.pixels, expected.pixels, 97)) << c.width;
    EXPECT_EQ(drawn.checks, expected.checks);
  }
}

TEST(RenderFrame, ClipsToTheExtentClampedToTheOutput) {
  struct Case {
    int32_t width, height;
    HostRect extent;
    HostRect clip;
  };
  const Case cases[] = {
      {640, 480, {-5, -3, 700, 900}, {0, 0, 480, 640}},
      {640, 480, {5, 3, 100, 100}, {5, 3, 100, 100}},
      {640, 480, {-7, 600, 479, 641}, {0, 600, 479, 640}},
  };
  for (const Case& c : cases) {
    FrameSetup setup;
    setup.outputWidth = setup.inputWidth = c.width;
    setup.outputHeight = setup.inputHeight = c.height;
    setup.wholeExtent = false;
    setup.extent = c.extent;
    // A ring that crosses every edge of the output.
    setup.params.centerX = 320 << 16;
    setup.params.centerY = 240 << 16;
    setup.params.width = 880 << 16;
    setup.params.height = 680 << 16;
    setup.params.thickness = 8 << 16;
    setup.params.softness = 0x8000;
    setup.params.inside = kInside;
    setup.params.outside = kOutside;
    StandInHost host;
    host.setFrame(setup);
    const Drawn drawn = Render(host);
    EXPECT_EQ(drawn.result, 0);
    const Drawn expected = DrawExpected(setup, {c.clip, 320, 240, 880, 680, 8, 0.5});
    EXPECT_GT(VisiblePixels(expected.pixels), 0);
    EXPECT_TRUE(SamePixels(drawn.pixels, expected.pixels, c.width));
    EXPECT_EQ(drawn.checks, expected.checks) << c.extent.top << " " << c.extent.left;
  }
  // The walk's checks tell an unclamped rectangle from the clamped one.
  FrameSetup setup;
  setup.outputWidth = 640;
  setup.outputHeight = 480;
  EXPECT_NE(DrawExpected(setup, {{-5, -3, 700, 900}, 320, 240, 880, 680, 8, 0.5}).checks,
            DrawExpected(setup, {{0, 0, 480, 640}, 320, 240, 880, 680, 8, 0.5}).checks);
}

TEST(RenderFrame, TheCheckboxsLowByteChoosesCompositeMode) {
  struct Case {
    int32_t word;
    bool composite;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{0x100, false}, Case{0x1ff, true}}) {
    FrameSetup setup = OddFrame();
    setup.params.composite = c.word;
    StandInHost host;
    host.setFrame(setup);
    EXPECT_EQ(Render(host).result, 0);
    EXPECT_EQ(host.count(Service::CopyBuffer), c.composite ? 1 : 0) << c.word;
    EXPECT_EQ(host.count(Service::FillBuffer), c.composite ? 0 : 1) << c.word;
  }
}

TEST(RenderFrame, CompositeModeDrawsIntoABufferOfTheInputsSizeAndLaysItOver) {
  for (const int32_t quality : {0, 1, 2}) {
    FrameSetup setup = OddFrame();
    setup.params.composite = 1;
    setup.inputWidth = 90;
    setup.inputHeight = 70;
    setup.outputWidth = 100;
    setup.outputHeight = 80;
    setup.quality = quality;
    StandInHost host;
    host.setFrame(setup);
    ASSERT_EQ(Render(host).result, 0);

    const int64_t ref = Address(host.inData().ref);
    const int64_t output = Address(&host.output());
    std::vector<const Call*> buffers;
    for (const Call& call : host.calls()) {
      if (call.service != Service::LookupTable && call.service != Service::CheckAbort) {
        buffers.push_back(&call);
      }
    }
    ASSERT_EQ(BufferServices(host.calls()),
              (std::vector<Service>{Service::CopyBuffer, Service::NewBuffer,
                                    Service::CompositeBuffer, Service::DisposeBuffer}));
    const Call& copy = *buffers[0];
    const Call& make = *buffers[1];
    const Call& composite = *buffers[2];
    const Call& dispose = *buffers[3];
    EXPECT_EQ(copy.args, (std::vector<int64_t>{ref, Address(&host.slot(0).u.layer), output, 0, 0}));
    ASSERT_EQ(make.args.size(), 5u);
    const int64_t temporary = make.args[4];
    EXPECT_EQ(make.args, (std::vector<int64_t>{ref, 90, 70, 1, temporary}));
    ASSERT_EQ(composite.args.size(), 11u);
    EXPECT_EQ(composite.args,
              (std::vector<int64_t>{ref, quality, 1, 0, composite.args[4], temporary,
                                    composite.args[6], 0, 0, 0, output}));
    // Source rectangle top 0, left 0, bottom 70, right 90; then the blend record: transfer
    // mode 2, parameter 0, opacity 255, flag 0, wide opacity 0x8000.
    const std::vector<uint8_t> records = {0, 0, 0, 0, 70, 0, 90,  0, 2, 0,
                                          0, 0, 0, 0, 0,  0, 255, 0, 0, 0x80};
    EXPECT_EQ(composite.bytes, records);
    EXPECT_EQ(dispose.args, (std::vector<int64_t>{ref, temporary}));
    EXPECT_GT(host.count(Service::LookupTable), 0);
    EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
  }
}

TEST(RenderFrame, CompositeModeLaysTheRingOverTheInputLayer) {
  FrameSetup direct = OddFrame();
  StandInHost directHost;
  directHost.setFrame(direct);
  const Drawn ring = Render(directHost);
  ASSERT_EQ(ring.result, 0);

  FrameSetup setup = OddFrame();
  setup.params.composite = 1;
  StandInHost host;
  host.setFrame(setup);
  const std::vector<Pixel8> layer = PatternedLayer(setup);
  host.setInputPixels(layer);
  const Drawn drawn = Render(host);
  ASSERT_EQ(drawn.result, 0);
  // Where the ring left nothing the input shows; where it is opaque it covers the input.
  int covered = 0;
  for (size_t i = 0; i < layer.size(); ++i) {
    if (ring.pixels[i].alpha == 0) {
      EXPECT_TRUE(SamePixel(drawn.pixels[i], layer[i])) << i;
    } else if (ring.pixels[i].alpha == 255) {
      EXPECT_TRUE(SamePixel(drawn.pixels[i], ring.pixels[i])) << i;
      ++covered;
    }
  }
  EXPECT_GT(covered, 0);
}

TEST(RenderFrame, ThicknessZeroLeavesTheOutputTransparentOrTheInputLayer) {
  for (const bool composite : {false, true}) {
    FrameSetup setup = OddFrame();
    setup.params.thickness = 0;
    setup.params.composite = composite ? 1 : 0;
    StandInHost host;
    host.setFrame(setup);
    const std::vector<Pixel8> layer = PatternedLayer(setup);
    host.setInputPixels(layer);
    SoilOutput(host);
    const Drawn drawn = Render(host);
    EXPECT_EQ(drawn.result, 0);
    EXPECT_EQ(host.count(Service::LookupTable), 0);
    const std::vector<Pixel8> transparent(layer.size(), Pixel8{0, 0, 0, 0});
    EXPECT_TRUE(SamePixels(drawn.pixels, composite ? layer : transparent, 97)) << composite;
    EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
  }
}

TEST(RenderFrame, EveryHostFailureIsReturnedAndEverythingGivenBack) {
  enum class Shows { Nothing, InputLayer, Ring, Anything };
  struct Fault {
    Service service;
    int nth;
    int32_t code;
  };
  struct Case {
    const char* name;
    bool composite;
    std::vector<Fault> faults;
    int32_t abortCode;
    int32_t result;
    std::vector<Service> services;
    Shows shows;
  };
  using S = Service;
  const std::vector<S> direct = {S::FillBuffer};
  const std::vector<S> drawnNotLaid = {S::CopyBuffer, S::NewBuffer, S::DisposeBuffer};
  const std::vector<S> laid = {S::CopyBuffer, S::NewBuffer, S::CompositeBuffer, S::DisposeBuffer};
  const Case cases[] = {
      {"copy fails", true, {{S::CopyBuffer, 1, 71}}, 0, 71, {S::CopyBuffer}, Shows::Nothing},
      {"new buffer fails",
       true,
       {{S::NewBuffer, 1, 72}},
       0,
       72,
       {S::CopyBuffer, S::NewBuffer},
       Shows::InputLayer},
      {"table refused", true, {{S::LookupTable, 1, 73}}, 0, 73, drawnNotLaid, Shows::InputLayer},
      {"table release fails",
       true,
       {{S::LookupTable, 3, 74}},
       0,
       74,
       drawnNotLaid,
       Shows::InputLayer},
      {"abort", true, {}, 75, 75, drawnNotLaid, Shows::InputLayer},
      {"composite fails", true, {{S::CompositeBuffer, 1, 76}}, 0, 76, laid, Shows::InputLayer},
      {"dispose fails", true, {{S::DisposeBuffer, 1, 77}}, 0, 77, laid, Shows::Anything},
      {"composite and dispose fail",
       true,
       {{S::CompositeBuffer, 1, 76}, {S::DisposeBuffer, 1, 77}},
       0,
       76,
       laid,
       Shows::InputLayer},
      {"direct: table refused", false, {{S::LookupTable, 1, 78}}, 0, 78, direct, Shows::Nothing},
      {"direct: abort", false, {}, 79, 79, direct, Shows::Anything},
      {"direct: fill fails unnoticed", false, {{S::FillBuffer, 1, 80}}, 0, 0, direct, Shows::Ring},
  };
  FrameSetup directSetup = OddFrame();
  const std::vector<Pixel8> ring =
      DrawExpected(directSetup, {{0, 0, 61, 97}, 48, 30, 50, 40, 8, 0.25}).pixels;
  for (const Case& c : cases) {
    FrameSetup setup = OddFrame();
    setup.params.composite = c.composite ? 1 : 0;
    StandInHost host;
    host.setFrame(setup);
    const std::vector<Pixel8> layer = PatternedLayer(setup);
    host.setInputPixels(layer);
    for (const Fault& fault : c.faults) {
      host.failCall(fault.service, fault.nth, fault.code);
    }
    if (c.abortCode != 0) {
      host.abortAt(1, c.abortCode);
    }
    const Drawn drawn = Render(host);
    EXPECT_EQ(drawn.result, c.result) << c.name;
    EXPECT_EQ(BufferServices(host.calls()), c.services) << c.name;
    EXPECT_TRUE(EverythingGivenBack(host.calls())) << c.name;
    EXPECT_TRUE(host.guardsIntact()) << c.name;
    const std::vector<Pixel8> nothing(layer.size(), Pixel8{0, 0, 0, 0});
    switch (c.shows) {
      case Shows::Nothing:
        EXPECT_TRUE(SamePixels(drawn.pixels, nothing, 97)) << c.name;
        break;
      case Shows::InputLayer:
        EXPECT_TRUE(SamePixels(drawn.pixels, layer, 97)) << c.name;
        break;
      case Shows::Ring:
        EXPECT_TRUE(SamePixels(drawn.pixels, ring, 97)) << c.name;
        break;
      case Shows::Anything:
        break;
    }
  }
}

// A frame rendered for part of the output equals, inside that part, the frame rendered whole:
// segments just outside the part still reach into it and must be drawn.
TEST(RenderFrame, APartOfTheFrameEqualsTheWholeFrameThere) {
  struct Case {
    const char* name;
    HostRatio aspect;
    Fixed16 cx, cy, width, height, thickness, softness;
    HostRect part;
  };
  const Case cases[] = {
      // Top at y 9.25 and left at x 19.25, 0.75 outside the part; the band fades over one
      // pixel whatever its thickness.
      {"thin ring",
       {1, 1},
       48 << 16,
       30 << 16,
       0x398000,
       0x298000,
       0x8000,
       0x8000,
       {10, 20, 51, 77}},
      // 100 pixels across, its left end at x 10: 10 pixels outside, reaching 12.5.
      {"pixels half as wide",
       {1, 2},
       60 << 16,
       30 << 16,
       50 << 16,
       40 << 16,
       8 << 16,
       0x8000,
       {0, 20, 61, 97}},
      // 55 pixels across, its left end at x 11.625: 8.375 outside, reaching 8.8.
      {"pixels 10/11 as wide",
       {10, 11},
       0x272000,
       30 << 16,
       50 << 16,
       40 << 16,
       8 << 16,
       0x10000,
       {0, 20, 61, 97}},
  };
  for (const Case& c : cases) {
    FrameSetup setup = OddFrame();
    setup.pixelAspect = c.aspect;
    setup.params.centerX = c.cx;
    setup.params.centerY = c.cy;
    setup.params.width = c.width;
    setup.params.height = c.height;
    setup.params.thickness = c.thickness;
    setup.params.softness = c.softness;
    StandInHost wholeHost;
    wholeHost.setFrame(setup);
    const Drawn whole = Render(wholeHost);
    setup.wholeExtent = false;
    setup.extent = c.part;
    StandInHost partHost;
    partHost.setFrame(setup);
    const Drawn part = Render(partHost);
    ASSERT_EQ(whole.result, 0);
    ASSERT_EQ(part.result, 0);

    int edgePixels = 0;  // visible pixels on the part's top and left edges
    for (int32_t y = c.part.top; y < c.part.bottom; ++y) {
      for (int32_t x = c.part.left; x < c.part.right; ++x) {
        const size_t i = static_cast<size_t>(y) * 97 + static_cast<size_t>(x);
        EXPECT_TRUE(SamePixel(part.pixels[i], whole.pixels[i]))
            << c.name << ": pixel (" << x << ", " << y << ")";
        if ((y == c.part.top || x == c.part.left) && whole.pixels[i].alpha != 0) {
          ++edgePixels;
        }
      }
    }
    EXPECT_GT(edgePixels, 0) << c.name;
  }
}

}  // namespace
