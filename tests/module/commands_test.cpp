// The entry point's commands other than parameter set-up and render: about, global set-up and
// tear-down, and the commands without a handler, driven through the stand-in host.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/module/module_fixture.h"
#include "tests/support/image_compare.h"

namespace {

using harness::Service;
using harness::StandInHost;
using module_test::AsPointer;
using module_test::BytesOf;
using module_test::CallsOf;
using module_test::FillCanary;
using module_test::LoadedModule;
using module_test::SameBytes;

const std::string kAboutFormat =
    std::string(
        "Vorlane, v%ld.%ld\r\r"
        "Copyright 2026 the Vorlane developers. All rights reserved.\r\r"
        "Draws a thick ellipse") +
    std::string(46, ' ');
const char kSetUpFailedMessage[] = "Vorlane could not be initialized.";

// Flags the host had set before global set-up; the effect must keep every one of them.
constexpr uint32_t kHostFlags = 0x80020013;

// Out data's bytes with `flags` at 0x44 and `text` (with its NUL) at 0x48 put over `before`.
std::vector<uint8_t> WithFlagsAndMessage(std::vector<uint8_t> before, uint32_t flags,
                                         const char* text) {
  for (int i = 0; i < 4; ++i) {
    before[0x44 + i] = static_cast<uint8_t>(flags >> (8 * i));
  }
  std::memcpy(&before[0x48], text, std::strlen(text) + 1);
  return before;
}

GlobalBlock* BlockOf(GlobalData global) {
  return *global;
}

class HostCommands : public LoadedModule {};

TEST_F(HostCommands, AboutFormatsTheTextWithVersionOneZero) {
  ASSERT_EQ(host_.globalSetUp(), 0);
  FillCanary(host_.outData().message);
  host_.clearCalls();

  EXPECT_EQ(host_.about(), 0);

  const std::string expected = std::string(
                                   "Vorlane, v1.0\r\r"
                                   "Copyright 2026 the Vorlane developers. All rights reserved.\r\r"
                                   "Draws a thick ellipse") +
                               std::string(46, ' ');
  ASSERT_EQ(std::strlen(host_.outData().message), expected.size());
  EXPECT_EQ(std::memcmp(host_.outData().message, expected.c_str(), expected.size() + 1), 0);

  // The format is the host's copy of string 0, formatted with the host's sprintf.
  const auto getString = CallsOf(host_, Service::GetString);
  ASSERT_EQ(getString.size(), 1u);
  EXPECT_EQ(AsPointer<StringSet>(getString[0].args[0]), BlockOf(host_.inData().global)->strings);
  EXPECT_EQ(getString[0].args[1], 0);
  const auto sprintfs = CallsOf(host_, Service::Sprintf);
  ASSERT_EQ(sprintfs.size(), 1u);
  EXPECT_EQ(sprintfs[0].text, kAboutFormat);
  EXPECT_EQ(AsPointer<char*>(sprintfs[0].args[0]), host_.outData().message);
}

// A second handle that the host shows in out data where the rules read in data's, so that a
// read of the wrong record's handle shows. Its block holds a string set of its own, registered
// with the host, whose about text differs.
struct DecoyGlobal {
  explicit DecoyGlobal(StandInHost& host) : host_(host) {
    entries_[0] = "decoy %ld.%ld";
    entries_[1] = reinterpret_cast<const char*>(UINTPTR_MAX);
    EXPECT_EQ(host.inData().registerStrings(entries_, 0, "decoy", 1, &block_.strings), 0);
    slot_ = &block_;
  }
  ~DecoyGlobal() { host_.inData().disposeStrings(strings_); }
  DecoyGlobal(const DecoyGlobal&) = delete;
  DecoyGlobal& operator=(const DecoyGlobal&) = delete;

  GlobalData handle() { return &slot_; }
  GlobalBlock& block() { return block_; }
  void keepStrings() { strings_ = block_.strings; }

