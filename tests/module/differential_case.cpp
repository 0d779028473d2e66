#include "tests/module/differential_case.h"

#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>

#include "tests/support/frames.h"
#include "tests/support/image_compare.h"
#include "tests/support/seeded_draw.h"

namespace differential {
namespace {

using test_support::Draw;

// Buffer sides: now and then tiny, mostly modest; the oracle is slow on large frames.
int32_t Side(Draw& draw) {
  const int64_t kind = draw.in(0, 9);
  if (kind == 0) {
    return static_cast<int32_t>(draw.in(1, 3));
  }
  if (kind <= 4) {
    return static_cast<int32_t>(draw.in(1, 40));
  }
  return static_cast<int32_t>(draw.in(1, 160));
}

// A centre coordinate inside the frame, on its edge, or outside it.
Fixed16 CentreCoordinate(Draw& draw, int32_t side) {
  if (draw.oneIn(40)) {
    return static_cast<Fixed16>(
        draw.in(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  switch (draw.in(0, 5)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return draw.fixed(0, side);
    case 4: {
      const double edges[] = {0.0, -0.5, 0.5, double(side), side - 0.5, side + 0.5};
      return test_support::Fx(draw.pick(edges));
    }
    default:
      return draw.oneIn(2) ? draw.fixed(-3.0 * side - 40, -0.01)
                           : draw.fixed(side + 0.01, 3.0 * side + 40);
  }
}

// A diameter: exactly 0, below 0.01, small, about the frame, or beyond it; now and then one
// no host should send, negative or the largest there is.
Fixed16 Diameter(Draw& draw, int32_t side) {
  if (draw.oneIn(40)) {
    return draw.oneIn(2) ? draw.fixed(-2.0 * side, -0.01) : std::numeric_limits<int32_t>::max();
  }
  switch (draw.in(0, 9)) {
    case 0:
      return 0;
    case 1:
      return static_cast<Fixed16>(draw.in(1, 655));
    case 2:
    case 3:
      return draw.fixed(0, 20);
    case 9:
      return draw.fixed(side, draw.oneIn(4) ? 2000 : 4.0 * side + 10);
    default:
      return draw.fixed(0, 2.0 * side + 4);
  }
}

// A thickness from below 0.01 to hundreds; thick rings are rare, since the oracle visits every
// pixel of every segment's band.
Fixed16 Thickness(Draw& draw) {
  switch (draw.in(0, 39)) {
    case 0:
      return static_cast<Fixed16>(draw.in(-655, 655));
    case 1:
      return draw.oneIn(2) ? draw.fixed(100, 400) : draw.fixed(1000 + 1.0 / 65536, 1001);
    case 2:
    case 3:
      return draw.fixed(30, 100);
    default:
      break;
  }
  if (draw.oneIn(5)) {
    return draw.fixed(0.01, 1);
  }
  const double whole[] = {1, 2, 3, 4, 5, 8};
  return draw.oneIn(6) ? test_support::Fx(draw.pick(whole)) : draw.fixed(1, 30);
}

Fixed16 Softness(Draw& draw) {
  switch (draw.in(0, 19)) {
    case 0:
    case 1:
    case 2:
      return 0;
    case 3:
    case 4:
    case 5:
      return 0x10000;
    case 6:
      return draw.oneIn(2) ? static_cast<Fixed16>(draw.in(-65536, -1))
                           : static_cast<Fixed16>(draw.in(65537, 200000));
    default:
      return draw.fixed(0, 1);
  }
}

// The checkbox word: only its low byte counts.
int32_t CompositeWord(Draw& draw) {
  const int32_t words[] = {0, 1, 0, 1, 0x100, 0x101, -1, 0x7f00, 0x80};
  return draw.pick(words);
}

// A downsampling factor up to 1; now and then a negative one, which no host sends.
HostRatio Scale(Draw& draw) {
  if (draw.oneIn(50)) {
    return HostRatio{-static_cast<int32_t>(draw.in(1, 4)), 4};
  }
  const HostRatio listed[] = {{1, 1},
                              {1, 2},
                              {1, 4},
                              {3, 7},
                              {2, 3},
                              {1500000000, 3000000000u},
                              {2147483647, 2147483647u},
                              {2147483647, 4294967295u}};
  if (draw.oneIn(2)) {
    return draw.pick(listed);
  }
  const int64_t den = draw.in(1, 16);
  return HostRatio{static_cast<int32_t>(draw.in(1, den)), static_cast<uint32_t>(den)};
}

// A pixel aspect ratio from 1/4 to 4, with the largest numerators and denominators above
// 2^31; now and then one the effect refuses.
HostRatio Aspect(Draw& draw) {
  const HostRatio listed[] = {{1, 1},
                              {2, 1},
                              {1, 2},
                              {4, 1},
                              {1, 4},
                              {3, 7},
                              {7, 3},
                              {2147483647, 2147483646u},
                              {2147483646, 2147483647u},
                              {1500000000, 3000000000u},
                              {2147483647, 3000000000u},
                              {2147483647, 536870912u},
                              {1073741824, 4294967295u},
                              {10, 11}};
  const HostRatio refused[] = {{1, 5}, {0, 1}, {-1, 1}, {2147483647, 4294967295u}};
  switch (draw.in(0, 29)) {
    case 0:
      return draw.pick(refused);
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return draw.pick(listed);
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      return HostRatio{1, 1};
    default: {
      const int64_t num = draw.in(1, 1000);
      const int64_t den = draw.in((num + 3) / 4, 4 * num);
      return HostRatio{static_cast<int32_t>(num), static_cast<uint32_t>(den)};
    }
  }
}

int32_t Quality(Draw& draw) {
  if (draw.oneIn(10)) {
    const int32_t odd[] = {2, -1, 7, std::numeric_limits<int32_t>::min()};
    return draw.pick(odd);
  }
  return static_cast<int32_t>(draw.in(0, 1));
}

int16_t Edge(Draw& draw, int64_t low, int64_t high) {
  return static_cast<int16_t>(draw.in(low, high));
}

// An extent hint over a part of the output.
HostRect PartOf(Draw& draw, const harness::FrameSetup& s) {
  const int16_t top = Edge(draw, 0, s.outputHeight);
  const int16_t left = Edge(draw, 0, s.outputWidth);
  return HostRect{top, left, Edge(draw, top, s.outputHeight), Edge(draw, left, s.outputWidth)};
}

// Extent hints: the whole output, a part of it, empty, inverted, reaching before it or beyond.
void Extent(Draw& draw, harness::FrameSetup& s) {
  const int64_t w = s.outputWidth;
  const int64_t h = s.outputHeight;
  switch (draw.in(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
      s.wholeExtent = true;
      return;
    case 4:
    case 5:
      s.extent = PartOf(draw, s);
      break;
    case 6: {  // empty or inverted
      const int16_t top = Edge(draw, 0, h);
      const int16_t left = Edge(draw, 0, w);
      s.extent = draw.oneIn(2) ? HostRect{top, left, top, Edge(draw, left, w)}
                               : HostRect{top, left, Edge(draw, -5, top), Edge(draw, -5, left)};
      break;
    }
    case 7:
    case 8:  // negative edges and beyond the buffer
      s.extent = HostRect{Edge(draw, -100, 0), Edge(draw, -100, 0), Edge(draw, h, h + 200),
                          Edge(draw, w, 32767)};
      break;
    default:  // anywhere at all
      s.extent = HostRect{Edge(draw, -32768, 32767), Edge(draw, -32768, 32767),
                          Edge(draw, -32768, 32767), Edge(draw, -32768, 32767)};
      break;
  }
  s.wholeExtent = false;
}

// The row order and padding of every buffer.
void Rows(Draw& draw, harness::FrameSetup& s) {
  s.bottomUp = draw.oneIn(3);
  s.rowPaddingPixels = draw.oneIn(2) ? 0 : static_cast<int32_t>(draw.in(1, 3));
}

// An abort in one frame out of oneIn, its poll picked later from abortDraw, at most limit.
void Abort(Draw& draw, DifferentialCase& c, int oneIn, int64_t limit) {
  c.abort = draw.oneIn(oneIn);
  c.abortDraw = static_cast<uint32_t>(draw.in(0, limit));
  const int32_t codes[] = {1, -1, 7, 0x7fffffff};
  c.abortCode = draw.pick(codes);
}

struct FrameSize {
  int32_t width;
  int32_t height;
};

// The kinds of thick frame, taken in turn by seed so that any twelve seeds in a row hold each.
// The oracle visits every pixel of every segment's band, in the buffer or not: about (2 x its
// outer radius)^2 per segment, 32 segments a ring. A ring at thickness 1000 takes it two or three
// seconds, a dot (one segment) a twentieth of that, and an abort ends it at its poll: so most
// of the thickest rings are aborted. A band from an outer radius of 500 on looks at the stored
// alphas of its pixels in pieces; the host's pixels (a failing FillBuffer) give it stored
// alphas of every kind, where a ring drawn over a clear buffer meets only its own.
struct ThickKind {
  double thickness;  // 0: drawn from 60 to 700
  double softness;   // below 0: drawn
  bool dot;          // width and height below 0.01: one segment, every pixel past its ends
  int abortOneIn;
  bool overHostPixels;  // composite off and FillBuffer failing, else as drawn
};
constexpr ThickKind kThickKinds[] = {
    {300, -1, false, 3, false}, {1000, -1, true, 3, false}, {1000, -1, false, 1, true},
    {120, -1, false, 3, false}, {300, -1, false, 3, true},  {0, -1, false, 3, false},
    {520, 1, false, 3, true},   {300, -1, false, 1, false}, {1000, -1, false, 1, false},
    {120, -1, false, 3, true},  {300, -1, false, 3, false}, {1000, -1, false, 3, true},
};

// Hard, half and fully soft edges, now and then a softness between.
Fixed16 ThickSoftness(Draw& draw) {
  if (draw.oneIn(4)) {
    return draw.fixed(0, 1);
  }
  const Fixed16 listed[] = {0, 0x8000, 0x10000};
  return draw.pick(listed);
}

std::vector<Pixel8> RandomPixels(uint32_t seed, int32_t w, int32_t h) {
  Draw draw(seed);
  std::vector<Pixel8> pixels;
  for (int64_t i = 0; i < int64_t{w} * h; ++i) {
    pixels.push_back(draw.colour());
  }
  return pixels;
}

std::string RatioText(HostRatio r) {
  return std::to_string(r.num) + "/" + std::to_string(r.den);
}

std::string FixedText(Fixed16 value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value) / 65536.0);
  return text;
}

std::string ColourText(Pixel8 p) {
  return std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue);
}

}  // namespace

DifferentialCase MakeCase(uint32_t seed) {
  Draw draw(seed);
  DifferentialCase c;
  c.seed = seed;
  harness::FrameSetup& s = c.setup;
  s.outputWidth = Side(draw);
  s.outputHeight = Side(draw);
  const bool sameSizes = !draw.oneIn(4);
  s.inputWidth = sameSizes ? s.outputWidth : Side(draw);
  s.inputHeight = sameSizes ? s.outputHeight : Side(draw);
  s.params.centerX = CentreCoordinate(draw, s.outputWidth);
  s.params.centerY = CentreCoordinate(draw, s.outputHeight);
  s.params.width = Diameter(draw, s.outputWidth);
  s.params.height = Diameter(draw, s.outputHeight);
  s.params.thickness = Thickness(draw);
  s.params.softness = Softness(draw);
  s.params.inside = draw.colour();
  s.params.outside = draw.colour();
  s.params.composite = CompositeWord(draw);
  s.scaleX = Scale(draw);
  s.scaleY = Scale(draw);
  if (s.params.thickness > (1000 << 16)) {
    // Just thicker than the effect draws, kept at full resolution so that no factor brings
    // it back into range: a drawn ring that thick takes the oracle seconds.
    s.scaleX = s.scaleY = HostRatio{1, 1};
  }
  s.pixelAspect = Aspect(draw);
  s.quality = Quality(draw);
  Extent(draw, s);
  Rows(draw, s);
  c.input = static_cast<InputKind>(draw.in(0, 2));
  Abort(draw, c, 6, 0x7fffffff);
  return c;
}

DifferentialCase MakeThickCase(uint32_t seed, ThickFrames frames) {
  const ThickKind& kind = kThickKinds[seed % std::size(kThickKinds)];
  Draw draw(seed);
  DifferentialCase c;
  c.seed = seed;
  harness::FrameSetup& s = c.setup;
  const FrameSize small[] = {{320, 240}, {97, 61}, {331, 187}};
  const FrameSize size = frames == ThickFrames::HD ? FrameSize{1920, 1080} : draw.pick(small);
  s.outputWidth = s.inputWidth = size.width;
  s.outputHeight = s.inputHeight = size.height;
  s.params.centerX = CentreCoordinate(draw, s.outputWidth);
  s.params.centerY = CentreCoordinate(draw, s.outputHeight);
  s.params.width = kind.dot ? draw.fixed(0, 0.005) : Diameter(draw, s.outputWidth);
  s.params.height = kind.dot ? draw.fixed(0, 0.005) : Diameter(draw, s.outputHeight);
  const double thickness = frames == ThickFrames::HD ? 1000 : kind.thickness;
  s.params.thickness = thickness > 0 ? test_support::Fx(thickness) : draw.fixed(60, 700);
  const Fixed16 softness = ThickSoftness(draw);
  s.params.softness = kind.softness >= 0 ? test_support::Fx(kind.softness) : softness;
  s.params.inside = draw.colour();
  s.params.outside = draw.colour();
  const int32_t composite = CompositeWord(draw);
  s.params.composite = kind.overHostPixels ? 0 : composite;
  // Now and then at half resolution, where a thickness of 1000 draws as 500.
  s.scaleX = s.scaleY = draw.oneIn(8) ? HostRatio{1, 2} : HostRatio{1, 1};
  // Wider pixels and slightly narrower ones (much narrower ones double the oracle's columns).
  const HostRatio aspects[] = {{2, 1}, {10, 11}};
  s.pixelAspect = draw.oneIn(3) ? draw.pick(aspects) : HostRatio{1, 1};
  s.quality = draw.oneIn(8) ? 0 : 1;
  // The whole output mostly: an extent hint shortens the walk's segments, not its bands.
  s.wholeExtent = !draw.oneIn(4);
  if (!s.wholeExtent) {
    s.extent = PartOf(draw, s);
  }
  Rows(draw, s);
  c.input = draw.oneIn(4) ? InputKind::Patterned : InputKind::Random;
  const bool fillFails = draw.oneIn(2);
  c.fillFails = (static_cast<uint32_t>(s.params.composite) & 0xffu) == 0 &&
                (fillFails || kind.overHostPixels);
  // Abort polls spread over their orders of magnitude, from the first column through the
  // first segments to deep in the frame (a ring at thickness 1000 polls some 2^15 times).
  Abort(draw, c, kind.abortOneIn, (int64_t{1} << draw.in(10, 17)) - 1);
  return c;
}

std::vector<Pixel8> InputPixels(const DifferentialCase& c) {
  const int32_t w = c.setup.inputWidth;
  const int32_t h = c.setup.inputHeight;
  switch (c.input) {
    case InputKind::Patterned:
      return test_support::PatternedInput(w, h);
    case InputKind::Random:
      return RandomPixels(c.seed ^ 0x5eed5eedu, w, h);
    case InputKind::Transparent:
    default:
      return std::vector<Pixel8>(static_cast<size_t>(w) * static_cast<size_t>(h), Pixel8{});
  }
}

std::vector<Pixel8> StaleOutputPixels(const DifferentialCase& c) {
  // Random colours under alphas that hold over blocks of 5 x 5 pixels, so that a band's runs
  // meet stored pixels all more opaque than they are, or as opaque, and a change of stored
  // alpha anywhere along a run of 16.
  constexpr int32_t kBlock = 5;
  const int32_t w = c.setup.outputWidth;
  const int32_t h = c.setup.outputHeight;
  std::vector<Pixel8> pixels = RandomPixels(c.seed ^ 0xf111f111u, w, h);
  Draw draw(c.seed ^ 0xb10cb10cu);
  const int32_t across = (w + kBlock - 1) / kBlock;
  std::vector<uint8_t> alphas(static_cast<size_t>(across) * ((h + kBlock - 1) / kBlock));
  for (uint8_t& alpha : alphas) {
    alpha = static_cast<uint8_t>(draw.in(0, 255));
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y) * w + x].alpha =
          alphas[static_cast<size_t>(y / kBlock) * across + x / kBlock];
    }
  }
  return pixels;
}

