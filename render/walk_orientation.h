// The walk's four orientations as compile-time tables. The walk is written once along a major
// axis M (the column index) and a minor axis N (scanned within a column); each table says
// which of x and y plays which role and every sign that differs between the orientations.
// A is the lower endpoint on the screen (or the left one of a level segment), B the far one.
#pragma once

#include <cstdint>

// Sign conventions, shared by every table:
// - kPass1Step / kPass2Step: the step of M in pass 1 (away from B) and pass 2 (toward and
//   past B). N moves by +slope for a step of +1 and by -slope for a step of -1. Draft mode
//   walks pass 2 only, and a column is inside while it is at most half a pixel past B in
//   pass 2's direction: M >= B.M - 0.5 when pass 2 steps by -1, M <= B.M + 0.5 when by +1.
// - kFootX / kFootY: the foot point of a pixel whose offset e from the segment is > 0 is
//   (px + kFootX * ox, py + kFootY * oy); for e <= 0 both signs turn over.
// - kEndTestX: the x direction from B to A (y always grows from B to A). The foot point is
//   not before B when kEndTestX * (F.x - B.x) and F.y - B.y pass, and not beyond A when
//   kEndTestX * (A.x - F.x) and A.y - F.y pass (a difference passes when >= kEndTolerance).
// - kIncreasingGuardAtA: the span toward larger N goes on through invisible pixels while
//   N < A.N + T (true) or N < B.N + T (false); the span toward smaller N while N > B.N - T.

// B up and to the left: 0 < A.y - B.y <= A.x - B.x.
struct XMajorLeftWalk {
  static constexpr bool kMajorIsX = true;
  static constexpr int32_t kPass1Step = +1;
  static constexpr int32_t kPass2Step = -1;
  static constexpr int kFootX = +1;
  static constexpr int kFootY = -1;
  static constexpr int kEndTestX = +1;
  static constexpr bool kIncreasingGuardAtA = false;
};

// B up and to the right, or level to the right: 0 <= A.y - B.y <= B.x - A.x.
struct XMajorRightWalk {
  static constexpr bool kMajorIsX = true;
  static constexpr int32_t kPass1Step = -1;
  static constexpr int32_t kPass2Step = +1;
  static constexpr int kFootX = -1;
  static constexpr int kFootY = -1;
  static constexpr int kEndTestX = -1;
  static constexpr bool kIncreasingGuardAtA = true;
};

// B up, to the right or straight up: 0 <= B.x - A.x < A.y - B.y.
struct YMajorRightWalk {
  static constexpr bool kMajorIsX = false;
  static constexpr int32_t kPass1Step = +1;
  static constexpr int32_t kPass2Step = -1;
  static constexpr int kFootX = -1;
  static constexpr int kFootY = -1;
  static constexpr int kEndTestX = -1;
  static constexpr bool kIncreasingGuardAtA = false;
};

// B up, to the left or straight up: 0 <= A.x - B.x <= A.y - B.y, A.y > B.y.
struct YMajorLeftWalk {
  static constexpr bool kMajorIsX = false;
  static constexpr int32_t kPass1Step = +1;
  static constexpr int32_t kPass2Step = -1;
  static constexpr int kFootX = -1;
  static constexpr int kFootY = +1;
  static constexpr int kEndTestX = +1;
  static constexpr bool kIncreasingGuardAtA = false;
};
