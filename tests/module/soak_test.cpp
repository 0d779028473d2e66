// Soak: one host keeps the module loaded and sends it ten thousand renders with seeded, varied,
// legal parameters, as a real host does over a session. Every frame must give back what it
// took, write nowhere outside its buffers and leave the process's resident memory where it was
// once the first hundred frames have warmed everything up; a frame rendered again at the end
// must come out byte for byte as it did at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/support/resources.h"
#include "tests/support/seeded_draw.h"

#ifdef __linux__
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#endif

// Sanitizer runtimes keep freed memory in quarantine and grow the resident set on their own.
#if defined(__SANITIZE_ADDRESS__)
#define VORLANE_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VORLANE_SOAK_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(VORLANE_SOAK_SANITIZED)
#define VORLANE_SOAK_RUNS 1
#endif

namespace {

#ifdef VORLANE_SOAK_RUNS

using harness::FrameSetup;
using harness::StandInHost;
using test_support::Draw;

constexpr int kFrames = 10000;
constexpr int kWarmUpFrames = 100;
constexpr long kAllowedGrowthPages = 2;

// Frame shapes up to 128 x 128, taken in turn. Between frames the host holds the frame's input
// and output buffers, so what is resident then depends on the shape; the warm-up sees every
// shape many times, and each later frame is compared with the last warm-up frame of its shape.
struct Shape {
  int32_t width;
  int32_t height;
};
constexpr Shape kShapes[] = {{128, 128}, {97, 61}, {61, 97}, {1, 1}, {128, 3}, {5, 128}, {64, 64}};
constexpr int kShapeCount = sizeof(kShapes) / sizeof(kShapes[0]);

// Anonymous pages resident (the resident set less its file-backed pages, from /proc/self/statm's
// second and third fields), or -1 when they cannot be read. A leak grows them; the module's code
// paged in the first time a rare path runs does not. It reads into the stack, so that looking
// does not itself take memory from the heap.
long ResidentPages() {
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) {
    return -1;
  }
  char text[128] = {};
  const ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) {
    return -1;
  }
  char* afterSize = nullptr;
  std::strtol(text, &afterSize, 10);
  char* afterResident = nullptr;
  const long resident = std::strtol(afterSize, &afterResident, 10);
  char* afterShared = nullptr;
  const long shared = std::strtol(afterResident, &afterShared, 10);
  if (afterResident == afterSize || afterShared == afterResident) {
    return -1;
  }
  return resident - shared;
}

// The host lays out fresh input and output buffers for every frame and a temporary one for
// every composite, of many sizes. Carved from the heap, their churn moves the heap's high-water
// mark, and so the resident set, by whole buffers now and then for reasons of the host's own
// (where each size happened to fit), which could fake a leak or hide one. While this lives, a
// block of a page or more that the heap's free space cannot serve is mapped on its own and
// unmapped when freed, so it is resident exactly while it is held: a buffer the module fails to
// give back stays resident and shows, the host's reuse of memory does not. What remains on the
// heap is small and settles in the warm-up.
class LargeBlocksMappedAlone {
 public:
  LargeBlocksMappedAlone() { SetMmapThreshold(4096); }
  ~LargeBlocksMappedAlone() { SetMmapThreshold(kDefaultMmapThreshold); }
  LargeBlocksMappedAlone(const LargeBlocksMappedAlone&) = delete;
  LargeBlocksMappedAlone& operator=(const LargeBlocksMappedAlone&) = delete;

 private:
  static constexpr int kDefaultMmapThreshold = 128 * 1024;  // the C library's starting value
  static void SetMmapThreshold(int bytes) {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, bytes);
#else
    static_cast<void>(bytes);
#endif
  }
};

// An input layer whose channels differ and vary, half transparent in places.
std::vector<Pixel8> PatternedInput(Shape shape) {
  std::vector<Pixel8> pixels;
  pixels.reserve(static_cast<size_t>(shape.width) * shape.height);
  for (int32_t y = 0; y < shape.height; ++y) {
    for (int32_t x = 0; x < shape.width; ++x) {
      pixels.push_back(Pixel8{static_cast<uint8_t>((x + y) % 3 == 0 ? 128 : 255),
                              static_cast<uint8_t>(2 * x), static_cast<uint8_t>(3 * y),
                              static_cast<uint8_t>(x ^ y)});
    }
  }
  return pixels;
}

