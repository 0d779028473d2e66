// Where the walk may decide without shading: the rest of a span that can change no byte and no
// column hit, and a pixel past an end whose squared distance already tells all its alpha can
// do. What is decided here is not shaded and asks the host for no square root.
#pragma once

#include <cstdint>

#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// Whether a short span's rest, from the pixel at minor r and perpendicular distance d on, can
// change nothing: its perpendicular distance, which only grows along a span, is past every
// visible pixel (no pixel is nearer an endpoint than the segment's line), or the column is hit
// and the rest lies outside the buffer (kSign: the span's direction along N). Longer spans hold
// the same as bounds on k (SpanBounds).
template <class O, int kSign>
[[gnu::always_inline]] inline bool RestUnseen(const Walk& w, const Column& c, bool hit, int32_t r,
                                              double d) {
  const bool restOutside = kSign > 0 ? r >= c.increasingOut : r < c.decreasingOut;
  return (hit && restOutside) || d >= w.farBound;
}

// What an end pixel's squared distance tells without its square root.
enum class EndSettled { No, Visible, Invisible };

// An end pixel whose squared distance lies clear of a threshold needs no square root when its
// alpha can change nothing: invisible, or visible and either outside the buffer or fainter than
// the stored pixel, which then keeps it. The margins are far wider than a square root's error.
inline EndSettled SettleEnd(const Walk& w, const Column& c, int32_t r, double square) {
  if (!(square < w.visibleSquare)) {  // a NaN settles nothing
    return square >= w.invisibleSquare ? EndSettled::Invisible : EndSettled::No;
  }
  if (!InBuffer(c, r)) {
    return EndSettled::Visible;
  }
  return square > w.keepSquare[PixelAt(c, r)->alpha] ? EndSettled::Visible : EndSettled::No;
}

}  // namespace walk_engine
