// The rest of a span past an end is left unseen only from a pixel whose end square is already
// past the invisible threshold, whose row moves away from that end, and whose span's last pixel
// lies past the same end. Squares worked by hand: A = (10, 20), B = (30, 5), pixel aspect 1,
// column x = 5, so the column's fixed parts are (5 - 10)^2 = 25 and (5 - 30)^2 = 625.
#include <gtest/gtest.h>

#include "render/walk_culling.h"
#include "render/walk_orientation.h"

namespace {

using walk_engine::FootKind;

struct Case {
  const char* what;
  int sign;  // the span's direction along y
  int32_t r;
  FootKind kind;
  FootKind tail;
  bool unseen;
};

// A walk from A to B whose end squares settle invisible from 36 (distance 6) on, and visible
// below 16 (distance 4).
walk_engine::Walk WalkBetween(double ax, double ay, double bx, double by, double aspect) {
  walk_engine::Walk w{};
  w.g.ax = ax;
  w.g.ay = ay;
  w.g.bx = bx;
  w.g.by = by;
  w.band.aspect = aspect;
  w.visibleSquare = 16;
  w.invisibleSquare = 36;
  return w;
}

TEST(RestPastEndUnseen, OnlyFromAnInvisibleSquareMovingAwayFromItsOwnEnd) {
  const walk_engine::Walk w = WalkBetween(10, 20, 30, 5, 1);
  walk_engine::Column c{};
  c.squareA = 25;
  c.squareB = 625;
  const Case cases[] = {
      {"down past A, 25 + 4^2 = 41 >= 36", +1, 24, FootKind::PastA, FootKind::PastA, true},
      {"up past A from row 16, 25 + 4^2", -1, 16, FootKind::PastA, FootKind::PastA, true},
      {"on A's row, 25 < 36", +1, 20, FootKind::PastA, FootKind::PastA, false},
      {"25 + 1 = 26: invisible by B's square, not A's", +1, 21, FootKind::PastA, FootKind::PastA,
       false},
      {"25 + 2^2 = 29: past the visible square, short of the invisible one", +1, 22,
       FootKind::PastA, FootKind::PastA, false},
      {"41, but moving up toward A's row", -1, 24, FootKind::PastA, FootKind::PastA, false},
      {"41, but the span's last pixel is not known past A", +1, 24, FootKind::PastA,
       FootKind::Unsure, false},
      {"41, but the span ends past B", +1, 24, FootKind::PastA, FootKind::PastB, false},
      {"beside: its distance is not an end's", +1, 24, FootKind::Beside, FootKind::Beside, false},
      {"up past B from row 4, 625 + 1", -1, 4, FootKind::PastB, FootKind::PastB, true},
      {"625 + 1, moving down toward B's row", +1, 4, FootKind::PastB, FootKind::PastB, false},
  };
  for (const Case& k : cases) {
    const bool unseen =
        walk_engine::RestPastEndUnseen<XMajorLeftWalk>(w, c, k.r, k.sign, k.kind, k.tail);
    EXPECT_EQ(unseen, k.unseen) << k.what;
  }
}

// Upright segments measure along x, stretched by the aspect: (r - 10) x 2 squared.
TEST(RestPastEndUnseen, AlongXTheAspectStretchesTheRow) {
  const walk_engine::Walk w = WalkBetween(10, 20, 12, 0, 2);
  walk_engine::Column c{};
  c.squareA = 0;  // the column's row is A's
  EXPECT_FALSE((walk_engine::RestPastEndUnseen<YMajorRightWalk>(w, c, 12, +1, FootKind::PastA,
                                                                FootKind::PastA)));  // 16
  EXPECT_TRUE((walk_engine::RestPastEndUnseen<YMajorRightWalk>(w, c, 13, +1, FootKind::PastA,
                                                               FootKind::PastA)));  // 36
}

}  // namespace
