// Parameters that move over a sequence: --animate NAME=FROM:TO, linear from the first frame to
// the last, and --keyframe NAME=VALUE@FRAME,...[:EASING], eased from keyframe to keyframe. Both
// move a numeric parameter or one of the two colours, channel by channel.
#pragma once

#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tools/ring_parameters.h"

enum class Easing { kLinear, kEaseIn, kEaseOut, kEaseInOut };

// What an animation moves: a numeric parameter, or a colour.
struct AnimatedParameter {
  const char* name;                      // as --animate and --keyframe name it
  const char* flag;                      // the flag that sets it for a still frame
  const RingScalar* scalar;              // null for a colour
  Pixel8 harness::FrameParams::*colour;  // null for a number
};

struct Keyframe {
  int frame;        // counted from the sequence's first frame, whatever --start numbers it
  double value[3];  // a number in value[0]; a colour's red, green and blue
};

struct Animation {
  const AnimatedParameter* parameter;
  std::vector<Keyframe> keys;  // at least one, frames rising
  Easing easing = Easing::kLinear;
};

// "NAME=FROM:TO" for --animate over a sequence of `frames`: FROM on its first frame, TO on its
// last.
Animation ParseAnimation(const std::string& text, int frames);
// "NAME=VALUE@FRAME,VALUE@FRAME,...[:EASING]" for --keyframe, frames from 0 to `frames` - 1.
Animation ParseKeyframes(const std::string& text, int frames);

// Sets the animated parameter in `params` to its value at frame `frame`: a key's own value at
// its frame, held before the first key and after the last; between keys a + (b - a) x e(t)
// with t = (frame - f0) / (f1 - f0); a size as a Fixed16, a colour channel rounded.
void Animate(const Animation& animation, int frame, harness::FrameParams* params);
