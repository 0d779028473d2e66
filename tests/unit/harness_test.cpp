// The stand-in host's own behaviour: its pixel services, its tables, its accounting, its
// faults and its buffer layout, used directly as a unit test of the core would use it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/pixel_ops.h"
#include "harness/stand_in_host.h"

namespace {

using harness::Service;
using harness::StandInHost;

bool SamePixel(Pixel8 a, Pixel8 b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string Show(Pixel8 p) {
  return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
         "," + std::to_string(p.blue);
}

Pixel8* PixelAt(const PixelBuffer& buffer, int32_t x, int32_t y) {
  return reinterpret_cast<Pixel8*>(buffer.data + y * buffer.rowBytes + 4 * x);
}

TEST(HarnessComposite, PixelsFollowTheStraightAlphaRule) {
  struct Case {
    const char* name;
    Pixel8 source;
    Pixel8 destination;
    Pixel8 expected;
  };
  const Case cases[] = {
      {"transparent source leaves the destination",
       {0, 255, 255, 255},
       {77, 1, 2, 3},
       {77, 1, 2, 3}},
      {"opaque source replaces", {255, 10, 20, 30}, {200, 90, 80, 70}, {255, 10, 20, 30}},
      {"over transparent keeps the source", {90, 10, 20, 30}, {0, 99, 99, 99}, {90, 10, 20, 30}},
      // a = 128 + rnd(255 * 127, 255) = 255; red rnd(200*128*255, 65025) = 100;
      // green rnd(100*128*255 + 50*255*127, 65025) = 75; blue rnd(255*255*127, 65025) = 127.
      {"half over opaque", {128, 200, 100, 0}, {255, 0, 50, 255}, {255, 100, 75, 127}},
      // a = 128 + rnd(128 * 127, 255) = 192; red rnd(255*128*255, 48960) = 170;
      // blue rnd(255*128*127, 48960) = rnd(4145280, 48960) = 85.
      {"half over half", {128, 255, 0, 0}, {128, 0, 0, 255}, {192, 170, 0, 85}},
      // a = 1 + rnd(128 * 254, 255) = 128, rounded down; red's quotient rounds to 256.
      {"rounding of alpha needs the cap", {1, 255, 0, 255}, {128, 255, 0, 0}, {128, 255, 0, 2}},
  };
  for (const Case& c : cases) {
    const Pixel8 got = harness::CompositePixel(c.source, c.destination);
    EXPECT_TRUE(SamePixel(got, c.expected)) << c.name << ": got " << Show(got);
  }
}

TEST(HarnessComposite, ServiceLaysSourceOverDestinationInsideTheRectangleOnly) {
  StandInHost host;
  harness::FrameSetup setup;
  setup.inputWidth = setup.outputWidth = 5;
  setup.inputHeight = setup.outputHeight = 4;
  host.setFrame(setup);
  host.setInputPixels(std::vector<Pixel8>(20, Pixel8{255, 0, 50, 255}));
  const HostInData& in = host.inData();
  PixelBuffer source;
  ASSERT_EQ(in.utility->newBuffer(in.ref, 5, 4, 1, &source), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      *PixelAt(source, x, y) = Pixel8{128, 200, 100, 0};
    }
  }
  PixelBuffer& output = host.output();
  ASSERT_EQ(in.utility->copyBuffer(in.ref, &host.slot(0).u.layer, &output, nullptr, nullptr), 0);
  const HostRect rect{1, 2, 3, 9};  // rows 1 and 2, columns 2 to 4 (9 is past the edge)
  const BlendRecord blend{2, 0, 255, 0, 0x8000};

  ASSERT_EQ(
      in.utility->compositeBuffer(in.ref, 1, 1, 0, &rect, &source, &blend, nullptr, 0, 0, &output),
      0);

  const harness::Image image = host.outputImage();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool inside = y >= 1 && y < 3 && x >= 2;
      const Pixel8 expected = inside ? Pixel8{255, 100, 75, 127} : Pixel8{255, 0, 50, 255};
      EXPECT_TRUE(SamePixel(image.at(x, y), expected)) << x << "," << y;
    }
  }
  const harness::Call& call = host.calls().back();
  ASSERT_EQ(call.service, Service::CompositeBuffer);
  EXPECT_EQ(call.args.size(), 11u);
  EXPECT_EQ(call.args[1], 1);
  const std::vector<uint8_t> bytes = {1, 0, 2, 0, 3, 0, 9,   0, 2, 0,
                                      0, 0, 0, 0, 0, 0, 255, 0, 0, 0x80};
  EXPECT_EQ(call.bytes, bytes);
  EXPECT_EQ(in.utility->disposeBuffer(in.ref, &source), 0);
  EXPECT_TRUE(host.guardsIntact());
}