// A frame with every parameter within its allowed range. Widths and heights are mostly modest and
// now and then up to their limit. Thickness stays within a few tens of pixels: the walk covers a
// segment's whole band, also where it lies beyond a small frame, so a ring hundreds of pixels
// thick takes seconds to render even into a 1 x 1 frame.
FrameSetup VariedFrame(Draw& draw, Shape shape) {
  FrameSetup s;
  s.outputWidth = s.inputWidth = shape.width;
  s.outputHeight = s.inputHeight = shape.height;
  s.bottomUp = draw.oneIn(2);
  s.rowPaddingPixels = 1;
  s.params.centerX = draw.fixed(-64, 192);
  s.params.centerY = draw.fixed(-64, 192);
  s.params.width = draw.oneIn(50) ? draw.fixed(0, 2000) : draw.fixed(0, 300);
  s.params.height = draw.oneIn(50) ? draw.fixed(0, 2000) : draw.fixed(0, 300);
  s.params.thickness = draw.fixed(0, 40);
  s.params.softness = draw.fixed(0, 1);
  s.params.inside = draw.colour();
  s.params.outside = draw.colour();
  s.params.composite = static_cast<int32_t>(draw.in(0, 1));
  s.quality = static_cast<int32_t>(draw.in(0, 1));
  // Aspect ratios from 1/4 to 4; downsampling factors in (0, 1].
  s.pixelAspect =
      HostRatio{static_cast<int32_t>(draw.in(1, 4)), static_cast<uint32_t>(draw.in(1, 4))};
  const auto scale = [&draw]() {
    const int64_t den = draw.in(1, 16);
    return HostRatio{static_cast<int32_t>(draw.in(1, den)), static_cast<uint32_t>(den)};
  };
  s.scaleX = scale();
  s.scaleY = scale();
  s.wholeExtent = draw.oneIn(2);
  if (!s.wholeExtent) {
    const auto edge = [&draw]() { return static_cast<int16_t>(draw.in(-20, 150)); };
    s.extent = HostRect{edge(), edge(), edge(), edge()};
  }
  return s;
}

std::string Describe(int frame, const FrameSetup& s) {
  std::ostringstream text;
  text << "frame " << frame << ": " << s.outputWidth << "x" << s.outputHeight << " centre ("
       << s.params.centerX << ", " << s.params.centerY << ") size " << s.params.width << " x "
       << s.params.height << " thickness " << s.params.thickness << " softness "
       << s.params.softness << " composite " << s.params.composite << " quality " << s.quality
       << " aspect " << s.pixelAspect.num << "/" << s.pixelAspect.den << " scale " << s.scaleX.num
       << "/" << s.scaleX.den << ", " << s.scaleY.num << "/" << s.scaleY.den
       << (s.bottomUp ? " bottom-up" : "");
  if (!s.wholeExtent) {
    text << " extent " << s.extent.top << "," << s.extent.left << "," << s.extent.bottom << ","
         << s.extent.right;
  }
  text << " (raw Fixed16 values)";
  return text.str();
}

// A composite frame whose ring crosses the whole 128 x 128 layer: rendered first and last.
FrameSetup ReferenceFrame() {
  FrameSetup s;
  s.outputWidth = s.inputWidth = 128;
  s.outputHeight = s.inputHeight = 128;
  s.rowPaddingPixels = 1;
  s.params.centerX = 63 << 16;
  s.params.centerY = 66 << 16;
  s.params.width = 100 << 16;
  s.params.height = 90 << 16;
  s.params.thickness = 9 << 16;
  s.params.softness = 0x6000;
  s.params.inside = Pixel8{230, 230, 120, 40};
  s.params.outside = Pixel8{255, 30, 70, 210};
  s.params.composite = 1;
  return s;
}

