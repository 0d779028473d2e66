// The stand-in host against calls no correct module makes: every service survives them,
// refuses them and logs each as a protocol violation, which fails the test that sees it. And
// buffers of every layout a host may lend: any row bytes, any width and height.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/support/resources.h"

namespace {

using harness::Service;
using harness::StandInHost;

constexpr int64_t kBad = harness::kHostBadRequest;
constexpr int64_t kNull = 0;  // a pointer result refused

// A host whose frame has a small input layer and output, with a temporary buffer lent, a
// buffer given back, a string set and a handle: the things a bad call can get wrong.
struct Scene {
  Scene() {
    host.expectViolations = true;
    harness::FrameSetup setup;
    setup.inputWidth = setup.outputWidth = 3;
    setup.inputHeight = setup.outputHeight = 2;
    host.setFrame(setup);
    EXPECT_EQ(u().newBuffer(in().ref, 3, 2, 1, &temporary), 0);
    EXPECT_EQ(u().newBuffer(in().ref, 3, 2, 1, &disposed), 0);
    EXPECT_EQ(u().disposeBuffer(in().ref, &disposed), 0);
    static const char* const kTexts[] = {"zero", "one",
                                         reinterpret_cast<const char*>(~uintptr_t{0})};
    EXPECT_EQ(in().registerStrings(kTexts, 0x1006, "Vorlane", 1, &set), 0);
    handle = u().newHandle(4);
  }
  const HostInData& in() { return host.inData(); }
  const HostUtilityTable& u() { return *host.inData().utility; }
  int64_t Address(const void* pointer) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
  }

  StandInHost host;
  PixelBuffer temporary{};
  PixelBuffer disposed{};
  StringSet set = nullptr;
  HostHandle handle = nullptr;
  HostRect rect{0, 0, 2, 3};
  BlendRecord blend{2, 0, 255, 0, 0x8000};
};

struct BadCall {
  const char* name;
  Service service;
  std::function<int64_t(Scene&)> call;
  int64_t expected;
};

// One of the host's records with one field changed.
PixelBuffer Changed(PixelBuffer record, int32_t PixelBuffer::*field, int32_t by) {
  record.*field += by;
  return record;
}

