// Pixels between frei0r's layout and the effect's: frei0r's bytes are R, G, B, A in memory,
// the effect's A, R, G, B; both keep straight alpha, so only the bytes move.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlane_frei0r {

// `count` pixels from frei0r's RGBA to the effect's ARGB, and back.
void RgbaToArgb(const uint32_t* rgba, uint8_t* argb, std::size_t count);
void ArgbToRgba(const uint8_t* argb, uint32_t* rgba, std::size_t count);

}  // namespace vorlane_frei0r
