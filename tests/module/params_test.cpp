// Parameter set-up through the stand-in host: the eight records exactly as AddParam receives
// them, the services and constants used to fill them, and the stop at a failing AddParam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/module/module_fixture.h"

namespace {

using harness::Call;
using harness::Service;
using module_test::AsPointer;
using module_test::CallsOf;
using module_test::LoadedModule;
using module_test::SameBytes;

// A ParamSlot as the host sees it: 148 bytes, integers little-endian.
using Record = std::vector<uint8_t>;
constexpr size_t kRecordBytes = 148;

void Put16(Record& record, size_t offset, uint16_t value) {
  record.at(offset) = static_cast<uint8_t>(value);
  record.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void Put32(Record& record, size_t offset, uint32_t value) {
  Put16(record, offset, static_cast<uint16_t>(value));
  Put16(record, offset + 2, static_cast<uint16_t>(value >> 16));
}

void PutBytes(Record& record, size_t offset, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    record.at(offset++) = byte;
  }
}

// kind at 0x0c, name at 0x10 (the rest of the record zero, so the NUL is there already).
Record Declared(uint32_t kind, const char* name) {
  Record record(kRecordBytes, 0);
  Put32(record, 0x0c, kind);
  for (size_t i = 0; name[i] != '\0'; ++i) {
    record.at(0x10 + i) = static_cast<uint8_t>(name[i]);
  }
  return record;
}

Record Point(const char* name, uint32_t x, uint32_t y) {
  Record record = Declared(6, name);
  Put32(record, 0x38, x);
  Put32(record, 0x3c, y);
  Put32(record, 0x44, x);  // default x
  Put32(record, 0x48, y);  // default y
  return record;
}

Record Slider(const char* name, uint32_t value, uint32_t allowedMax, uint32_t sliderHigh,
              uint16_t precision, uint16_t displayFlags) {
  Record record = Declared(2, name);
  Put32(record, 0x38, value);
  Put32(record, 0x7c, 0);  // allowed min
  Put32(record, 0x80, allowedMax);
  Put32(record, 0x84, 0);  // slider low
  Put32(record, 0x88, sliderHigh);
  Put32(record, 0x8c, value);  // default
  Put16(record, 0x90, precision);
  Put16(record, 0x92, displayFlags);
  return record;
}

Record Color(const char* name, std::initializer_list<uint8_t> colour) {
  Record record = Declared(5, name);
  PutBytes(record, 0x38, colour);
  PutBytes(record, 0x3c, colour);  // default
  return record;
}

Record Checkbox(uint32_t label) {
  Record record = Declared(4, "");
  Put32(record, 0x40, label);  // value at 0x38 and default at 0x3c stay 0
  return record;
}

// Host-owned bytes of the record that the test's AddParam changes during every declaration,
// as a host may, each time to a mark of its own: a record that was cleared shows none, and
// the Softness declaration, which reuses the record, must send the Thickness call's marks.
constexpr size_t kHostBytes[] = {0x02, 0x35};

void MarkHostBytes(uint8_t* record, int addParamCall) {
  for (size_t offset : kHostBytes) {
    record[offset] = static_cast<uint8_t>(0xc0 + addParamCall);
  }
}

// The records the eight AddParam calls must carry; the checkbox's label is the address that
// GetString gave for string 8.
std::vector<Record> ExpectedRecords(uint32_t label) {
  Record softness = Slider("Softness", 0x8000, 0x10000, 0x10000, 1, 1);
  MarkHostBytes(softness.data(), 4);  // as the Thickness call left them
  return {
      Point("Center", 0x320000, 0x320000),
      Slider("Width", 0x320000, 0x7D00000, 0x2800000, 1, 0),
      Slider("Height", 0x320000, 0x7D00000, 0x2800000, 1, 0),
      Slider("Thickness", 0x80000, 0x3E80000, 0x320000, 2, 0),
      softness,
      Color("Inside Color", {0xFF, 0xBE, 0xFA, 0xB9}),
      Color("Outside Color", {0xFF, 0x19, 0x19, 0x96}),
      Checkbox(label),
  };
}

class ParamSetUp : public LoadedModule {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.globalSetUp(), 0);
    host_.clearCalls();
    host_.onAddParam = [](int addParamCall, ParamSlot* slot) {
      MarkHostBytes(reinterpret_cast<uint8_t*>(slot), addParamCall);
    };
  }

  StringSet strings() { return (*host_.inData().global)->strings; }

  // What GetString answered for `index`; the last such answer.
  const char* stringFromHost(int32_t index) {
    const char* text = nullptr;
    for (const Call& call : CallsOf(host_, Service::GetString)) {
      if (call.args.at(1) == index) {
        text = AsPointer<const char*>(call.result);
      }
    }
    return text;
  }
};

TEST_F(ParamSetUp, SendsTheEightRecordsByteForByte) {
  SKIP_UNLESS_MODULE_ABI();
  EXPECT_EQ(host_.paramSetUp(), 0);
  EXPECT_EQ(host_.outData().paramCount, 9);

  const char* label = stringFromHost(8);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label, "Composite On Original");
  const std::vector<Record> expected =
      ExpectedRecords(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(label)));
  const auto added = CallsOf(host_, Service::AddParam);
  ASSERT_EQ(added.size(), expected.size());
  for (size_t i = 0; i < added.size(); ++i) {
    EXPECT_TRUE(SameBytes(added[i].bytes, expected[i])) << "declaration " << i + 1;
  }
}