int AbortPoll(const DifferentialCase& c, int uninterruptedPolls) {
  if (!c.abort || uninterruptedPolls <= 0) {
    return 0;
  }
  return 1 + static_cast<int>(c.abortDraw % static_cast<uint32_t>(uninterruptedPolls));
}

std::string Describe(const DifferentialCase& c, int abortPoll) {
  const harness::FrameSetup& s = c.setup;
  const harness::FrameParams& p = s.params;
  std::ostringstream text;
  text << "seed " << c.seed << ": output " << s.outputWidth << "x" << s.outputHeight << ", input "
       << s.inputWidth << "x" << s.inputHeight << " ("
       << (c.input == InputKind::Patterned ? "patterned"
           : c.input == InputKind::Random  ? "random pixels"
                                           : "transparent")
       << ")" << (s.bottomUp ? ", bottom-up" : "") << ", row padding " << s.rowPaddingPixels
       << "; centre " << FixedText(p.centerX) << "," << FixedText(p.centerY) << " (raw "
       << p.centerX << "," << p.centerY << "), width " << FixedText(p.width) << " (raw " << p.width
       << "), height " << FixedText(p.height) << " (raw " << p.height << "), thickness "
       << FixedText(p.thickness) << " (raw " << p.thickness << "), softness "
       << FixedText(p.softness) << " (raw " << p.softness << "), inside "
       << test_support::PixelText(p.inside) << ", outside " << test_support::PixelText(p.outside)
       << " (a,r,g,b), composite word " << p.composite << "; scale " << RatioText(s.scaleX) << " x "
       << RatioText(s.scaleY) << ", aspect " << RatioText(s.pixelAspect) << ", quality "
       << s.quality << ", extent ";
  if (s.wholeExtent) {
    text << "whole";
  } else {
    text << s.extent.top << "," << s.extent.left << "," << s.extent.bottom << "," << s.extent.right;
  }
  if (c.fillFails) {
    text << "; FillBuffer fails over random output pixels";
  }
  if (abortPoll > 0) {
    text << "; CheckAbort answers " << c.abortCode << " at poll " << abortPoll;
  }
  return text.str();
}

