// A segment as the walk takes it: its endpoints ordered for one of four orientations.
#pragma once

#include <cstdint>

// A is where the walk starts and B the far point; A is the lower endpoint on the screen (the
// larger y) or, for a level segment, the left one. Seen on the screen, y growing downward:
//
//   XMajorLeft     B .                  0 < A.y - B.y <= A.x - B.x
//                       ` .  A      columns; pass 1 walks right, pass 2 left
//   XMajorRight             . B         0 <= A.y - B.y <= B.x - A.x
//                  A  . `           columns; pass 1 walks left, pass 2 right
//   YMajorRight        B                0 <= B.x - A.x < A.y - B.y
//                     /             rows; pass 1 walks down, pass 2 up
//                    A
//   YMajorLeft     B                    0 <= A.x - B.x <= A.y - B.y, A.y > B.y
//                   \ (or |)         rows; pass 1 walks down, pass 2 up
//                    A
//
// Pass 1 steps the major coordinate away from B, pass 2 toward and past it; each column is
// scanned toward the larger minor coordinate first.
enum SegmentOrientation : int32_t {
  XMajorLeft,   // B up and to the left, no steeper than the diagonal
  XMajorRight,  // B up and to the right, or level
  YMajorRight,  // B up, to the right or straight up, steeper than the diagonal
  YMajorLeft,   // B up, to the left or straight up, at least as steep as the diagonal
};

// A segment with its endpoints ordered for its orientation, in target pixels.
struct OrientedSegment {
  SegmentOrientation orientation;
  double ax, ay;
  double bx, by;
};
