// The frei0r entry points. The plugin and parameter information is constant, since hosts ask
// for it before any instance exists; everything mutable belongs to an instance. No exception
// leaves the plugin: hosts are C programs.
#include "frei0r/frei0r_api.h"

#include <memory>

#include "frei0r/instance.h"
#include "frei0r/plugin_params.h"

using vorlane_frei0r::Instance;

namespace {

Instance* InstanceOf(f0r_instance_t instance) {
  return static_cast<Instance*>(instance);
}

}  // namespace

extern "C" {

int f0r_init() {
  return 1;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  info->name = "vorlane";
  info->author = "the Vorlane developers";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = VORLANE_VERSION_MAJOR;
  info->minor_version = VORLANE_VERSION_MINOR;
  info->num_params = vorlane_frei0r::kPluginParamCount;
  info->explanation = "A thick, soft-edged ellipse ring, over the input or on a clear frame";
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (param_index >= 0 && param_index < vorlane_frei0r::kPluginParamCount) {
    *info = vorlane_frei0r::kParamInfo[param_index];
  }
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  try {
    return vorlane_frei0r::CreateInstance(width, height).release();
  } catch (...) {
    return nullptr;  // out of memory
  }
}

void f0r_destruct(f0r_instance_t instance) {
  vorlane_frei0r::DestroyInstance(std::unique_ptr<Instance>(InstanceOf(instance)));
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance != nullptr && param != nullptr) {
    vorlane_frei0r::SetValue(&InstanceOf(instance)->values, param, param_index);
  }
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance != nullptr && param != nullptr) {
    vorlane_frei0r::GetValue(InstanceOf(instance)->values, param, param_index);
  }
}

// The time is not used: the ring moves when the host changes its parameters.
void f0r_update(f0r_instance_t instance, double /*time*/, const uint32_t* inframe,
                uint32_t* outframe) {
  if (instance != nullptr && outframe != nullptr) {
    vorlane_frei0r::RenderInstance(InstanceOf(instance), inframe, outframe);
  }
}

}  // extern "C"