TEST(HarnessTables, MultiplyTableRoundsProductsToNearest) {
  StandInHost host;
  const HostInData& in = host.inData();
  const uint8_t* table = nullptr;
  ASSERT_EQ(in.utility->lookupTable(in.ref, LookupMultiplyTable, &table), 0);
  ASSERT_EQ(table, host.multiplyTable());
  struct Entry {
    int a, b, product;
  };
  // (2ab + 255) div 510
  const Entry entries[] = {{0, 200, 0},    {1, 127, 0}, {1, 128, 1},     {128, 128, 64},
                           {100, 200, 78}, {3, 85, 1},  {254, 254, 253}, {255, 255, 255}};
  for (const Entry& e : entries) {
    EXPECT_EQ(table[e.a * 256 + e.b], e.product) << e.a << " x " << e.b;
  }
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(table[a * 256 + 255], a);
  }
  EXPECT_EQ(in.utility->lookupTable(in.ref, ReleaseMultiplyTable), 0);
}

// The services of each violation the host logged, in order.
std::vector<Service> ViolatedServices(const StandInHost& host) {
  std::vector<Service> services;
  for (const harness::Violation& violation : host.violations()) {
    services.push_back(violation.service);
  }
  return services;
}

TEST(HarnessAccounting, EveryAcquisitionIsOutstandingUntilReleased) {
  StandInHost host;
  host.expectViolations = true;
  const HostInData& in = host.inData();
  const HostUtilityTable& u = *in.utility;
  PixelBuffer buffer;
  ASSERT_EQ(u.newBuffer(in.ref, 3, 2, 1, &buffer), 0);
  const HostHandle handle = u.newHandle(4);
  ASSERT_NE(handle, nullptr);
  const uint8_t* table = nullptr;
  ASSERT_EQ(u.lookupTable(in.ref, LookupSecondTable, &table), 0);
  ASSERT_EQ(u.lookupTable(in.ref, LookupSecondTable, &table), 0);
  static const char* const kTexts[] = {"zero", "one", reinterpret_cast<const char*>(~uintptr_t{0})};
  StringSet set = nullptr;
  ASSERT_EQ(in.registerStrings(kTexts, 0x1006, "Vorlane", 1, &set), 0);
  EXPECT_STREQ(in.getString(set, 1), "one");
  EXPECT_EQ(in.getString(set, 2), nullptr);

  harness::Outstanding held = host.outstanding();
  EXPECT_EQ(held.buffers, 1);
  EXPECT_EQ(held.handles, 1);
  EXPECT_EQ(held.tables, 2);
  EXPECT_EQ(held.stringSets, 1);

  EXPECT_EQ(u.lookupTable(in.ref, ReleaseSecondTable), 0);
  EXPECT_EQ(u.lookupTable(in.ref, ReleaseSecondTable), 0);
  EXPECT_EQ(u.disposeBuffer(in.ref, &buffer), 0);
  EXPECT_EQ(u.disposeHandle(handle), 0);
  EXPECT_EQ(in.disposeStrings(set), 0);
  EXPECT_TRUE(host.outstanding().none());

  // What was not handed out, or is gone already, is refused.
  EXPECT_NE(u.lookupTable(in.ref, ReleaseMultiplyTable), 0);
  EXPECT_NE(u.lookupTable(in.ref, 5, &table), 0);
  EXPECT_NE(u.disposeBuffer(in.ref, &buffer), 0);
  EXPECT_NE(u.disposeHandle(handle), 0);
  EXPECT_NE(in.disposeStrings(set), 0);
  EXPECT_NE(u.newBuffer(in.ref, -1, 5, 1, &buffer), 0);
  EXPECT_NE(u.newBuffer(in.ref, 100000, 100000, 1, &buffer), 0);
  EXPECT_TRUE(host.outstanding().none());
  EXPECT_EQ(host.count(Service::LookupTable), 6);
  // Asking for what is not there is the caller's mistake; a size the host cannot grant is not.
  EXPECT_EQ(ViolatedServices(host),
            (std::vector<Service>{Service::GetString, Service::LookupTable, Service::LookupTable,
                                  Service::DisposeBuffer, Service::DisposeHandle,
                                  Service::DisposeStrings}));
}

