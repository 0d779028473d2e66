// The plugin loaded as a host loads it, driven through its frei0r functions: its information,
// the golden frames it can draw (square pixels, full resolution), bad values, frames too large
// for the effect, the host's floating-point mode, and four instances on four threads.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frei0r/frei0r_api.h"
#include "tests/support/corpus_cases.h"
#include "tests/support/frames.h"
#include "tests/support/png_files.h"

namespace {

namespace corpus = test_support::corpus;

// The plugin's functions, looked up by name in the built vorlane.so.
struct Plugin {
  void* handle = dlopen(VORLANE_FREI0R_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  template <typename Fn>
  Fn* get(const char* name) const {
    return reinterpret_cast<Fn*>(handle != nullptr ? dlsym(handle, name) : nullptr);
  }
  decltype(&f0r_init) init = get<decltype(f0r_init)>("f0r_init");
  decltype(&f0r_deinit) deinit = get<decltype(f0r_deinit)>("f0r_deinit");
  decltype(&f0r_get_plugin_info) pluginInfo =
      get<decltype(f0r_get_plugin_info)>("f0r_get_plugin_info");
  decltype(&f0r_get_param_info) paramInfo = get<decltype(f0r_get_param_info)>("f0r_get_param_info");
  decltype(&f0r_construct) construct = get<decltype(f0r_construct)>("f0r_construct");
  decltype(&f0r_destruct) destruct = get<decltype(f0r_destruct)>("f0r_destruct");
  decltype(&f0r_set_param_value) set = get<decltype(f0r_set_param_value)>("f0r_set_param_value");
  decltype(&f0r_get_param_value) getValue =
      get<decltype(f0r_get_param_value)>("f0r_get_param_value");
  decltype(&f0r_update) update = get<decltype(f0r_update)>("f0r_update");
  ~Plugin() {
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
};

const Plugin& ThePlugin() {
  static const Plugin plugin;
  return plugin;
}

class PluginTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(plugin_.handle, nullptr) << dlerror();
    ASSERT_NE(plugin_.update, nullptr);
  }
  const Plugin& plugin_ = ThePlugin();
};

void SetDouble(const Plugin& plugin, f0r_instance_t instance, int index, double value) {
  plugin.set(instance, &value, index);
}

void SetColour(const Plugin& plugin, f0r_instance_t instance, int index, Pixel8 p) {
  f0r_param_color_t colour{p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f};
  plugin.set(instance, &colour, index);
}

// frei0r's pixels are bytes R, G, B, A in memory, as a PNG's are.
std::vector<uint32_t> FrameOf(const std::vector<test_support::Rgba>& pixels) {
  std::vector<uint32_t> frame(pixels.size());
  std::memcpy(frame.data(), pixels.data(), pixels.size() * 4);
  return frame;
}

std::vector<uint32_t> FrameOf(const std::vector<Pixel8>& pixels) {
  std::vector<test_support::Rgba> rgba;
  for (Pixel8 p : pixels) {
    rgba.push_back({p.red, p.green, p.blue, p.alpha});
  }
  return FrameOf(rgba);
}

// The golden frames a frei0r host can ask for: square pixels at full resolution, high quality,
// the whole frame, top row first.
std::vector<corpus::Case> PluginCases() {
  std::vector<corpus::Case> cases;
  for (const corpus::Case& c : corpus::kCases) {
    const corpus::HostSide& h = c.host;
    if (h.quality == 1 && h.pixelAspect.num == 1 && h.pixelAspect.den == 1 && h.scaleX.num == 1 &&
        h.scaleX.den == 1 && h.scaleY.num == 1 && h.scaleY.den == 1 && h.wholeExtent &&
        !h.bottomUp) {
      cases.push_back(c);
    }
  }
  return cases;
}

// A case's values as a frei0r host sets them: fractions of the frame, colours as floats.
f0r_instance_t Construct(const Plugin& plugin, const corpus::Case& c) {
  f0r_instance_t instance = plugin.construct(c.frameWidth, c.frameHeight);
  if (instance == nullptr) {
    return nullptr;
  }
  const corpus::Ring& r = c.ring;
  SetDouble(plugin, instance, 0, r.centerX / c.frameWidth);
  SetDouble(plugin, instance, 1, r.centerY / c.frameHeight);
  SetDouble(plugin, instance, 2, r.width / c.frameWidth);
  SetDouble(plugin, instance, 3, r.height / c.frameHeight);
  SetDouble(plugin, instance, 4, r.thickness / c.frameHeight);
  SetDouble(plugin, instance, 5, r.softness);
  if (c.colours != corpus::kDefaults) {
    const bool inOut = c.colours == corpus::kInOut;
    SetColour(plugin, instance, 6, inOut ? test_support::kInside : test_support::kOutside);
    SetColour(plugin, instance, 7, inOut ? test_support::kOutside : test_support::kInside);
  }
  SetDouble(plugin, instance, 8, c.composite == corpus::kOver ? 1.0 : 0.0);
  return instance;
}

std::vector<uint32_t> InputOf(const corpus::Case& c) {
  if (c.input == corpus::kPatterned) {
    return FrameOf(test_support::PatternedInput(c.frameWidth, c.frameHeight));
  }
  return std::vector<uint32_t>(static_cast<size_t>(c.frameWidth) * c.frameHeight, 0);
}

std::vector<uint32_t> Golden(const corpus::Case& c) {
  const auto png =
      test_support::ReadPng(std::string(VORLANE_TEST_DATA "/corpus/") + c.name + ".png");
  return png ? FrameOf(png->pixels) : std::vector<uint32_t>{};
}

// Where two frames first differ, for a failure's message.
testing::AssertionResult SameFrame(const std::vector<uint32_t>& actual,
                                   const std::vector<uint32_t>& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure() << actual.size() << " pixels, not " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      return testing::AssertionFailure()
             << "pixel " << i << " is 0x" << std::hex << actual[i]
             << " (bytes r, g, b, a from the low end), not 0x" << expected[i];
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(PluginTest, DescribesAFilterNamedVorlaneWithItsNineParametersInOrder) {
  f0r_plugin_info_t info{};
  plugin_.pluginInfo(&info);
  EXPECT_STREQ(info.name, "vorlane");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  ASSERT_EQ(info.num_params, 9);
  const struct {
    const char* name;
    int type;
  } expected[] = {{"Center X", F0R_PARAM_DOUBLE},
                  {"Center Y", F0R_PARAM_DOUBLE},
                  {"Width", F0R_PARAM_DOUBLE},
                  {"Height", F0R_PARAM_DOUBLE},
                  {"Thickness", F0R_PARAM_DOUBLE},
                  {"Softness", F0R_PARAM_DOUBLE},
                  {"Inside Color", F0R_PARAM_COLOR},
                  {"Outside Color", F0R_PARAM_COLOR},
                  {"Composite On Original", F0R_PARAM_BOOL}};
  for (int i = 0; i < 9; ++i) {
    f0r_param_info_t param{};
    plugin_.paramInfo(&param, i);
    EXPECT_STREQ(param.name, expected[i].name) << "parameter " << i;
    EXPECT_EQ(param.type, expected[i].type) << "parameter " << i;
  }
}

TEST_F(PluginTest, DefaultsAreTheEffectsPixelsAtTheConstructedSizeAndCompositeOn) {
  f0r_instance_t instance = plugin_.construct(200, 80);
  ASSERT_NE(instance, nullptr);
  const double expected[] = {0.5, 0.5, 0.25, 0.625, 0.1, 0.5};  // 50 / 200, 50 / 80, 8 / 80
  for (int i = 0; i < 6; ++i) {
    double value = -1;
    plugin_.getValue(instance, &value, i);
    EXPECT_EQ(value, expected[i]) << "parameter " << i;
  }
  double composite = 0;
  plugin_.getValue(instance, &composite, 8);
  EXPECT_EQ(composite, 1.0);
  f0r_param_color_t inside{};
  plugin_.getValue(instance, &inside, 6);
  EXPECT_EQ(std::lround(inside.r * 255), 190);
  EXPECT_EQ(std::lround(inside.g * 255), 250);
  EXPECT_EQ(std::lround(inside.b * 255), 185);
  plugin_.destruct(instance);
}

TEST_F(PluginTest, NotANumberLeavesAParameterAsItWas) {
  f0r_instance_t instance = plugin_.construct(64, 64);
  ASSERT_NE(instance, nullptr);
  const double nan = std::nan("");
  SetDouble(plugin_, instance, 2, 0.75);
  SetDouble(plugin_, instance, 2, nan);
  double width = 0;
  plugin_.getValue(instance, &width, 2);
  EXPECT_EQ(width, 0.75);
  const f0r_param_color_t red{1, 0, 0};
  const f0r_param_color_t partlyNan{0.5f, static_cast<float>(nan), 0.5f};
  plugin_.set(instance, const_cast<f0r_param_color_t*>(&red), 7);
  plugin_.set(instance, const_cast<f0r_param_color_t*>(&partlyNan), 7);
  f0r_param_color_t outside{};
  plugin_.getValue(instance, &outside, 7);
  EXPECT_EQ(outside.r, 1.0f);
  EXPECT_EQ(outside.g, 0.0f);
  EXPECT_EQ(outside.b, 0.0f);
  plugin_.destruct(instance);
}

class PluginCorpus : public testing::TestWithParam<corpus::Case> {};

TEST_P(PluginCorpus, IsTheAcceptedPicture) {
  const Plugin& plugin = ThePlugin();
  ASSERT_NE(plugin.handle, nullptr);
  const corpus::Case& c = GetParam();
  const std::vector<uint32_t> expected = Golden(c);
  ASSERT_FALSE(expected.empty()) << c.name;
  f0r_instance_t instance = Construct(plugin, c);
  ASSERT_NE(instance, nullptr);
  const std::vector<uint32_t> input = InputOf(c);
  std::vector<uint32_t> output(input.size(), 0x5a5a5a5a);
  // The time is no usable value in some hosts: it changes nothing.
  for (double time : {0.0, -3.7e20, 12.5}) {
    plugin.update(instance, time, input.data(), output.data());
    EXPECT_TRUE(SameFrame(output, expected)) << "time " << time;
  }
  plugin.destruct(instance);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PluginCorpus, testing::ValuesIn(PluginCases()),
                         [](const testing::TestParamInfo<corpus::Case>& info) {
                           return std::string(info.param.name);
                         });

// A case that shows the rounding mode: soft edges everywhere.
const corpus::Case& SoftCase() {
  for (const corpus::Case& c : corpus::kCases) {
    if (std::string(c.name) == "thick_full_softness") {
      return c;
    }
  }
  throw std::logic_error("no case thick_full_softness");
}

TEST_F(PluginTest, RendersTheSameBytesWhateverTheHostsFloatingPointModeAndRestoresIt) {
  const corpus::Case& c = SoftCase();
  f0r_instance_t instance = Construct(plugin_, c);
  ASSERT_NE(instance, nullptr);
  const std::vector<uint32_t> input = InputOf(c);
  std::vector<uint32_t> output(input.size());
  const unsigned saved = _mm_getcsr();
  // Flush-to-zero (bit 15), denormals-are-zero (bit 6), each rounding mode (bits 13 and 14).
  for (unsigned rounding : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
    const unsigned hostMode = 0x1f80u | 0x8040u | rounding;
    _mm_setcsr(hostMode);
    plugin_.update(instance, 0, input.data(), output.data());
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after & ~0x3fu, hostMode) << std::hex << "rounding 0x" << rounding;
    EXPECT_TRUE(SameFrame(output, Golden(c))) << std::hex << "rounding 0x" << rounding;
  }
  plugin_.destruct(instance);
}

TEST_F(PluginTest, AFrameTooLargeForTheEffectPassesItsInputThrough) {
  for (const auto& size : {std::pair<unsigned, unsigned>{32768, 2}, {3, 32768}}) {
    f0r_instance_t instance = plugin_.construct(size.first, size.second);
    ASSERT_NE(instance, nullptr);
    SetDouble(plugin_, instance, 8, 0.0);  // the ring alone would clear the frame
    const std::vector<uint32_t> input = FrameOf(test_support::PatternedInput(
        static_cast<int32_t>(size.first), static_cast<int32_t>(size.second)));
    std::vector<uint32_t> output(input.size(), 0);
    plugin_.update(instance, 0, input.data(), output.data());
    EXPECT_TRUE(output == input) << size.first << " x " << size.second;
    plugin_.destruct(instance);
  }
}

TEST_F(PluginTest, FourInstancesOnFourThreadsEachDrawTheirOwnFrame) {
  const std::vector<corpus::Case> cases = PluginCases();
  ASSERT_GE(cases.size(), 4u);
  std::vector<std::vector<uint32_t>> golden;
  for (int t = 0; t < 4; ++t) {
    golden.push_back(Golden(cases[t * (cases.size() / 4)]));
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread makes its instance, so that one's construct meets another's update.
    threads.emplace_back([&, t] {
      const corpus::Case& c = cases[t * (cases.size() / 4)];
      f0r_instance_t instance = Construct(plugin_, c);
      if (instance == nullptr) {
        mismatches[t] = -1;
        return;
      }
      const std::vector<uint32_t> input = InputOf(c);
      std::vector<uint32_t> output(input.size());
      for (int frame = 0; frame < 30; ++frame) {
        plugin_.update(instance, frame, input.data(), output.data());
        mismatches[t] += output != golden[t];
      }
      plugin_.destruct(instance);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(mismatches[t], 0) << "thread " << t << " (" << cases[t * (cases.size() / 4)].name
                                << "): frames unlike its golden frame, -1 for no instance";
  }
}

}  // namespace