 private:
  StandInHost& host_;
  const char* entries_[2];
  GlobalBlock block_{nullptr};
  GlobalBlock* slot_ = nullptr;
  StringSet strings_ = nullptr;
};

TEST_F(HostCommands, AboutReadsTheStringsThroughInDatasGlobal) {
  ASSERT_EQ(host_.globalSetUp(), 0);
  DecoyGlobal decoy(host_);
  decoy.keepStrings();
  host_.outData().global = decoy.handle();

  EXPECT_EQ(host_.about(), 0);

  EXPECT_EQ(std::string(host_.outData().message).rfind("Vorlane, v1.0\r\r", 0), 0u)
      << host_.outData().message;
  host_.outData().global = host_.inData().global;
}

// Tear-down releases the set and the handle that in data presents, and clears the strings of
// the block that out data presents; a host presents the same handle in both, but the two
// records are read for different things.
TEST_F(HostCommands, GlobalTearDownClearsTheStringsThroughOutDatasGlobal) {
  ASSERT_EQ(host_.globalSetUp(), 0);
  const GlobalData held = host_.inData().global;
  const StringSet set = BlockOf(held)->strings;
  DecoyGlobal decoy(host_);
  decoy.keepStrings();
  StringSet stringsAtRelease = nullptr;
  host_.onCall = [&](const harness::Call& call) {
    if (call.service == Service::DisposeStrings) {
      host_.outData().global = decoy.handle();  // after the host set it to the held handle
    }
    if (call.service == Service::DisposeHandle) {
      stringsAtRelease = BlockOf(AsPointer<GlobalData>(call.args.at(0)))->strings;
    }
  };

  EXPECT_EQ(host_.globalTearDown(), 0);
  host_.onCall = nullptr;

  EXPECT_EQ(decoy.block().strings, nullptr);
  EXPECT_EQ(stringsAtRelease, set);
  const auto disposeHandle = CallsOf(host_, Service::DisposeHandle);
  ASSERT_EQ(disposeHandle.size(), 1u);
  EXPECT_EQ(AsPointer<GlobalData>(disposeHandle[0].args.at(0)), held);
  EXPECT_EQ(host_.outData().global, nullptr);
}

TEST_F(HostCommands, GlobalSetUpRegistersTheStringTable) {
  ASSERT_EQ(host_.globalSetUp(), 0);

  const auto registers = CallsOf(host_, Service::RegisterStrings);
  ASSERT_EQ(registers.size(), 1u);
  const harness::Call& call = registers[0];
  ASSERT_EQ(call.args.size(), 5u);
  EXPECT_EQ(call.args[1], 0x1006);
  EXPECT_EQ(call.text, "Vorlane");
  EXPECT_EQ(call.args[3], 1);

  // Ten text addresses, then the all-ones end mark, as wide as an address.
  const auto* table = AsPointer<const uintptr_t*>(call.args[0]);
  const std::vector<std::string> texts = {kAboutFormat,
                                          "Center",
                                          "Width",
                                          "Height",
                                          "Thickness",
                                          "Softness",
                                          "Inside Color",
                                          "Outside Color",
                                          "Composite On Original",
                                          ""};
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(std::string(AsPointer<const char*>(table[i])), texts[i]) << "entry " << i;
  }
  EXPECT_EQ(table[10], UINTPTR_MAX);
}

TEST_F(HostCommands, GlobalSetUpReportsVersionFlagAndHandle) {
  SKIP_UNLESS_MODULE_ABI();
  HostOutData& out = host_.outData();
  FillCanary(out);
  out.flags = kHostFlags;
  std::vector<uint8_t> expected = BytesOf(out);

  ASSERT_EQ(host_.globalSetUp(), 0);

  const auto handles = CallsOf(host_, Service::NewHandle);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].args.at(0), 4);
  const auto handle = AsPointer<GlobalData>(handles[0].result);
  ASSERT_NE(handle, nullptr);

  // Only version, global and the one flag change.
  const uint32_t version = 0x80001;
  std::memcpy(&expected[0x00], &version, 4);
  std::memcpy(&expected[0x24], &handle, 4);
  const uint32_t flags = kHostFlags | 0x400;
  std::memcpy(&expected[0x44], &flags, 4);
  EXPECT_TRUE(SameBytes(BytesOf(out), expected));

  EXPECT_NE(BlockOf(handle)->strings, nullptr);
  EXPECT_EQ(host_.outstanding().stringSets, 1);
  EXPECT_EQ(host_.outstanding().handles, 1);
}