std::vector<uint8_t> OutputBytes(const StandInHost& host) {
  const harness::Image image = host.outputImage();
  std::vector<uint8_t> bytes(image.pixels.size() * sizeof(Pixel8));
  std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
  return bytes;
}

#endif  // VORLANE_SOAK_RUNS

TEST(Soak, TenThousandFramesGiveEverythingBackAndKeepMemoryFlat) {
#if !defined(__linux__)
  GTEST_SKIP() << "reads the resident set from /proc/self/statm, which only Linux has";
#elif !defined(VORLANE_SOAK_RUNS)
  GTEST_SKIP() << "the address sanitizer's allocator grows the resident set by itself";
#else
  const LargeBlocksMappedAlone mapped;
  harness::Module module;
  StandInHost host(module.entry());
  host.logCalls = false;  // the log would grow with every frame
  ASSERT_EQ(host.globalSetUp(), 0);
  ASSERT_EQ(host.paramSetUp(), 0);
  // What the module keeps between commands (its global handle and string set); a frame must
  // leave exactly that behind.
  const harness::Outstanding held = host.outstanding();
  ASSERT_EQ(held.buffers, 0);
  ASSERT_EQ(held.tables, 0);

  std::vector<std::vector<Pixel8> > inputs;
  for (const Shape& shape : kShapes) {
    inputs.push_back(PatternedInput(shape));
  }

  const FrameSetup reference = ReferenceFrame();
  host.setFrame(reference);
  host.setInputPixels(inputs[0]);
  ASSERT_EQ(host.render(), 0);
  const std::vector<uint8_t> firstRendering = OutputBytes(host);
  const std::vector<uint8_t> inputBytes(
      reinterpret_cast<const uint8_t*>(inputs[0].data()),
      reinterpret_cast<const uint8_t*>(inputs[0].data() + inputs[0].size()));
  ASSERT_NE(firstRendering, inputBytes) << "the reference ring drew nothing";

  Draw draw(20261222);
  long warm[kShapeCount] =
      {};  // anonymous pages resident after the last warm-up frame of each shape
  long last[kShapeCount] = {};
  long worstGrowth = 0;
  int firstFrameOver = -1;  // the first frame that grew beyond the allowance
  for (int frame = 0; frame < kFrames; ++frame) {
    const int shape = frame % kShapeCount;
    const FrameSetup setup = VariedFrame(draw, kShapes[shape]);
    host.setFrame(setup);
    host.setInputPixels(inputs[shape]);
    ASSERT_EQ(host.render(), 0) << Describe(frame, setup);
    ASSERT_TRUE(test_support::SameOutstanding(host.outstanding(), held)) << Describe(frame, setup);
    ASSERT_TRUE(host.guardsIntact()) << Describe(frame, setup);
    const long resident = ResidentPages();
    ASSERT_GT(resident, 0);
    (frame < kWarmUpFrames ? warm : last)[shape] = resident;
    if (frame >= kWarmUpFrames) {
      const long growth = resident - warm[shape];
      worstGrowth = std::max(worstGrowth, growth);
      if (growth > kAllowedGrowthPages && firstFrameOver < 0) {
        firstFrameOver = frame;
      }
    }
  }
  std::printf("anonymous pages resident after the warm-up and after the last frame, by shape:");
  for (int shape = 0; shape < kShapeCount; ++shape) {
    std::printf(" %dx%d %ld -> %ld;", kShapes[shape].width, kShapes[shape].height, warm[shape],
                last[shape]);
  }
  std::printf("\n");
  EXPECT_LE(worstGrowth, kAllowedGrowthPages) << "first grew beyond it at frame " << firstFrameOver;

  host.setFrame(reference);
  host.setInputPixels(inputs[0]);
  ASSERT_EQ(host.render(), 0);
  EXPECT_EQ(OutputBytes(host), firstRendering);

  EXPECT_EQ(host.globalTearDown(), 0);
  EXPECT_TRUE(test_support::NothingOutstanding(host.outstanding()));
#endif
}

}  // namespace
