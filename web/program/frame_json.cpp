#include "web/program/frame_json.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The shortest decimal text that reads back as the same double.
std::string Decimal(double value) {
  char text[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) {
      break;
    }
  }
  return text;
}

std::string Number(Fixed16 value) {
  return Decimal(Fixed16ToDouble(value));
}

// JSON string contents: the texts here are the module's names and the page's own file names.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Colour(Pixel8 colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return Quoted(text);
}

std::string Ratio(HostRatio ratio) {
  return Quoted(std::to_string(ratio.num) + "/" + std::to_string(ratio.den));
}

std::string Pair(const std::string& first, const std::string& second) {
  return "[" + first + "," + second + "]";
}

std::string DescribeParameter(const ParamSlot& slot) {
  std::ostringstream json;
  json << "{\"name\":" << Quoted(slot.name) << ",\"kind\":" << slot.kind;
  switch (slot.kind) {
    case KindPoint:
      json << ",\"default\":" << Pair(Number(slot.u.point.defaultX), Number(slot.u.point.defaultY));
      break;
    case KindSlider: {
      const SliderValue& s = slot.u.slider;
      json << ",\"default\":" << Number(s.defaultValue)
           << ",\"allowed\":" << Pair(Number(s.allowedMin), Number(s.allowedMax))
           << ",\"slider\":" << Pair(Number(s.sliderLow), Number(s.sliderHigh))
           << ",\"precision\":" << s.precision;
      break;
    }
    case KindColor:
      json << ",\"default\":" << Colour(slot.u.color.defaultValue);
      break;
    case KindCheckbox:
      json << ",\"default\":" << (slot.u.checkbox.defaultValue != 0 ? "true" : "false")
           << ",\"label\":"
           << Quoted(slot.u.checkbox.label != nullptr ? slot.u.checkbox.label : "");
      break;
    default:
      break;
  }
  json << "}";
  return json.str();
}

}  // namespace

std::string DescribeParameters(const std::vector<ParamSlot>& declared) {
  std::string json = "[";
  for (const ParamSlot& slot : declared) {
    json += (json.size() > 1 ? "," : "") + DescribeParameter(slot);
  }
  return json + "]";
}

std::string DescribeFrame(const RenderOptions& options) {
  const harness::FrameSetup& s = options.setup;
  const harness::FrameParams& p = s.params;
  std::ostringstream json;
  json << "{\"size\":" << Pair(std::to_string(s.outputWidth), std::to_string(s.outputHeight))
       << ",\"center\":" << Pair(Number(p.centerX), Number(p.centerY))
       << ",\"width\":" << Number(p.width) << ",\"height\":" << Number(p.height)
       << ",\"thickness\":" << Number(p.thickness) << ",\"softness\":" << Number(p.softness)
       << ",\"inside\":" << Colour(p.inside) << ",\"outside\":" << Colour(p.outside)
       << ",\"composite\":" << (p.composite != 0 ? "true" : "false")
       << ",\"scale-x\":" << Ratio(s.scaleX) << ",\"scale-y\":" << Ratio(s.scaleY)
       << ",\"aspect\":" << Ratio(s.pixelAspect) << ",\"quality\":" << s.quality << ",\"extent\":";
  if (s.wholeExtent) {
    json << "null";
  } else {
    json << "[" << s.extent.top << "," << s.extent.left << "," << s.extent.bottom << ","
         << s.extent.right << "]";
  }
  json << ",\"input\":" << (options.input ? "true" : "false") << "}";
  return json.str();
}