const BadCall kBadCalls[] = {
    {"FillBuffer of a null record", Service::FillBuffer,
     [](Scene& s) { return s.u().fillBuffer(s.in().ref, nullptr, nullptr, nullptr); }, kBad},
    {"FillBuffer of a record one pixel wider than the output", Service::FillBuffer,
     [](Scene& s) {
       PixelBuffer wider = Changed(s.host.output(), &PixelBuffer::width, 1);
       return s.u().fillBuffer(s.in().ref, nullptr, nullptr, &wider);
     },
     kBad},
    {"FillBuffer of a record with width -1 that the host did not lend", Service::FillBuffer,
     [](Scene& s) {
       PixelBuffer negative = s.host.output();
       negative.width = -1;
       return s.u().fillBuffer(s.in().ref, nullptr, nullptr, &negative);
     },
     kBad},
    {"FillBuffer of a record one row taller than the output", Service::FillBuffer,
     [](Scene& s) {
       PixelBuffer taller = Changed(s.host.output(), &PixelBuffer::height, 1);
       return s.u().fillBuffer(s.in().ref, nullptr, nullptr, &taller);
     },
     kBad},
    {"FillBuffer of a buffer given back", Service::FillBuffer,
     [](Scene& s) { return s.u().fillBuffer(s.in().ref, nullptr, nullptr, &s.disposed); }, kBad},
    {"FillBuffer of the input layer", Service::FillBuffer,
     [](Scene& s) {
       return s.u().fillBuffer(s.in().ref, nullptr, nullptr, &s.host.slot(0).u.layer);
     },
     kBad},
    {"FillBuffer with an EffectRef no host made", Service::FillBuffer,
     [](Scene& s) {
       int32_t stranger = 0;
       return s.u().fillBuffer(reinterpret_cast<EffectRef>(&stranger), nullptr, nullptr,
                               &s.host.output());
     },
     kBad},
    {"CopyBuffer into the input layer", Service::CopyBuffer,
     [](Scene& s) {
       return s.u().copyBuffer(s.in().ref, &s.host.output(), &s.host.slot(0).u.layer, nullptr,
                               nullptr);
     },
     kBad},
    {"CopyBuffer from a record with other row bytes", Service::CopyBuffer,
     [](Scene& s) {
       PixelBuffer strided = Changed(s.host.slot(0).u.layer, &PixelBuffer::rowBytes, 4);
       return s.u().copyBuffer(s.in().ref, &strided, &s.host.output(), nullptr, nullptr);
     },
     kBad},
    {"CopyBuffer from a null source", Service::CopyBuffer,
     [](Scene& s) {
       return s.u().copyBuffer(s.in().ref, nullptr, &s.host.output(), nullptr, nullptr);
     },
     kBad},
    {"CompositeBuffer with a null rectangle", Service::CompositeBuffer,
     [](Scene& s) {
       return s.u().compositeBuffer(s.in().ref, 1, 1, 0, nullptr, &s.temporary, &s.blend, nullptr,
                                    0, 0, &s.host.output());
     },
     kBad},
    {"CompositeBuffer with a null blend record", Service::CompositeBuffer,
     [](Scene& s) {
       return s.u().compositeBuffer(s.in().ref, 1, 1, 0, &s.rect, &s.temporary, nullptr, nullptr, 0,
                                    0, &s.host.output());
     },
     kBad},
    {"CompositeBuffer from a buffer given back", Service::CompositeBuffer,
     [](Scene& s) {
       return s.u().compositeBuffer(s.in().ref, 1, 1, 0, &s.rect, &s.disposed, &s.blend, nullptr, 0,
                                    0, &s.host.output());
     },
     kBad},
    {"CompositeBuffer onto the input layer", Service::CompositeBuffer,
     [](Scene& s) {
       return s.u().compositeBuffer(s.in().ref, 1, 1, 0, &s.rect, &s.temporary, &s.blend, nullptr,
                                    0, 0, &s.host.slot(0).u.layer);
     },
     kBad},
    {"NewBuffer with no record to fill", Service::NewBuffer,
     [](Scene& s) { return s.u().newBuffer(s.in().ref, 3, 2, 1, nullptr); }, kBad},
    {"DisposeBuffer of a buffer given back", Service::DisposeBuffer,
     [](Scene& s) { return s.u().disposeBuffer(s.in().ref, &s.disposed); }, kBad},
    {"DisposeBuffer of the output, which NewBuffer did not make", Service::DisposeBuffer,
     [](Scene& s) { return s.u().disposeBuffer(s.in().ref, &s.host.output()); }, kBad},
    {"DisposeBuffer of a changed record", Service::DisposeBuffer,
     [](Scene& s) {
       PixelBuffer narrower = Changed(s.temporary, &PixelBuffer::width, -1);
       return s.u().disposeBuffer(s.in().ref, &narrower);
     },
     kBad},
    {"LookupTable release with no table held", Service::LookupTable,
     [](Scene& s) { return s.u().lookupTable(s.in().ref, ReleaseMultiplyTable); }, kBad},
    {"LookupTable of an unknown kind", Service::LookupTable,
     [](Scene& s) { return s.u().lookupTable(s.in().ref, 4); }, kBad},
    {"LookupTable acquisition with no address", Service::LookupTable,
     [](Scene& s) {
       return s.u().lookupTable(s.in().ref, LookupMultiplyTable, static_cast<void*>(nullptr));
     },
     kBad},
    {"CheckAbort with an EffectRef no host made", Service::CheckAbort,
     [](Scene& s) { return s.in().checkAbort(reinterpret_cast<EffectRef>(&s.rect)); }, kBad},
    {"AddParam of a null slot", Service::AddParam,
     [](Scene& s) { return s.in().addParam(s.in().ref, -1, nullptr); }, kBad},
    {"AddParam at index 0 instead of appending", Service::AddParam,
     [](Scene& s) {
       ParamSlot slot{};
       return s.in().addParam(s.in().ref, 0, &slot);
     },
     kBad},
    {"RegisterStrings of a null table", Service::RegisterStrings,
     [](Scene& s) {
       StringSet set = nullptr;
       return s.in().registerStrings(nullptr, 0x1006, "Vorlane", 1, &set);
     },
     kBad},
    {"RegisterStrings with a null entry", Service::RegisterStrings,
     [](Scene& s) {
       static const char* const kHoled[] = {"zero", nullptr,
                                            reinterpret_cast<const char*>(~uintptr_t{0})};
       StringSet set = nullptr;
       return s.in().registerStrings(kHoled, 0x1006, "Vorlane", 1, &set);
     },
     kBad},
    {"RegisterStrings of a table with no end mark", Service::RegisterStrings,
     [](Scene& s) {
       const std::vector<const char*> endless(5000, "text");
       StringSet set = nullptr;
       return s.in().registerStrings(endless.data(), 0x1006, "Vorlane", 1, &set);
     },
     kBad},
    {"GetString past the set's end", Service::GetString,
     [](Scene& s) { return s.Address(s.in().getString(s.set, 2)); }, kNull},
    {"GetString of a set the host does not hold", Service::GetString,
     [](Scene& s) { return s.Address(s.in().getString(reinterpret_cast<StringSet>(&s.rect), 0)); },
     kNull},
    {"DisposeStrings of a set the host does not hold", Service::DisposeStrings,
     [](Scene& s) { return s.in().disposeStrings(reinterpret_cast<StringSet>(&s.rect)); }, kBad},
    {"NewHandle of no bytes", Service::NewHandle,
     [](Scene& s) { return s.Address(s.u().newHandle(0)); }, kNull},
    {"DisposeHandle of a handle given back", Service::DisposeHandle,
     [](Scene& s) {
       EXPECT_EQ(s.u().disposeHandle(s.handle), 0);
       return s.u().disposeHandle(s.handle);
     },
     kBad},
    {"sprintf into nothing", Service::Sprintf,
     [](Scene& s) { return s.u().sprintf(nullptr, "%ld", 1L); }, -1},
    {"sprintf of a text longer than the message", Service::Sprintf,
     [](Scene& s) {
       const std::string text(300, 'x');
       const int written = s.u().sprintf(s.host.outData().message, "%s", text.c_str());
       EXPECT_EQ(std::strlen(s.host.outData().message), kMessageBytes - 1);
       return written;
     },
     300},
    {"strcpy from nothing", Service::Strcpy,
     [](Scene& s) { return s.Address(s.u().strcpy(s.host.outData().message, nullptr)); }, kNull},
    {"strcpy of a text longer than the message", Service::Strcpy,
     [](Scene& s) {
       const std::string text(256, 'y');
       char* copied = s.u().strcpy(s.host.outData().message, text.c_str());
       EXPECT_EQ(std::strlen(s.host.outData().message), kMessageBytes - 1);
       return copied == s.host.outData().message ? int64_t{1} : int64_t{0};
     },
     1},
};