std::string RenderCommand(const DifferentialCase& c, int abortPoll) {
  const harness::FrameSetup& s = c.setup;
  const harness::FrameParams& p = s.params;
  const bool composite = (static_cast<uint32_t>(p.composite) & 0xffu) != 0;
  const bool inputMatters = composite && c.input != InputKind::Transparent;
  const bool sameSizes = s.inputWidth == s.outputWidth && s.inputHeight == s.outputHeight;
  auto within = [](Fixed16 value, int32_t high) { return value >= 0 && value <= (high << 16); };
  if (abortPoll > 0 || c.fillFails || inputMatters || !sameSizes ||
      (s.quality != 0 && s.quality != 1) || !within(p.width, 2000) || !within(p.height, 2000) ||
      !within(p.thickness, 1000) || !within(p.softness, 1)) {
    return "";
  }
  std::ostringstream command;
  command << "vorlane-render --size " << s.outputWidth << "x" << s.outputHeight
          << " --center=" << FixedText(p.centerX) << "," << FixedText(p.centerY) << " --width "
          << FixedText(p.width) << " --height " << FixedText(p.height) << " --thickness "
          << FixedText(p.thickness) << " --softness " << FixedText(p.softness) << " --inside "
          << ColourText(p.inside) << " --outside " << ColourText(p.outside)
          << (composite ? " --composite" : "") << " --scale-x " << RatioText(s.scaleX)
          << " --scale-y " << RatioText(s.scaleY) << " --aspect " << RatioText(s.pixelAspect)
          << " --quality " << s.quality;
  if (!s.wholeExtent) {
    command << " --extent=" << s.extent.top << "," << s.extent.left << "," << s.extent.bottom << ","
            << s.extent.right;
  }
  return command.str();
}

}  // namespace differential