// The fields a slider declaration writes, name aside: the Softness declaration, which does
// not clear the record, must write every one of them again.
struct Field {
  const char* name;
  size_t offset;
  size_t width;
};
const Field kSliderFields[] = {
    {"kind", 0x0c, 4},         {"flags", 0x30, 4},     {"value", 0x38, 4},
    {"valueText", 0x3c, 1},    {"noteText", 0x5c, 1},  {"allowedMin", 0x7c, 4},
    {"allowedMax", 0x80, 4},   {"sliderLow", 0x84, 4}, {"sliderHigh", 0x88, 4},
    {"defaultValue", 0x8c, 4}, {"precision", 0x90, 2}, {"displayFlags", 0x92, 2},
};

// `declared` laid over `left`, the record as the previous AddParam left it: the name with its
// NUL (strcpy writes no further) and every slider field.
Record ReusedSlider(const Record& declared, const char* name, Record left) {
  const size_t nameBytes = std::strlen(name) + 1;
  std::copy_n(declared.begin() + 0x10, nameBytes, left.begin() + 0x10);
  for (const Field& field : kSliderFields) {
    std::copy_n(declared.begin() + field.offset, field.width, left.begin() + field.offset);
  }
  return left;
}

// A host that writes over every byte of the record during each AddParam, as it may: the
// records that follow must still carry every declared field, and zeros wherever the effect
// clears. Softness alone starts from what the host left during the Thickness declaration.
TEST_F(ParamSetUp, EveryDeclaredFieldSurvivesAHostThatRewritesTheRecord) {
  SKIP_UNLESS_MODULE_ABI();
  struct Scribble {
    const char* name;
    // The bytes the host leaves in the record after its addParamCall-th AddParam.
    std::function<Record(int addParamCall)> bytes;
  };
  const Scribble scribbles[] = {
      {"every byte all ones", [](int) { return Record(kRecordBytes, 0xff); }},
      {"a pattern of its own for every call",
       [](int addParamCall) {
         Record record(kRecordBytes);
         module_test::FillCanary(record.data(), record.size(),
                                 static_cast<uint8_t>(0x3b * addParamCall));
         return record;
       }},
  };
  for (const Scribble& scribble : scribbles) {
    SCOPED_TRACE(scribble.name);
    harness::StandInHost host(module_.entry());
    ASSERT_EQ(host.globalSetUp(), 0);
    host.clearCalls();
    host.onAddParam = [&](int addParamCall, ParamSlot* slot) {
      const Record left = scribble.bytes(addParamCall);
      std::memcpy(slot, left.data(), left.size());
    };

    EXPECT_EQ(host.paramSetUp(), 0);

    const auto added = CallsOf(host, Service::AddParam);
    ASSERT_EQ(added.size(), 8u);
    const char* label = AsPointer<const char*>(CallsOf(host, Service::GetString).back().result);
    std::vector<Record> expected =
        ExpectedRecords(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(label)));
    const Record softness = Slider("Softness", 0x8000, 0x10000, 0x10000, 1, 1);
    expected[4] = ReusedSlider(softness, "Softness", scribble.bytes(4));
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_TRUE(SameBytes(added[i].bytes, expected[i])) << "declaration " << i + 1;
    }
  }
}

TEST_F(ParamSetUp, FillsOneRecordWithTheHostsServices) {
  ASSERT_EQ(host_.paramSetUp(), 0);

  // Each declaration: GetString for its name, strcpy of that text into the record's name,
  // then AddParam(ref, -1, the record). The checkbox also takes its label from GetString.
  const int32_t nameStrings[] = {1, 2, 3, 4, 5, 6, 7, 9};
  const auto added = CallsOf(host_, Service::AddParam);
  ASSERT_EQ(added.size(), 8u);
  const auto* slot = AsPointer<const ParamSlot*>(added[0].args.at(2));

  size_t declaration = 0;
  const char* lastString = nullptr;
  int32_t lastIndex = -1;
  bool named = false;
  for (const Call& call : host_.calls()) {
    if (call.service == Service::GetString) {
      EXPECT_EQ(AsPointer<StringSet>(call.args.at(0)), strings());
      lastIndex = static_cast<int32_t>(call.args.at(1));
      lastString = AsPointer<const char*>(call.result);
    } else if (call.service == Service::Strcpy) {
      ASSERT_LT(declaration, 8u);
      EXPECT_EQ(lastIndex, nameStrings[declaration]);
      EXPECT_EQ(AsPointer<const char*>(call.args.at(1)), lastString);
      EXPECT_EQ(AsPointer<const char*>(call.args.at(0)), slot->name);
      named = true;
    } else if (call.service == Service::AddParam) {
      SCOPED_TRACE(declaration + 1);
      EXPECT_TRUE(named);
      EXPECT_EQ(AsPointer<EffectRef>(call.args.at(0)), host_.inData().ref);
      EXPECT_EQ(call.args.at(1), -1);
      EXPECT_EQ(AsPointer<const ParamSlot*>(call.args.at(2)), slot);
      ++declaration;
      named = false;
    }
  }
  EXPECT_EQ(declaration, 8u);
  EXPECT_EQ(lastIndex, 8);  // the checkbox's label, fetched after its name
}

TEST_F(ParamSetUp, StopsAtTheFirstFailingAddParam) {
  SKIP_UNLESS_MODULE_ABI();
  host_.outData().paramCount = 0x5a5a5a5a;
  host_.failCall(Service::AddParam, 3, 7);

  EXPECT_EQ(host_.paramSetUp(), 7);

  EXPECT_EQ(host_.outData().paramCount, 0x5a5a5a5a);
  const auto added = CallsOf(host_, Service::AddParam);
  ASSERT_EQ(added.size(), 3u);
  const std::vector<Record> expected = ExpectedRecords(0);
  EXPECT_TRUE(SameBytes(added[0].bytes, expected[0]));  // Center
  EXPECT_TRUE(SameBytes(added[1].bytes, expected[1]));  // Width
  EXPECT_EQ(added[2].result, 7);
}

}  // namespace