TEST_F(HostCommands, FailedGlobalSetUpLeavesNothingAndSaysSo) {
  SKIP_UNLESS_MODULE_ABI();
  struct Case {
    const char* name;
    Service failing;
    bool storeSetOnFailure;
    int32_t expectedError;
    int expectedDisposeStrings;
    int expectedNewHandle;
  };
  const Case cases[] = {
      {"strings refused, set stored anyway", Service::RegisterStrings, true, 9, 1, 0},
      {"strings refused, no set", Service::RegisterStrings, false, 9, 0, 0},
      {"no memory for the handle", Service::NewHandle, false, 4, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInHost host(module_.entry());
    host.failCall(c.failing, 1, 9);
    host.storeSetOnFailure = c.storeSetOnFailure;
    HostOutData& out = host.outData();
    FillCanary(out);
    out.flags = kHostFlags;
    const std::vector<uint8_t> before = BytesOf(out);

    EXPECT_EQ(host.globalSetUp(), c.expectedError);

    EXPECT_TRUE(SameBytes(BytesOf(out),
                          WithFlagsAndMessage(before, kHostFlags | 0x100, kSetUpFailedMessage)));
    const auto copies = CallsOf(host, Service::Strcpy);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].text, kSetUpFailedMessage);
    EXPECT_EQ(AsPointer<char*>(copies[0].args[0]), out.message);
    EXPECT_EQ(host.count(Service::DisposeStrings), c.expectedDisposeStrings);
    EXPECT_EQ(host.count(Service::NewHandle), c.expectedNewHandle);
    for (const auto& dispose : CallsOf(host, Service::DisposeStrings)) {
      EXPECT_NE(dispose.args.at(0), 0);
    }
    EXPECT_TRUE(host.outstanding().none());
  }
}

TEST_F(HostCommands, GlobalTearDownGivesBackTheSetAndHandle) {
  ASSERT_EQ(host_.globalSetUp(), 0);
  const GlobalData handle = host_.outData().global;
  const StringSet set = BlockOf(handle)->strings;

  // The block dies with its handle: look at it as the handle is given back.
  StringSet stringsAtRelease = set;
  host_.onCall = [&](const harness::Call& call) {
    if (call.service == Service::DisposeHandle) {
      stringsAtRelease = BlockOf(AsPointer<GlobalData>(call.args.at(0)))->strings;
    }
  };
  host_.clearCalls();

  EXPECT_EQ(host_.globalTearDown(), 0);

  EXPECT_EQ(host_.outData().global, nullptr);
  EXPECT_EQ(stringsAtRelease, nullptr);
  const auto disposeStrings = CallsOf(host_, Service::DisposeStrings);
  ASSERT_EQ(disposeStrings.size(), 1u);
  EXPECT_EQ(AsPointer<StringSet>(disposeStrings[0].args.at(0)), set);
  const auto disposeHandle = CallsOf(host_, Service::DisposeHandle);
  ASSERT_EQ(disposeHandle.size(), 1u);
  EXPECT_EQ(AsPointer<GlobalData>(disposeHandle[0].args.at(0)), handle);
  EXPECT_TRUE(host_.outstanding().none());
}

TEST_F(HostCommands, GlobalTearDownReturnsZeroWhateverTheHostAnswers) {
  ASSERT_EQ(host_.globalSetUp(), 0);
  host_.failCall(Service::DisposeStrings, 1, 5);
  host_.failCall(Service::DisposeHandle, 1, 6);

  EXPECT_EQ(host_.globalTearDown(), 0);
  EXPECT_EQ(host_.outData().global, nullptr);
}

TEST_F(HostCommands, EveryResourceIsGivenBackAfterAFullSession) {
  EXPECT_EQ(host_.globalSetUp(), 0);
  EXPECT_EQ(host_.paramSetUp(), 0);
  EXPECT_EQ(host_.about(), 0);
  EXPECT_EQ(host_.globalTearDown(), 0);
  EXPECT_TRUE(host_.outstanding().none());
}