TEST(HarnessProtocol, EveryServiceRefusesAndLogsACallNoModuleShouldMake) {
  for (const BadCall& bad : kBadCalls) {
    SCOPED_TRACE(bad.name);
    Scene scene;
    ASSERT_TRUE(test_support::NoViolations(scene.host));
    const std::vector<Pixel8> output = scene.host.outputImage().pixels;

    EXPECT_EQ(bad.call(scene), bad.expected);

    ASSERT_EQ(scene.host.violations().size(), 1u);
    EXPECT_EQ(scene.host.violations()[0].service, bad.service) << scene.host.violations()[0].what;
    EXPECT_FALSE(scene.host.violations()[0].what.empty());
    EXPECT_TRUE(scene.host.guardsIntact());
    const std::vector<Pixel8> after = scene.host.outputImage().pixels;
    EXPECT_EQ(std::memcmp(after.data(), output.data(), after.size() * sizeof(Pixel8)), 0)
        << "a refused call changed the output";
  }
}

void ViolateOnce() {
  StandInHost host;
  host.inData().utility->disposeHandle(nullptr);
}

TEST(HarnessProtocol, AViolationFailsTheTestThatSeesIt) {
  EXPECT_NONFATAL_FAILURE(ViolateOnce(), "protocol violation in DisposeHandle");
}

TEST(HarnessProtocol, ACorrectCallLogsNothing) {
  Scene scene;
  scene.host.expectViolations = false;
  const HostUtilityTable& u = scene.u();
  EXPECT_EQ(u.fillBuffer(scene.in().ref, nullptr, nullptr, &scene.host.output()), 0);
  EXPECT_EQ(u.compositeBuffer(scene.in().ref, 1, 1, 0, &scene.rect, &scene.temporary, &scene.blend,
                              nullptr, 0, 0, &scene.host.output()),
            0);
  EXPECT_EQ(u.disposeBuffer(scene.in().ref, &scene.temporary), 0);
  EXPECT_EQ(u.disposeHandle(scene.handle), 0);
  EXPECT_EQ(scene.in().disposeStrings(scene.set), 0);
  EXPECT_TRUE(test_support::NoViolations(scene.host));
  EXPECT_TRUE(test_support::NothingOutstanding(scene.host.outstanding()));
}

