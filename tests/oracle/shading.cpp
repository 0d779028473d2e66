// The band's cross-section: its profile for a thickness and softness, the shade of one
// distance, and the most-opaque-wins merge into a target pixel.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tests/oracle/oracle.h"

namespace oracle {
namespace {

uint8_t LowByte(int32_t value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xffu);
}

// Summed channel distance of a colour to the inside colour.
int ChannelDistance(uint8_t red, uint8_t green, uint8_t blue, Pixel8 inside) {
  return std::abs(int{red} - int{inside.red}) + std::abs(int{green} - int{inside.green}) +
         std::abs(int{blue} - int{inside.blue});
}

// One channel mixed from inside to outside by the colour-mix index, through the host's table;
// the two entries are added as bytes.
uint8_t MixChannel(uint8_t insideByte, uint8_t outsideByte, uint8_t mix, const uint8_t* table) {
  const uint8_t fromInside = table[insideByte * 256 + (255 - mix)];
  const uint8_t fromOutside = table[outsideByte * 256 + mix];
  return static_cast<uint8_t>(fromInside + fromOutside);
}

}  // namespace

Profile MakeProfile(double thickness, double softness) {
  const double t = thickness;
  const double s = softness;
  Profile p;
  if (t >= 1) {
    p.mixScale = 2 / t;
    p.fallSlope = 1 / ((t - 1) * s + 1);
    p.innerRadius = std::fabs(t - 1) * (1 - s) * 0.5;
    p.outerRadius = (1 / p.fallSlope) + p.innerRadius;
    p.maxAlpha = 255;
  } else {
    p.mixScale = t == 0 ? 0 : 2 / t;
    p.fallSlope = 1;
    p.innerRadius = 0;
    p.outerRadius = 1;
    p.maxAlpha = LowByte(RoundHalfUp(t * 255));
  }
  p.mixContrast = t < 4 ? t * 0.25 : 1;
  return p;
}

Shade ShadeDistance(double distance, const Profile& profile) {
  const double d = std::fabs(distance);
  double q = profile.mixScale * d;
  if (q > 1) {
    q = 1;
  }
  const int32_t c = LowByte(RoundHalfUp(q * 255));
  Shade shade;
  shade.mix = LowByte(RoundHalfUp(static_cast<double>(c - 127) * profile.mixContrast) + 127);
  if (d == 0) {
    shade.alpha = profile.maxAlpha;
  } else if (d < profile.innerRadius) {
    shade.alpha = profile.maxAlpha;
  } else if (d >= profile.outerRadius) {
    shade.alpha = 0;
  } else {
    shade.alpha = LowByte(RoundHalfUp((1 - (d - profile.innerRadius) * profile.fallSlope) *
                                      static_cast<double>(profile.maxAlpha)));
  }
  return shade;
}

void Merge(Pixel8* pixel, uint8_t alpha, uint8_t mix, Pixel8 inside, Pixel8 outside,
           int32_t writeMode, const uint8_t* multiplyTable) {
  if (writeMode != 0) {
    return;
  }
  const uint8_t red = MixChannel(inside.red, outside.red, mix, multiplyTable);
  const uint8_t green = MixChannel(inside.green, outside.green, mix, multiplyTable);
  const uint8_t blue = MixChannel(inside.blue, outside.blue, mix, multiplyTable);
  bool write = false;
  if (pixel->alpha < alpha) {
    write = true;
  } else if (pixel->alpha == alpha) {
    const int newDistance = ChannelDistance(red, green, blue, inside);
    const int oldDistance = ChannelDistance(pixel->red, pixel->green, pixel->blue, inside);
    write = newDistance < oldDistance;
  }
  if (write) {
    *pixel = Pixel8{alpha, red, green, blue};
  }
}

}  // namespace oracle
