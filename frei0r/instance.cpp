#include "frei0r/instance.h"

#include <cstring>

#include "frei0r/float_mode.h"
#include "frei0r/frame_pixels.h"
#include "host/entry.h"

namespace vorlane_frei0r {
namespace {

// The effect's rectangles have 16-bit signed edges.
constexpr uint32_t kMaxSide = 32767;

// The frame as this plugin lays it out: square pixels at full resolution, high quality, the
// whole frame needed, input and output both the frame's size, rows top down.
harness::FrameSetup SetupOf(const Instance& instance) {
  harness::FrameSetup setup;
  setup.params = EffectParams(instance.values, instance.width, instance.height);
  setup.outputWidth = setup.inputWidth = static_cast<int32_t>(instance.width);
  setup.outputHeight = setup.inputHeight = static_cast<int32_t>(instance.height);
  return setup;
}

// The parameter values into the host's slots, as setFrame lays them.
void WriteParams(const harness::FrameParams& p, harness::StandInHost* host) {
  host->slot(1).u.point.x = p.centerX;
  host->slot(1).u.point.y = p.centerY;
  host->slot(2).u.slider.value = p.width;
  host->slot(3).u.slider.value = p.height;
  host->slot(4).u.slider.value = p.thickness;
  host->slot(5).u.slider.value = p.softness;
  host->slot(6).u.color.value = p.inside;
  host->slot(7).u.color.value = p.outside;
  host->slot(8).u.checkbox.value = p.composite;
}

std::size_t PixelCount(const Instance& instance) {
  return static_cast<std::size_t>(instance.width) * instance.height;
}

void PassThrough(const Instance& instance, const uint32_t* input, uint32_t* output) {
  if (input != nullptr && input != output) {
    std::memcpy(output, input, PixelCount(instance) * sizeof(uint32_t));
  }
}

}  // namespace

std::unique_ptr<Instance> CreateInstance(uint32_t width, uint32_t height) {
  auto instance = std::make_unique<Instance>();
  instance->width = width;
  instance->height = height;
  instance->values = DefaultValues(width, height);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return instance;
  }
  const RenderFloatMode mode;
  auto host = std::make_unique<harness::StandInHost>(&VorlaneMain);
  // Hosts may destroy an instance on another thread than made it.
  host->leaveThread();
  // A long run keeps no log and reuses the composite's buffer, so its memory stays flat.
  host->logCalls = false;
  host->reuseBuffers = true;
  host->setFrame(SetupOf(*instance));
  if (host->globalSetUp() != 0) {
    return nullptr;
  }
  if (host->paramSetUp() != 0) {
    host->globalTearDown();
    return nullptr;
  }
  instance->host = std::move(host);
  return instance;
}

void RenderInstance(Instance* instance, const uint32_t* input, uint32_t* output) {
  harness::StandInHost* host = instance->host.get();
  if (host == nullptr) {
    PassThrough(*instance, input, output);
    return;
  }
  const harness::FrameParams params =
      EffectParams(instance->values, instance->width, instance->height);
  WriteParams(params, host);
  // Rows top down and unpadded on both sides: the whole frame converts as one run.
  const std::size_t pixels = PixelCount(*instance);
  if (params.composite != 0) {
    if (input == nullptr) {
      PassThrough(*instance, input, output);
      return;
    }
    RgbaToArgb(input, host->slot(0).u.layer.data, pixels);
  }
  int32_t result;
  {
    const RenderFloatMode mode;
    result = host->render();
  }
  if (result != 0) {
    PassThrough(*instance, input, output);
    return;
  }
  ArgbToRgba(host->output().data, output, pixels);
}

void DestroyInstance(std::unique_ptr<Instance> instance) {
  if (instance != nullptr && instance->host != nullptr) {
    const RenderFloatMode mode;
    instance->host->globalTearDown();
  }
}

}  // namespace vorlane_frei0r
