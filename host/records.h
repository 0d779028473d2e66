// The records that the host and the effect exchange. They live in the host's memory and are
// passed by pointer with every command; their byte layout is fixed, so every field a side
// reads or writes sits at an asserted offset. Bytes not named here belong to the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"
#include "host/services.h"

static_assert(sizeof(double) == 8 && sizeof(int) == 4, "records assume 32-bit integers");

// Signed 32-bit fixed point with 16 fraction bits.
using Fixed16 = int32_t;

inline double Fixed16ToDouble(Fixed16 value) {
  return static_cast<double>(value) / 65536.0;
}

// A ratio num / den; den is unsigned, so values above 2^31 - 1 count as positive.
struct HostRatio {
  int32_t num;
  uint32_t den;
};

inline double HostRatioToDouble(HostRatio ratio) {
  return static_cast<double>(ratio.num) / static_cast<double>(ratio.den);
}

// One pixel, 8 bits per channel. Passed by value as one 32-bit word, alpha in the low byte.
struct Pixel8 {
  uint8_t alpha;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Four signed 16-bit edges: top and bottom bound rows (y), left and right bound columns (x).
struct HostRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// EffectRef and StringSet are the host's opaque tokens (host/services.h). A handle is the
// address of a 32-bit slot that holds the address of its block.

// The block that GlobalData reaches; the only state that lives across commands.
struct GlobalBlock {
  StringSet strings;
};
using GlobalData = GlobalBlock**;

// An image buffer. Pixel (x, y) lies at data + y * rowBytes + 4 * x for 0 <= x < width and
// 0 <= y < height; rowBytes is signed (a negative value stores rows bottom-up).
struct PixelBuffer {
  uint8_t hostHead[0x0c];
  uint8_t* data;
  int32_t rowBytes;  // bytes from one row to the next, signed
  int32_t width;     // pixels per row
  int32_t height;    // rows
  HostRect extent;   // the part of the buffer the host needs for this frame
  uint8_t hostTail[0x4c - 0x24];
};

// The value area of a ParamSlot, by kind; offsets below are from the start of the slot.
struct PointValue {
  Fixed16 x;
  Fixed16 y;
  uint8_t zero[3];
  uint8_t pointFlag;
  Fixed16 defaultX;
  Fixed16 defaultY;
};

struct SliderValue {
  Fixed16 value;
  char valueText[32];
  char noteText[32];
  Fixed16 allowedMin;
  Fixed16 allowedMax;
  Fixed16 sliderLow;
  Fixed16 sliderHigh;
  Fixed16 defaultValue;
  int16_t precision;  // decimal places shown
  uint16_t displayFlags;
};

struct ColorValue {
  Pixel8 value;
  Pixel8 defaultValue;
};

struct CheckboxValue {
  int32_t value;  // only the low byte is read: non-zero is on
  uint8_t defaultValue;
  uint8_t zero[3];
  const char* label;  // text shown beside the box, in the host's string set
};

enum ParamKind : int32_t {
  KindSlider = 2,
  KindCheckbox = 4,
  KindColor = 5,
  KindPoint = 6,
};

// One parameter: its declaration, and at render time its value for the frame.
struct ParamSlot {
  uint8_t hostHead[0x0c];
  int32_t kind;  // ParamKind
  char name[32];
  uint32_t flags;
  uint8_t hostGap[4];
  union {
    PixelBuffer layer;  // parameter 0: the input layer
    PointValue point;
    SliderValue slider;
    ColorValue color;
    CheckboxValue checkbox;
  } u;
};

// Services and values the host provides with every command; the effect only reads it.
struct HostInData {
  uint8_t host00[0x08];
  AddParamFn addParam;
  CheckAbortFn checkAbort;
  uint8_t host10[0x24 - 0x10];
  RegisterStringsFn registerStrings;
  GetStringFn getString;
  DisposeStringsFn disposeStrings;
  uint8_t host30[0x58 - 0x30];
  const HostUtilityTable* utility;
  EffectRef ref;
  int32_t quality;  // 1 high (band mode), 0 draft
  uint8_t host64[0xb8 - 0x64];
  HostRatio scaleX;       // horizontal downsampling factor
  HostRatio scaleY;       // vertical downsampling factor
  HostRatio pixelAspect;  // width of one pixel over its height
  uint8_t hostD0[0xd4 - 0xd0];
  GlobalData global;
};

// Size of HostOutData::message as this host lays it out; it must hold the about text.
constexpr std::size_t kMessageBytes = 256;

// What the effect answers with each command.
struct HostOutData {
  uint32_t version;
  uint8_t host04[0x24 - 0x04];
  GlobalData global;
  int32_t paramCount;
  uint8_t host2c[0x44 - 0x2c];
  uint32_t flags;
  char message[kMessageBytes];
};

// How CompositeBuffer lays the source over the destination.
struct BlendRecord {
  int32_t transferMode;
  int32_t modeParam;
  uint8_t opacity;
  uint8_t modeFlag;
  uint16_t wideOpacity;
};

// What holds on every build: the values' own sizes and the layouts made of them alone.
static_assert(sizeof(Fixed16) == 4 && sizeof(Pixel8) == 4);
static_assert(sizeof(EffectRef) == sizeof(void*) && sizeof(StringSet) == sizeof(void*) &&
              sizeof(GlobalData) == sizeof(void*) && sizeof(GlobalBlock) == sizeof(void*));
static_assert(sizeof(HostRatio) == 8 && offsetof(HostRatio, num) == 0 &&
              offsetof(HostRatio, den) == 4);
static_assert(offsetof(Pixel8, alpha) == 0 && offsetof(Pixel8, red) == 1 &&
              offsetof(Pixel8, green) == 2 && offsetof(Pixel8, blue) == 3);
static_assert(sizeof(HostRect) == 8 && offsetof(HostRect, top) == 0 &&
              offsetof(HostRect, left) == 2 && offsetof(HostRect, bottom) == 4 &&
              offsetof(HostRect, right) == 6);
static_assert(sizeof(BlendRecord) == 12 && offsetof(BlendRecord, modeParam) == 4 &&
              offsetof(BlendRecord, opacity) == 8 && offsetof(BlendRecord, modeFlag) == 9 &&
              offsetof(BlendRecord, wideOpacity) == 10);

// The module's ABI: every offset the host and the effect agree on.
#if VORLANE_MODULE_ABI
static_assert(sizeof(PixelBuffer) == 76);
static_assert(offsetof(PixelBuffer, data) == 0x0c && offsetof(PixelBuffer, rowBytes) == 0x10 &&
              offsetof(PixelBuffer, width) == 0x14 && offsetof(PixelBuffer, height) == 0x18 &&
              offsetof(PixelBuffer, extent) == 0x1c);

static_assert(sizeof(ParamSlot) == 148);
static_assert(offsetof(ParamSlot, kind) == 0x0c && offsetof(ParamSlot, name) == 0x10 &&
              offsetof(ParamSlot, flags) == 0x30 && offsetof(ParamSlot, u) == 0x38);
constexpr std::size_t kValueArea = 0x38;
static_assert(kValueArea + offsetof(PointValue, x) == 0x38 &&
              kValueArea + offsetof(PointValue, y) == 0x3c &&
              kValueArea + offsetof(PointValue, zero) == 0x40 &&
              kValueArea + offsetof(PointValue, pointFlag) == 0x43 &&
              kValueArea + offsetof(PointValue, defaultX) == 0x44 &&
              kValueArea + offsetof(PointValue, defaultY) == 0x48);
static_assert(kValueArea + offsetof(SliderValue, value) == 0x38 &&
              kValueArea + offsetof(SliderValue, valueText) == 0x3c &&
              kValueArea + offsetof(SliderValue, noteText) == 0x5c &&
              kValueArea + offsetof(SliderValue, allowedMin) == 0x7c &&
              kValueArea + offsetof(SliderValue, allowedMax) == 0x80 &&
              kValueArea + offsetof(SliderValue, sliderLow) == 0x84 &&
              kValueArea + offsetof(SliderValue, sliderHigh) == 0x88 &&
              kValueArea + offsetof(SliderValue, defaultValue) == 0x8c &&
              kValueArea + offsetof(SliderValue, precision) == 0x90 &&
              kValueArea + offsetof(SliderValue, displayFlags) == 0x92 &&
              kValueArea + sizeof(SliderValue) == 148);
static_assert(kValueArea + offsetof(ColorValue, value) == 0x38 &&
              kValueArea + offsetof(ColorValue, defaultValue) == 0x3c);
static_assert(kValueArea + offsetof(CheckboxValue, value) == 0x38 &&
              kValueArea + offsetof(CheckboxValue, defaultValue) == 0x3c &&
              kValueArea + offsetof(CheckboxValue, zero) == 0x3d &&
              kValueArea + offsetof(CheckboxValue, label) == 0x40);

static_assert(offsetof(HostInData, addParam) == 0x08 && offsetof(HostInData, checkAbort) == 0x0c &&
              offsetof(HostInData, registerStrings) == 0x24 &&
              offsetof(HostInData, getString) == 0x28 &&
              offsetof(HostInData, disposeStrings) == 0x2c &&
              offsetof(HostInData, utility) == 0x58 && offsetof(HostInData, ref) == 0x5c &&
              offsetof(HostInData, quality) == 0x60 && offsetof(HostInData, scaleX) == 0xb8 &&
              offsetof(HostInData, scaleY) == 0xc0 && offsetof(HostInData, pixelAspect) == 0xc8 &&
              offsetof(HostInData, global) == 0xd4 && sizeof(HostInData) == 0xd8);

static_assert(offsetof(HostOutData, version) == 0x00 && offsetof(HostOutData, global) == 0x24 &&
              offsetof(HostOutData, paramCount) == 0x28 && offsetof(HostOutData, flags) == 0x44 &&
              offsetof(HostOutData, message) == 0x48);
#endif