// With reuseBuffers a buffer given back comes out again for the next NewBuffer of its size,
// zeroed and accounted as a new one; another size gets fresh storage. Off, every buffer is a
// fresh allocation (which may land where the last one was).
TEST(HarnessAccounting, ReusedBuffersComeBackZeroedAndAccounted) {
  for (const bool reuse : {true, false}) {
    StandInHost host;
    host.expectViolations = true;
    host.reuseBuffers = reuse;
    const HostInData& in = host.inData();
    const HostUtilityTable& u = *in.utility;
    PixelBuffer first;
    ASSERT_EQ(u.newBuffer(in.ref, 6, 5, 1, &first), 0);
    std::memset(first.data, 0xab, 4 * 6);  // row 0
    const uint8_t* firstData = first.data;
    ASSERT_EQ(u.disposeBuffer(in.ref, &first), 0);
    PixelBuffer second;
    ASSERT_EQ(u.newBuffer(in.ref, 6, 5, 1, &second), 0);
    if (reuse) {
      EXPECT_EQ(second.data, firstData);
    }
    for (int32_t y = 0; y < second.height; ++y) {
      for (int32_t i = 0; i < 4 * second.width; ++i) {
        ASSERT_EQ(second.data[y * second.rowBytes + i], 0) << "row " << y << ", byte " << i;
      }
    }
    EXPECT_EQ(host.outstanding().buffers, 1);
    PixelBuffer other;
    ASSERT_EQ(u.newBuffer(in.ref, 7, 5, 1, &other), 0);  // another size: fresh storage
    EXPECT_NE(other.data, second.data);
    EXPECT_EQ(u.disposeBuffer(in.ref, &second), 0);
    EXPECT_EQ(u.disposeBuffer(in.ref, &other), 0);
    EXPECT_NE(u.disposeBuffer(in.ref, &second), 0);  // given back already, though kept
    EXPECT_EQ(ViolatedServices(host), std::vector<Service>{Service::DisposeBuffer});
    EXPECT_TRUE(host.outstanding().none());
    EXPECT_TRUE(host.guardsIntact());
  }
}