TEST(HarnessFaults, ARefusedAcquisitionCanStillHandOutItsTable) {
  for (const int32_t kind : {LookupMultiplyTable, LookupSecondTable}) {
    for (const bool store : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (store ? ", stored" : ", not stored"));
      StandInHost host;
      host.storeTableOnRefusal = store;
      host.failCall(Service::LookupTable, 1, 9);
      const HostInData& in = host.inData();
      const uint8_t* table = nullptr;
      EXPECT_EQ(in.utility->lookupTable(in.ref, kind, &table), 9);
      EXPECT_EQ(table != nullptr, store);
      EXPECT_EQ(host.outstanding().tables, store ? 1 : 0);
      if (store) {
        // Held like any other table until its release.
        const int32_t release =
            kind == LookupMultiplyTable ? ReleaseMultiplyTable : ReleaseSecondTable;
        EXPECT_EQ(in.utility->lookupTable(in.ref, release), 0);
      }
      EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
      EXPECT_TRUE(test_support::NoViolations(host));
    }
  }
}

TEST(HarnessLayout, BuffersTakeAnyRowBytesAndAnySize) {
  struct Case {
    const char* name;
    int32_t width, height;
    harness::RowLayout layout;
    int32_t rowBytes;  // 4 x max(width, 0) + padding, negative bottom-up
  };
  const Case cases[] = {
      {"odd padding, top-down", 3, 4, {false, 5}, 17},
      {"odd padding, bottom-up", 3, 4, {true, 1}, -13},
      {"large padding", 2, 3, {false, 4000}, 4008},
      {"no columns, rows of padding", 0, 3, {false, 7}, 7},
      {"width -1", -1, 3, {true, 2}, -2},
      {"no rows", 5, 0, {false, 0}, 20},
      {"height -7", 5, -7, {false, 3}, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInHost host;
    harness::FrameSetup setup;
    setup.inputWidth = setup.outputWidth = c.width;
    setup.inputHeight = setup.outputHeight = c.height;
    setup.outputRows = c.layout;
    // The input layer the other way up, without padding, so the copy crosses layouts.
    setup.inputRows = harness::RowLayout{!c.layout.bottomUp, 0};
    host.setFrame(setup);
    const PixelBuffer& output = host.output();
    EXPECT_EQ(output.rowBytes, c.rowBytes);
    EXPECT_EQ(output.width, c.width);
    EXPECT_EQ(output.height, c.height);
    const size_t pixels = c.width > 0 && c.height > 0 ? size_t(c.width) * size_t(c.height) : 0;
    std::vector<Pixel8> pattern(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      pattern[i] = Pixel8{static_cast<uint8_t>(i + 1), 2, 3, static_cast<uint8_t>(200 - i)};
    }
    host.setInputPixels(pattern);
    const HostInData& in = host.inData();

    EXPECT_EQ(
        in.utility->copyBuffer(in.ref, &host.slot(0).u.layer, &host.output(), nullptr, nullptr), 0);
    const std::vector<Pixel8> copied = host.outputImage().pixels;
    ASSERT_EQ(copied.size(), pixels);
    EXPECT_TRUE(pixels == 0 ||
                std::memcmp(copied.data(), pattern.data(), pixels * sizeof(Pixel8)) == 0);
    EXPECT_TRUE(host.guardsIntact());

    EXPECT_EQ(in.utility->fillBuffer(in.ref, nullptr, nullptr, &host.output()), 0);
    for (const Pixel8& p : host.outputImage().pixels) {
      ASSERT_EQ(p.alpha | p.red | p.green | p.blue, 0);
    }
    EXPECT_TRUE(host.guardsIntact());
    EXPECT_TRUE(test_support::NoViolations(host));
  }
}

TEST(HarnessLayout, NewBufferGrantsEmptyBuffersInTheFramesLayout) {
  StandInHost host;
  harness::FrameSetup setup;
  setup.newBufferRows = harness::RowLayout{true, 3};
  host.setFrame(setup);
  const HostInData& in = host.inData();
  struct Size {
    int32_t width, height, rowBytes;
  };
  for (const Size size : {Size{0, 5, -3}, Size{4, 0, -19}, Size{0, 0, -3}, Size{2, 2, -11}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    PixelBuffer buffer;
    ASSERT_EQ(in.utility->newBuffer(in.ref, size.width, size.height, 1, &buffer), 0);
    EXPECT_EQ(buffer.rowBytes, size.rowBytes);
    EXPECT_EQ(in.utility->fillBuffer(in.ref, nullptr, nullptr, &buffer), 0);
    EXPECT_EQ(in.utility->disposeBuffer(in.ref, &buffer), 0);
  }
  PixelBuffer refused;
  EXPECT_EQ(in.utility->newBuffer(in.ref, -1, 5, 1, &refused), harness::kHostOutOfMemory);
  EXPECT_TRUE(host.guardsIntact());
  EXPECT_TRUE(test_support::NoViolations(host));
  EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
}

}  // namespace
