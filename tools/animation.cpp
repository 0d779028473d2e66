#include "tools/animation.h"

#include <algorithm>

#include "mathutil/round.h"
#include "tools/flag_values.h"

namespace {

using harness::FrameParams;

const std::vector<AnimatedParameter>& AnimatedParameters() {
  static const std::vector<AnimatedParameter> parameters = [] {
    std::vector<AnimatedParameter> list;
    for (const RingScalar& scalar : RingScalars()) {
      list.push_back({scalar.animationName, scalar.flag, &scalar, nullptr});
    }
    list.push_back({"inside", "--inside", nullptr, &FrameParams::inside});
    list.push_back({"outside", "--outside", nullptr, &FrameParams::outside});
    return list;
  }();
  return parameters;
}

constexpr const char* kNames =
    "width, height, thickness, softness, center-x, center-y, inside, outside";

struct Easings {
  const char* name;
  Easing easing;
};
constexpr Easings kEasings[] = {{"linear", Easing::kLinear},
                                {"ease-in", Easing::kEaseIn},
                                {"ease-out", Easing::kEaseOut},
                                {"ease-in-out", Easing::kEaseInOut}};

// e(t) for 0 <= t <= 1, 0 at 0 and 1 at 1: linear, cubic in, cubic out, cubic in and out.
double Ease(Easing easing, double t) {
  switch (easing) {
    case Easing::kEaseIn:
      return t * t * t;
    case Easing::kEaseOut:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Easing::kEaseInOut: {
      if (t < 0.5) {
        return 4 * t * t * t;
      }
      const double u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
    case Easing::kLinear:
      break;
  }
  return t;
}

// The parameter named at the start of `text`, before its '='; `equals` is where that is.
const AnimatedParameter& NamedParameter(const char* flag, const std::string& text,
                                        std::string::size_type equals, const std::string& accepts) {
  if (equals == std::string::npos) {
    throw FlagError(flag, "\"" + text + "\" has no NAME=", accepts);
  }
  const std::string name = text.substr(0, equals);
  for (const AnimatedParameter& parameter : AnimatedParameters()) {
    if (name == parameter.name) {
      return parameter;
    }
  }
  throw FlagError(flag, "\"" + name + "\" is not a parameter", accepts);
}

Keyframe KeyValue(const char* flag, const AnimatedParameter& parameter, const std::string& text,
                  int frame) {
  Keyframe key{frame, {0, 0, 0}};
  if (parameter.scalar != nullptr) {
    key.value[0] = ParseScalar(*parameter.scalar, flag, text);
  } else {
    const Pixel8 colour = ParseColour(flag, text);
    key.value[0] = colour.red;
    key.value[1] = colour.green;
    key.value[2] = colour.blue;
  }
  return key;
}

double ChannelAt(const Animation& animation, int channel, int frame) {
  const std::vector<Keyframe>& keys = animation.keys;
  if (frame <= keys.front().frame) {
    return keys.front().value[channel];
  }
  if (frame >= keys.back().frame) {
    return keys.back().value[channel];
  }
  const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                      [](int f, const Keyframe& key) { return f < key.frame; });
  const Keyframe& from = *(after - 1);
  const Keyframe& to = *after;
  const double a = from.value[channel];
  const double b = to.value[channel];
  if (frame == from.frame) {
    return a;
  }
  const double t = static_cast<double>(frame - from.frame) / (to.frame - from.frame);
  // Rounding could step a hair past an end; the parameter's range holds both ends.
  return std::clamp(a + (b - a) * Ease(animation.easing, t), std::min(a, b), std::max(a, b));
}

}  // namespace

Animation ParseAnimation(const std::string& text, int frames) {
  static const std::string accepts = std::string("NAME=FROM:TO with NAME one of ") + kNames;
  const auto equals = text.find('=');
  const AnimatedParameter& parameter = NamedParameter("--animate", text, equals, accepts);
  const auto colon = text.find(':', equals);
  if (colon == std::string::npos) {
    throw FlagError("--animate", "\"" + text + "\" is not an animation", accepts);
  }
  Animation animation{&parameter, {}, Easing::kLinear};
  animation.keys.push_back(
      KeyValue("--animate", parameter, text.substr(equals + 1, colon - equals - 1), 0));
  const Keyframe last = KeyValue("--animate", parameter, text.substr(colon + 1), frames - 1);
  if (frames > 1) {
    animation.keys.push_back(last);
  }
  return animation;
}

Animation ParseKeyframes(const std::string& text, int frames) {
  static const std::string accepts =
      std::string("NAME=VALUE@FRAME,VALUE@FRAME,...[:EASING] with NAME one of ") + kNames +
      " (colours as #RRGGBB), frames rising, and EASING linear (the default), ease-in, ease-out "
      "or ease-in-out";
  const auto equals = text.find('=');
  const AnimatedParameter& parameter = NamedParameter("--keyframe", text, equals, accepts);
  Animation animation{&parameter, {}, Easing::kLinear};
  std::string list = text.substr(equals + 1);
  if (const auto colon = list.rfind(':'); colon != std::string::npos) {
    const std::string name = list.substr(colon + 1);
    const auto known = std::find_if(std::begin(kEasings), std::end(kEasings),
                                    [&](const Easings& e) { return name == e.name; });
    if (known == std::end(kEasings)) {
      throw FlagError("--keyframe", "\"" + name + "\" is not an easing", accepts);
    }
    animation.easing = known->easing;
    list.erase(colon);
  }
  const std::string frameAccepts = "frames from 0 to " + std::to_string(frames - 1) +
                                   ", counted from the sequence's first frame";
  std::string::size_type start = 0;
  for (;;) {
    const auto comma = list.find(',', start);
    const std::string item = list.substr(start, comma - start);
    const auto at = item.find('@');
    if (at == std::string::npos) {
      throw FlagError("--keyframe", "\"" + item + "\" is not a keyframe VALUE@FRAME", accepts);
    }
    const int frame = static_cast<int>(
        ParseWholeNumber("--keyframe", item.substr(at + 1), 0, frames - 1, frameAccepts));
    if (!animation.keys.empty() && frame <= animation.keys.back().frame) {
      throw FlagError("--keyframe",
                      "frame " + std::to_string(frame) + " does not come after frame " +
                          std::to_string(animation.keys.back().frame),
                      "keyframes in rising frame order, each frame once");
    }
    animation.keys.push_back(KeyValue("--keyframe", parameter, item.substr(0, at), frame));
    if (comma == std::string::npos) {
      return animation;
    }
    start = comma + 1;
  }
}

void Animate(const Animation& animation, int frame, FrameParams* params) {
  const AnimatedParameter& parameter = *animation.parameter;
  if (parameter.scalar != nullptr) {
    params->*parameter.scalar->field = ToFixed16(ChannelAt(animation, 0, frame));
    return;
  }
  Pixel8& colour = params->*parameter.colour;
  colour.red = static_cast<uint8_t>(RoundDouble(ChannelAt(animation, 0, frame)));
  colour.green = static_cast<uint8_t>(RoundDouble(ChannelAt(animation, 1, frame)));
  colour.blue = static_cast<uint8_t>(RoundDouble(ChannelAt(animation, 2, frame)));
}