TEST(HarnessFaults, TheChosenCallAnswersTheChosenCode) {
  StandInHost host;
  host.expectViolations = true;
  const HostInData& in = host.inData();
  host.failCall(Service::NewHandle, 2, 9);
  host.abortAt(3, -7);
  const HostHandle first = in.utility->newHandle(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(in.utility->newHandle(8), nullptr);
  EXPECT_NE(in.utility->newHandle(8), nullptr);
  const int32_t aborts[] = {in.checkAbort(in.ref), in.checkAbort(in.ref), in.checkAbort(in.ref),
                            in.checkAbort(in.ref)};
  EXPECT_EQ(aborts[0], 0);
  EXPECT_EQ(aborts[1], 0);
  EXPECT_EQ(aborts[2], -7);
  EXPECT_EQ(aborts[3], 0);
  EXPECT_EQ(host.outstanding().handles, 2);

  // A fault armed on an event takes effect for the calls after it.
  host.clearFaults();
  host.onCall = [&host](const harness::Call& call) {
    if (call.service == Service::LookupTable && call.args[1] == ReleaseSecondTable &&
        host.callNumber(Service::LookupTable) == 4) {
      host.failCall(Service::LookupTable, 5, 31);
    }
  };
  const uint8_t* table = nullptr;
  std::vector<int32_t> codes;
  for (int i = 0; i < 3; ++i) {
    codes.push_back(in.utility->lookupTable(in.ref, LookupSecondTable, &table));
    codes.push_back(in.utility->lookupTable(in.ref, ReleaseSecondTable));
  }
  // The refused acquisition holds nothing, so its release is refused too, and is the caller's
  // mistake.
  EXPECT_EQ(codes, (std::vector<int32_t>{0, 0, 0, 0, 31, harness::kHostBadRequest}));
  EXPECT_EQ(ViolatedServices(host), std::vector<Service>{Service::LookupTable});
}

TEST(HarnessFaults, RefusedStringsCanStillLeaveASetToRelease) {
  static const char* const kTexts[] = {"a", reinterpret_cast<const char*>(~uintptr_t{0})};
  for (const bool store : {false, true}) {
    StandInHost host;
    host.failCall(Service::RegisterStrings, 1, 9);
    host.storeSetOnFailure = store;
    StringSet set = nullptr;
    EXPECT_EQ(host.inData().registerStrings(kTexts, 0x1006, "Vorlane", 1, &set), 9);
    EXPECT_EQ(set != nullptr, store);
    EXPECT_EQ(host.outstanding().stringSets, store ? 1 : 0);
  }
}

TEST(HarnessLayout, BottomUpRowsRunBackwardsInMemory) {
  StandInHost host;
  harness::FrameSetup setup;
  setup.outputWidth = 3;
  setup.outputHeight = 4;
  setup.bottomUp = true;
  host.setFrame(setup);
  const PixelBuffer& output = host.output();
  EXPECT_EQ(output.rowBytes, -12);
  EXPECT_EQ(output.extent.bottom, 4);
  EXPECT_EQ(output.extent.right, 3);
  PixelAt(output, 0, 0)->red = 11;
  PixelAt(output, 2, 3)->red = 23;

  const harness::Image image = host.outputImage();
  EXPECT_EQ(image.at(0, 0).red, 11);
  EXPECT_EQ(image.at(2, 3).red, 23);
  EXPECT_EQ(image.pixels[11].red, 23);  // top row first
  // Row 3 sits lowest in memory: writing before row 0 would be writing past the buffer.
  EXPECT_LT(PixelAt(output, 0, 3), PixelAt(output, 0, 0));
  EXPECT_TRUE(host.guardsIntact());
}

TEST(HarnessLayout, GuardsShowWritesOutsideEveryBuffer) {
  struct Stray {
    const char* name;
    int x, y;
  };
  const Stray strays[] = {{"row before", 0, -1}, {"row after", 3, 3}, {"past a row's end", 4, 1}};
  for (const bool bottomUp : {false, true}) {
    harness::FrameSetup setup;
    setup.outputWidth = setup.inputWidth = 4;
    setup.outputHeight = setup.inputHeight = 3;
    setup.bottomUp = bottomUp;
    setup.rowPaddingPixels = 1;
    for (const char* which : {"output", "input", "temporary"}) {
      for (const Stray& stray : strays) {
        SCOPED_TRACE(std::string(bottomUp ? "bottom-up " : "top-down ") + which + ", " +
                     stray.name);
        StandInHost host;
        host.setFrame(setup);
        const HostInData& in = host.inData();
        PixelBuffer temporary;
        ASSERT_EQ(in.utility->newBuffer(in.ref, 4, 3, 1, &temporary), 0);
        EXPECT_EQ(temporary.rowBytes, bottomUp ? -20 : 20);
        // The services write every pixel and nothing more.
        in.utility->fillBuffer(in.ref, nullptr, nullptr, &host.output());
        in.utility->copyBuffer(in.ref, &host.slot(0).u.layer, &temporary, nullptr, nullptr);
        ASSERT_TRUE(host.guardsIntact());

        const std::string name = which;
        const PixelBuffer& target = name == "output"  ? host.output()
                                    : name == "input" ? host.slot(0).u.layer
                                                      : temporary;
        PixelAt(target, stray.x, stray.y)->alpha ^= 1;
        EXPECT_FALSE(host.guardsIntact());
        // Still seen once the buffer is given back.
        ASSERT_EQ(in.utility->disposeBuffer(in.ref, &temporary), 0);
        EXPECT_FALSE(host.guardsIntact());
      }
    }
  }
}

TEST(HarnessAccounting, MathsAreCountedAlwaysAndLoggedOnRequest) {
  StandInHost host;
  const HostUtilityTable& u = *host.inData().utility;
  EXPECT_EQ(u.sqrt(2.25), 1.5);
  EXPECT_EQ(u.ceil(-0.5), 0.0);
  EXPECT_TRUE(host.calls().empty());
  host.logMaths = true;
  EXPECT_EQ(u.sqrt(6.25), 2.5);

  EXPECT_EQ(host.count(Service::Sqrt), 2);
  EXPECT_EQ(host.count(Service::Ceil), 1);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].real, 6.25);
  EXPECT_EQ(host.calls()[0].realResult, 2.5);
}

TEST(HarnessModule, AModuleThatCannotBeLoadedIsNamedInTheError) {
  const std::string path = "no-such-directory/vorlane-missing.module";
  try {
    harness::Module module(path);
    FAIL() << "loaded " << module.path();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
}

int32_t FakeEntry(int32_t command, HostInData* in, HostOutData* out, ParamSlot**, PixelBuffer*,
                  void*) {
  if (command == 1) {
    out->global = reinterpret_cast<GlobalData>(in->utility->newHandle(4));
  } else if (command == 3) {
    in->utility->disposeHandle(reinterpret_cast<HostHandle>(out->global));
    out->global = nullptr;
  } else if (command == 0) {
    in->utility->sprintf(out->message, "v%ld.%ld %s", 1L, -2L, "x");
  }
  return 0;
}

TEST(HarnessCommands, GlobalHandleTravelsBackAsARealHostPassesIt) {
  StandInHost host(FakeEntry);
  ASSERT_EQ(host.globalSetUp(), 0);
  EXPECT_NE(host.inData().global, nullptr);
  EXPECT_EQ(host.inData().global, host.outData().global);
  host.outData().global = nullptr;
  ASSERT_EQ(host.about(), 0);
  EXPECT_STREQ(host.outData().message, "v1.-2 x");
  ASSERT_EQ(host.globalTearDown(), 0);
  EXPECT_TRUE(host.outstanding().none());
}

}  // namespace