// Records laid out as a host would pass them, every byte a canary, so that a command that
// writes anything, or reads a service through them, shows.
struct CanaryRecords {
  HostInData in;
  HostOutData out;
  ParamSlot slots[9];
  ParamSlot* params[9];
  PixelBuffer output;
  uint8_t extra[64];

  CanaryRecords() {
    FillCanary(in, 0x11);
    FillCanary(out, 0x22);
    FillCanary(slots, 0x33);
    for (int i = 0; i < 9; ++i) {
      params[i] = &slots[i];
    }
    FillCanary(output, 0x44);
    FillCanary(extra, 0x55);
  }
};

// Command numbers with no handler: the gaps and the far side of the handled ones, negative
// numbers (above 11 unsigned), and numbers whose low 16 bits name a handled command, which a
// dispatch on a 16-bit command would wrongly take.
const uint32_t kUnhandledCommands[] = {
    2,       5,          6,          7,          8,          9,          10,
    12,      0xffffffff, 0x80000000, 0x7fffffff, 0x10000,    0x10001,    0x10003,
    0x10004, 0x1000b,    0xffff0000, 0xffff0001, 0xffff000b, 0x8000000b, 0x0100000b,
};

TEST_F(HostCommands, CommandsWithoutAHandlerReturnZeroAndWriteNothing) {
  for (const uint32_t bits : kUnhandledCommands) {
    const auto command = static_cast<int32_t>(bits);
    SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << bits);
    CanaryRecords records;
    const CanaryRecords before = records;

    EXPECT_EQ(module_.entry()(command, &records.in, &records.out, records.params, &records.output,
                              records.extra),
              0);

    EXPECT_TRUE(SameBytes(BytesOf(records.in), BytesOf(before.in)));
    EXPECT_TRUE(SameBytes(BytesOf(records.out), BytesOf(before.out)));
    EXPECT_TRUE(SameBytes(BytesOf(records.slots), BytesOf(before.slots)));
    EXPECT_TRUE(SameBytes(BytesOf(records.output), BytesOf(before.output)));
    EXPECT_TRUE(SameBytes(BytesOf(records.extra), BytesOf(before.extra)));
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(records.params[i], &records.slots[i]);
    }
  }
}

// The same commands sent with a live host's records, whose services work and keep a log: not
// one service is called, maths included, and out data, the parameter slots and the output's
// pixels keep every byte.
TEST_F(HostCommands, CommandsWithoutAHandlerCallNoService) {
  for (const uint32_t bits : kUnhandledCommands) {
    const auto command = static_cast<int32_t>(bits);
    SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << bits);
    StandInHost host(module_.entry());
    ASSERT_EQ(host.globalSetUp(), 0);
    ASSERT_EQ(host.paramSetUp(), 0);
    host.clearCalls();
    FillCanary(host.outData());
    const std::vector<uint8_t> out = BytesOf(host.outData());
    std::vector<std::vector<uint8_t>> slots;
    for (int i = 0; i < 9; ++i) {
      slots.push_back(BytesOf(host.slot(i)));
    }
    const harness::Image pixels = host.outputImage();

    EXPECT_EQ(host.send(command), 0);

    EXPECT_TRUE(host.calls().empty()) << host.calls().size() << " calls, the first to "
                                      << harness::ServiceName(host.calls().front().service);
    for (int service = 0; service < harness::kServiceCount; ++service) {
      EXPECT_EQ(host.count(static_cast<Service>(service)), 0)
          << harness::ServiceName(static_cast<Service>(service));
    }
    EXPECT_TRUE(SameBytes(BytesOf(host.outData()), out));
    for (int i = 0; i < 9; ++i) {
      EXPECT_TRUE(SameBytes(BytesOf(host.slot(i)), slots[i])) << "slot " << i;
    }
    EXPECT_TRUE(test_support::SameImage(host.outputImage(), pixels));
    EXPECT_EQ(host.globalTearDown(), 0);
  }
}

}  // namespace
