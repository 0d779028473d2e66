// Where the walk may decide without shading: the rest of a span that can change no byte and no
// column hit, and a pixel past an end that its stored pixel keeps. What is decided here is not
// shaded and asks the host for no square root.
#pragma once

#include <cstdint>

#include "render/walk_distance.h"
#include "render/walk_state.h"

namespace walk_engine {

// The settle by squared distance: a pixel past an end whose square lies beyond its stored alpha's
// keep square is fainter than the stored pixel, which keeps it. The margins are far wider than a
// square root's error (SetSettleThresholds).
inline bool KeptBySquare(const Walk& w, double square, uint8_t stored) {
  return square > w.keepSquare[stored];
}

// Whether a span's rest, from the invisible pixel at minor r on, can change nothing because it
// lies past one end and is settled invisible there: the pixel is of kind PastA or PastB, the
// span's last pixel is of the same kind (tail) so that every pixel between is too (a range past
// an end is one interval, which the beside range never splits), r is at or beyond that end's N
// in the span's direction, and its end square already settles it invisible. From there on the
// end square only grows, rounding being monotonic, so every later pixel settles invisible too.
// step: the span's direction along N, +1 or -1.
template <class O>
[[gnu::always_inline]] inline bool RestPastEndUnseen(const Walk& w, const Column& c, int32_t r,
                                                     double step, FootKind kind, FootKind tail) {
  if (kind != tail || (kind != FootKind::PastA && kind != FootKind::PastB)) {
    return false;
  }
  const bool toA = kind == FootKind::PastA;
  // r - Q.N as the end square forms it, whose sign is exact.
  const double along =
      static_cast<double>(r) - (O::kMajorIsX ? (toA ? w.g.ay : w.g.by) : (toA ? w.g.ax : w.g.bx));
  const bool away = along * step >= 0;  // -along is exact
  return away && (toA ? ColumnSquare<O, true>(w, c, r) : ColumnSquare<O, false>(w, c, r)) >=
                     w.invisibleSquare;
}

}  // namespace walk_engine
