#include "harness/stand_in_host.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "harness/host_bytes.h"
#include "harness/host_state.h"
#include "harness/lookup_tables.h"

namespace harness {

const char* ServiceName(Service service) {
  static const char* const kNames[kServiceCount] = {
      "AddParam",   "CheckAbort",    "RegisterStrings", "GetString",     "DisposeStrings",
      "CopyBuffer", "FillBuffer",    "NewBuffer",       "DisposeBuffer", "CompositeBuffer",
      "NewHandle",  "DisposeHandle", "LookupTable",     "ceil",          "cos",
      "sin",        "sqrt",          "sprintf",         "strcpy",
  };
  const int index = static_cast<int>(service);
  return index >= 0 && index < kServiceCount ? kNames[index] : "unknown service";
}

StandInHost::State::State(StandInHost& owner, EntryPoint entry)
    : owner(owner),
      entry(entry),
      multiplyTable(MakeMultiplyTable()),
      secondTable(MakeSecondTable()) {
  FillHostBytes(&in, sizeof(in));
  FillHostBytes(&out, sizeof(out));
  FillHostBytes(&utility, sizeof(utility));
  FillHostBytes(slots, sizeof(slots));
  FillHostBytes(&output, sizeof(output));
  FillHostBytes(extra, sizeof(extra));
  InstallServices(&in, &utility);
  in.utility = &utility;
  in.ref = reinterpret_cast<EffectRef>(this);
  in.global = nullptr;
  out.version = 0;
  out.global = nullptr;
  out.paramCount = 0;
  out.flags = 0;
  std::memset(out.message, 0, sizeof(out.message));
  for (int i = 0; i < 9; ++i) {
    params[i] = &slots[i];
  }
}

bool StandInHost::State::arrive(Call& call, int32_t* code) {
  const int index = static_cast<int>(call.service);
  ++counts[index];
  const int number = ++callNumbers[index];
  if (owner.onCall) {
    owner.onCall(call);
  }
  return faulted(index, number, code);
}

void StandInHost::State::record(Call&& call) {
  if (owner.logCalls) {
    calls.push_back(std::move(call));
  }
}

void StandInHost::State::violate(Service service, std::string what) {
  violations.push_back(Violation{service, std::move(what)});
  if (!owner.expectViolations) {
    ObserveViolation(violations.back());
  }
}

const GuardedBuffer* StandInHost::State::lentBuffer(const PixelBuffer& record) const {
  const auto describes = [&record](const GuardedBuffer& buffer) {
    return record.data == buffer.data() && record.rowBytes == buffer.rowBytes() &&
           record.width == buffer.width() && record.height == buffer.height();
  };
  for (const GuardedBuffer* buffer : {inputPixels.get(), outputPixels.get()}) {
    if (describes(*buffer)) {
      return buffer;
    }
  }
  const auto found = buffers.find(record.data);
  if (found != buffers.end() && describes(*found->second)) {
    return found->second.get();
  }
  for (const GuardedBuffer* buffer : callersBuffers) {
    if (describes(*buffer)) {
      return buffer;
    }
  }
  return nullptr;
}

StandInHost::StandInHost(EntryPoint entry) : state_(new State(*this, entry)) {
  PushCurrentHost(state_);
  setFrame(FrameSetup{});
}

StandInHost::~StandInHost() {
  ForgetCurrentHost(state_);
  delete state_;
}

void StandInHost::leaveThread() {
  ForgetCurrentHost(state_);
}

int32_t StandInHost::send(int32_t command) {
  if (state_->entry == nullptr) {
    throw std::logic_error("this stand-in host has no module to send commands to");
  }
  if (command == 3) {
    // Tear-down: the host presents the handle it holds in out data too.
    state_->out.global = state_->in.global;
  }
  PushCurrentHost(state_);
  const int32_t result = state_->entry(command, &state_->in, &state_->out, state_->params,
                                       &state_->output, state_->extra);
  PopCurrentHost(state_);
  if (command == 1 && result == 0) {
    state_->in.global = state_->out.global;
  }
  return result;
}

HostInData& StandInHost::inData() {
  return state_->in;
}
HostOutData& StandInHost::outData() {
  return state_->out;
}
ParamSlot& StandInHost::slot(int index) {
  return state_->slots[index];
}
ParamSlot** StandInHost::params() {
  return state_->params;
}
PixelBuffer& StandInHost::output() {
  return state_->output;
}

namespace {

void NameSlot(ParamSlot& slot, int32_t kind, const char* name) {
  FillHostBytes(&slot, sizeof(slot));
  slot.kind = kind;
  std::memset(slot.name, 0, sizeof(slot.name));
  std::strncpy(slot.name, name, sizeof(slot.name) - 1);
  slot.flags = 0;
}

void SetPoint(ParamSlot& slot, const char* name, Fixed16 x, Fixed16 y) {
  NameSlot(slot, KindPoint, name);
  slot.u.point.x = x;
  slot.u.point.y = y;
}

void SetSlider(ParamSlot& slot, const char* name, Fixed16 value) {
  NameSlot(slot, KindSlider, name);
  slot.u.slider.value = value;
}

void SetColor(ParamSlot& slot, const char* name, Pixel8 value) {
  NameSlot(slot, KindColor, name);
  slot.u.color.value = value;
}

}  // namespace

void StandInHost::setFrame(const FrameSetup& setup) {
  State& s = *state_;
  s.frame = setup;
  s.inputPixels = std::make_unique<GuardedBuffer>(setup.inputWidth, setup.inputHeight,
                                                  setup.rowsOf(setup.inputRows));
  s.outputPixels = std::make_unique<GuardedBuffer>(setup.outputWidth, setup.outputHeight,
                                                   setup.rowsOf(setup.outputRows));
  s.output = s.outputPixels->record();
  if (!setup.wholeExtent) {
    s.output.extent = setup.extent;
  }

  // The input layer's slot: a kind of the host's own, the layer's record as its value.
  NameSlot(s.slots[0], 0, "");
  s.slots[0].u.layer = s.inputPixels->record();
  const FrameParams& p = setup.params;
  SetPoint(s.slots[1], "Center", p.centerX, p.centerY);
  SetSlider(s.slots[2], "Width", p.width);
  SetSlider(s.slots[3], "Height", p.height);
  SetSlider(s.slots[4], "Thickness", p.thickness);
  SetSlider(s.slots[5], "Softness", p.softness);
  SetColor(s.slots[6], "Inside Color", p.inside);
  SetColor(s.slots[7], "Outside Color", p.outside);
  NameSlot(s.slots[8], KindCheckbox, "");
  s.slots[8].u.checkbox.value = p.composite;

  s.in.quality = setup.quality;
  s.in.scaleX = setup.scaleX;
  s.in.scaleY = setup.scaleY;
  s.in.pixelAspect = setup.pixelAspect;
}

const FrameSetup& StandInHost::frame() const {
  return state_->frame;
}

void StandInHost::setInputPixels(const std::vector<Pixel8>& pixels) {
  state_->inputPixels->setPixels(pixels);
}

namespace {

Image ImageOf(const GuardedBuffer& buffer) {
  Image image;
  image.width = buffer.width();
  image.height = buffer.height();
  image.pixels = buffer.pixels();
  return image;
}

}  // namespace

Image StandInHost::outputImage() const {
  return ImageOf(*state_->outputPixels);
}
Image StandInHost::inputImage() const {
  return ImageOf(*state_->inputPixels);
}

bool StandInHost::guardsIntact() const {
  const State& s = *state_;
  if (s.guardBroken || !s.inputPixels->guardsIntact() || !s.outputPixels->guardsIntact()) {
    return false;
  }
  for (const auto& buffer : s.buffers) {
    if (!buffer.second->guardsIntact()) {
      return false;
    }
  }
  return true;
}

const std::vector<ParamSlot>& StandInHost::declaredParams() const {
  return state_->declared;
}

const std::vector<Call>& StandInHost::calls() const {
  return state_->calls;
}

void StandInHost::clearCalls() {
  state_->calls.clear();
  state_->counts.fill(0);
}

int StandInHost::count(Service service) const {
  return state_->counts[static_cast<int>(service)];
}

Outstanding StandInHost::outstanding() const {
  Outstanding outstanding;
  outstanding.buffers = static_cast<int>(state_->buffers.size());
  outstanding.handles = static_cast<int>(state_->handles.size());
  outstanding.tables = state_->tablesHeld[0] + state_->tablesHeld[1];
  outstanding.stringSets = static_cast<int>(state_->stringSets.size());
  return outstanding;
}

void StandInHost::failCall(Service service, int nth, int32_t code) {
  state_->faults[static_cast<int>(service)].push_back(State::Fault{nth, code});
}

void StandInHost::abortAt(int kth, int32_t code) {
  failCall(Service::CheckAbort, kth, code);
}

void StandInHost::clearFaults() {
  for (auto& faults : state_->faults) {
    faults.clear();
  }
  state_->callNumbers.fill(0);
}

int StandInHost::callNumber(Service service) const {
  return state_->callNumbers[static_cast<int>(service)];
}

const std::vector<Violation>& StandInHost::violations() const {
  return state_->violations;
}

void StandInHost::clearViolations() {
  state_->violations.clear();
}

void StandInHost::lendBuffer(const GuardedBuffer& buffer) {
  state_->callersBuffers.push_back(&buffer);
}

const uint8_t* StandInHost::multiplyTable() const {
  return state_->multiplyTable.data();
}

}  // namespace harness
