// The host's services as the effect calls them. Each one counts and logs its call, lets an
// armed fault answer instead, and otherwise does its work on the host's state.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "harness/host_bytes.h"
#include "harness/host_state.h"
#include "harness/pixel_ops.h"
#include "harness/trig.h"

namespace harness {
namespace {

using State = StandInHost::State;

thread_local std::vector<State*> tCurrentHosts;
// tCurrentHosts' last, kept apart: a plain pointer reaches the host without the vector's
// thread-local wrapper, on every maths call of a frame.
thread_local State* tCurrentHost = nullptr;

void UpdateCurrentHost() {
  tCurrentHost = tCurrentHosts.empty() ? nullptr : tCurrentHosts.back();
}

[[noreturn]] void Die(const char* why) {
  std::fprintf(stderr, "stand-in host: %s\n", why);
  std::abort();
}

State& FromRef(EffectRef ref) {
  auto* state = reinterpret_cast<State*>(ref);
  if (state == nullptr || state->magic != State::kMagic) {
    Die("a service was called with an EffectRef that is not a live host's");
  }
  return *state;
}

State& Current() {
  State* state = tCurrentHost;
  if (state == nullptr) {
    Die("a service without an EffectRef was called with no host alive on this thread");
  }
  return *state;
}

int64_t Address(const void* pointer) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
}

Call MakeCall(Service service, std::initializer_list<int64_t> args) {
  Call call;
  call.service = service;
  call.args = args;
  return call;
}

// Answers the call with `result` and logs it.
int32_t Answer(State& state, Call& call, int32_t result) {
  call.result = result;
  state.record(std::move(call));
  return result;
}

// Serves a call whose log entry is its arguments and its result, the result of work() unless a
// fault answers. When nothing watches and nothing is logged, no entry is built: the effect
// calls some of these services many times a frame.
template <typename Work>
int32_t Serve(State& state, Service service, std::initializer_list<int64_t> args, Work&& work) {
  int32_t code = 0;
  if (!state.watched()) {
    return state.arriveUnseen(service, &code) ? code : work();
  }
  Call call = MakeCall(service, args);
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  return Answer(state, call, work());
}

// Pixel sizes NewBuffer grants: anything larger is a caller's mistake, not a frame.
constexpr int32_t kMaxBufferSide = 32768;
constexpr int64_t kMaxBufferPixels = int64_t{1} << 26;
// The largest block NewHandle grants.
constexpr int32_t kMaxHandleBytes = 1 << 28;
// RegisterStrings reads at most this many entries looking for the end mark.
constexpr int kMaxStrings = 4096;

int32_t AddParam(EffectRef ref, int32_t index, const ParamSlot* slot) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::AddParam, {Address(ref), index, Address(slot)});
  if (slot != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(slot);
    call.bytes.assign(bytes, bytes + sizeof(ParamSlot));
  }
  int32_t code = 0;
  if (state.arrive(call, &code) || slot == nullptr) {
    return Answer(state, call, slot == nullptr && code == 0 ? kHostBadRequest : code);
  }
  state.declared.push_back(*slot);
  Answer(state, call, 0);
  if (state.owner.onAddParam) {
    // The host may change bytes of the record that are its own.
    state.owner.onAddParam(state.counts[static_cast<int>(Service::AddParam)],
                           const_cast<ParamSlot*>(slot));
  }
  return 0;
}

int32_t CheckAbort(EffectRef ref) {
  return Serve(FromRef(ref), Service::CheckAbort, {Address(ref)}, [] { return 0; });
}

int32_t RegisterStrings(const void* table, int32_t flags, const char* name, int32_t count,
                        StringSet* set) {
  State& state = Current();
  Call call = MakeCall(Service::RegisterStrings,
                       {Address(table), flags, Address(name), count, Address(set)});
  if (name != nullptr) {
    call.text = name;
  }
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (faulted && !state.owner.storeSetOnFailure) {
    return Answer(state, call, code);
  }
  if (table == nullptr || set == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  // 32-bit entries, each a text's address, up to the all-ones end mark.
  const auto* entries = static_cast<const char* const*>(table);
  auto strings = std::make_unique<State::Strings>();
  for (int i = 0;; ++i) {
    if (i == kMaxStrings || entries[i] == nullptr) {
      return Answer(state, call, kHostBadRequest);
    }
    if (reinterpret_cast<uintptr_t>(entries[i]) == UINTPTR_MAX) {
      break;
    }
    strings->texts.emplace_back(entries[i]);
  }
  const auto token = reinterpret_cast<StringSet>(strings.get());
  state.stringSets.emplace(token, std::move(strings));
  *set = token;
  return Answer(state, call, faulted ? code : 0);
}

const char* GetString(StringSet set, int32_t index) {
  State& state = Current();
  Call call = MakeCall(Service::GetString, {Address(set), index});
  int32_t code = 0;
  const char* text = nullptr;
  if (!state.arrive(call, &code)) {
    const auto found = state.stringSets.find(set);
    if (found != state.stringSets.end() && index >= 0 &&
        static_cast<size_t>(index) < found->second->texts.size()) {
      text = found->second->texts[index].c_str();
    }
  }
  call.result = Address(text);
  state.record(std::move(call));
  return text;
}

int32_t DisposeStrings(StringSet set) {
  State& state = Current();
  Call call = MakeCall(Service::DisposeStrings, {Address(set)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  return Answer(state, call, state.stringSets.erase(set) == 1 ? 0 : kHostBadRequest);
}

int32_t CopyBuffer(EffectRef ref, const PixelBuffer* source, PixelBuffer* destination,
                   const void* null1, const void* null2) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::CopyBuffer, {Address(ref), Address(source), Address(destination),
                                             Address(null1), Address(null2)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  if (source == nullptr || destination == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  CopyPixels(*source, *destination);
  return Answer(state, call, 0);
}

int32_t FillBuffer(EffectRef ref, const void* null1, const void* null2, PixelBuffer* buffer) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::FillBuffer,
                       {Address(ref), Address(null1), Address(null2), Address(buffer)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  if (buffer == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  ClearPixels(*buffer);
  return Answer(state, call, 0);
}

int32_t NewBuffer(EffectRef ref, int32_t width, int32_t height, int32_t flags,
                  PixelBuffer* record) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::NewBuffer, {Address(ref), width, height, flags, Address(record)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  if (record == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  if (width <= 0 || height <= 0 || width > kMaxBufferSide || height > kMaxBufferSide ||
      int64_t{width} * height > kMaxBufferPixels) {
    return Answer(state, call, kHostOutOfMemory);
  }
  std::unique_ptr<GuardedBuffer> buffer;
  if (state.owner.reuseBuffers && state.spareBuffer &&
      state.spareBuffer->hasShape(width, height, state.frame.bottomUp,
                                  state.frame.rowPaddingPixels)) {
    buffer = std::move(state.spareBuffer);
    buffer->zeroPixels();
  } else {
    try {
      buffer = std::make_unique<GuardedBuffer>(width, height, state.frame.bottomUp,
                                               state.frame.rowPaddingPixels);
    } catch (const std::bad_alloc&) {
      return Answer(state, call, kHostOutOfMemory);
    }
  }
  *record = buffer->record();
  state.buffers.emplace(buffer->data(), std::move(buffer));
  return Answer(state, call, 0);
}

int32_t DisposeBuffer(EffectRef ref, PixelBuffer* record) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::DisposeBuffer, {Address(ref), Address(record)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  if (record == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  const auto found = state.buffers.find(record->data);
  if (found == state.buffers.end() || found->second->width() != record->width ||
      found->second->height() != record->height || found->second->rowBytes() != record->rowBytes) {
    return Answer(state, call, kHostBadRequest);
  }
  if (!found->second->guardsIntact()) {
    state.guardBroken = true;
  }
  if (state.owner.reuseBuffers) {
    state.spareBuffer = std::move(found->second);
  }
  state.buffers.erase(found);
  return Answer(state, call, 0);
}

int32_t CompositeBuffer(EffectRef ref, int32_t quality, int32_t mode1, int32_t mode0,
                        const HostRect* rect, const PixelBuffer* source, const BlendRecord* blend,
                        const void* null1, int32_t zero1, int32_t zero2, PixelBuffer* destination) {
  State& state = FromRef(ref);
  Call call = MakeCall(Service::CompositeBuffer,
                       {Address(ref), quality, mode1, mode0, Address(rect), Address(source),
                        Address(blend), Address(null1), zero1, zero2, Address(destination)});
  if (rect != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(rect);
    call.bytes.insert(call.bytes.end(), bytes, bytes + sizeof(HostRect));
  }
  if (blend != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(blend);
    call.bytes.insert(call.bytes.end(), bytes, bytes + sizeof(BlendRecord));
  }
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  if (rect == nullptr || source == nullptr || destination == nullptr) {
    return Answer(state, call, kHostBadRequest);
  }
  CompositePixels(*source, *destination, *rect);
  return Answer(state, call, 0);
}

HostHandle NewHandle(int32_t byteSize) {
  State& state = Current();
  Call call = MakeCall(Service::NewHandle, {byteSize});
  int32_t code = 0;
  HostHandle handle = nullptr;
  if (!state.arrive(call, &code) && byteSize > 0 && byteSize <= kMaxHandleBytes) {
    try {
      auto block = std::make_unique<State::HandleBlock>();
      // Not zeroed, as a real host's memory is not: the effect writes what it reads.
      block->block.assign(static_cast<size_t>(byteSize), kHostByte);
      block->slot = block->block.data();
      handle = &block->slot;
      state.handles.emplace(handle, std::move(block));
    } catch (const std::bad_alloc&) {
      handle = nullptr;
    }
  }
  call.result = Address(handle);
  state.record(std::move(call));
  return handle;
}

int32_t DisposeHandle(HostHandle handle) {
  State& state = Current();
  Call call = MakeCall(Service::DisposeHandle, {Address(handle)});
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  return Answer(state, call, state.handles.erase(handle) == 1 ? 0 : kHostBadRequest);
}

int32_t LookupTable(EffectRef ref, int32_t kind, ...) {
  State& state = FromRef(ref);
  // Only the lookups pass the address to store the table at.
  const bool lookup = kind == LookupMultiplyTable || kind == LookupSecondTable;
  const uint8_t** table = nullptr;
  if (lookup) {
    va_list rest;
    va_start(rest, kind);
    table = va_arg(rest, const uint8_t**);
    va_end(rest);
  }
  return Serve(state, Service::LookupTable, {Address(ref), kind}, [&state, kind, lookup, table] {
    if (lookup) {
      if (table == nullptr) {
        return kHostBadRequest;
      }
      const bool multiply = kind == LookupMultiplyTable;
      *table = multiply ? state.multiplyTable.data() : state.secondTable.data();
      ++state.tablesHeld[multiply ? 0 : 1];
      return int32_t{0};
    }
    if (kind != ReleaseMultiplyTable && kind != ReleaseSecondTable) {
      return kHostBadRequest;
    }
    int& held = state.tablesHeld[kind == ReleaseMultiplyTable ? 0 : 1];
    if (held == 0) {
      return kHostBadRequest;
    }
    --held;
    return int32_t{0};
  });
}

// Maths services: counted always, shown to onCall when there is one, logged with logMaths.
// The common case (nothing watching) allocates nothing and stays out of the way of a walk
// that asks for a square root per column: the watched path is a function of its own, so the
// common one needs no stack frame for a Call.
template <Service kService>
[[gnu::noinline]] double WatchedMaths(State& state, double x, double (*evaluate)(double)) {
  Call call;
  call.service = kService;
  call.real = x;
  int32_t code = 0;
  const double result = state.arrive(call, &code) ? static_cast<double>(code) : evaluate(x);
  call.realResult = result;
  if (state.owner.logMaths) {
    state.record(std::move(call));
  }
  return result;
}

template <Service kService>
double Maths(double x, double (*evaluate)(double)) {
  State& state = Current();
  if (state.watched(state.owner.logMaths)) {
    return WatchedMaths<kService>(state, x, evaluate);
  }
  int32_t code = 0;
  return state.arriveUnseen(kService, &code) ? static_cast<double>(code) : evaluate(x);
}

double LibraryCeil(double x) {
  return std::ceil(x);
}
double LibrarySqrt(double x) {
  return std::sqrt(x);
}

double Ceil(double x) {
  return Maths<Service::Ceil>(x, LibraryCeil);
}
double Cos(double x) {
  return Maths<Service::Cos>(x, CorrectCos);
}
double Sin(double x) {
  return Maths<Service::Sin>(x, CorrectSin);
}
double Sqrt(double x) {
  return Maths<Service::Sqrt>(x, LibrarySqrt);
}

// long is 32 bits on both targets, so %ld prints a signed 32-bit value.
int Sprintf(char* destination, const char* format, ...) {
  State& state = Current();
  Call call = MakeCall(Service::Sprintf, {Address(destination), Address(format)});
  if (format != nullptr) {
    call.text = format;
  }
  int32_t code = 0;
  if (state.arrive(call, &code)) {
    return Answer(state, call, code);
  }
  va_list values;
  va_start(values, format);
  const int written = std::vsprintf(destination, format, values);
  va_end(values);
  return Answer(state, call, written);
}

char* Strcpy(char* destination, const char* source) {
  State& state = Current();
  Call call = MakeCall(Service::Strcpy, {Address(destination), Address(source)});
  if (source != nullptr) {
    call.text = source;
  }
  int32_t code = 0;
  char* result = nullptr;
  if (!state.arrive(call, &code)) {
    result = std::strcpy(destination, source);
  }
  call.result = Address(result);
  state.record(std::move(call));
  return result;
}

}  // namespace

void InstallServices(HostInData* in, HostUtilityTable* utility) {
  in->addParam = AddParam;
  in->checkAbort = CheckAbort;
  in->registerStrings = RegisterStrings;
  in->getString = GetString;
  in->disposeStrings = DisposeStrings;
  utility->copyBuffer = CopyBuffer;
  utility->fillBuffer = FillBuffer;
  utility->newBuffer = NewBuffer;
  utility->disposeBuffer = DisposeBuffer;
  utility->compositeBuffer = CompositeBuffer;
  utility->newHandle = NewHandle;
  utility->disposeHandle = DisposeHandle;
  utility->lookupTable = LookupTable;
  utility->ceil = Ceil;
  utility->cos = Cos;
  utility->sin = Sin;
  utility->sqrt = Sqrt;
  utility->sprintf = Sprintf;
  utility->strcpy = Strcpy;
}

void PushCurrentHost(State* state) {
  tCurrentHosts.push_back(state);
  UpdateCurrentHost();
}

void PopCurrentHost(State* state) {
  const auto last = std::find(tCurrentHosts.rbegin(), tCurrentHosts.rend(), state);
  if (last != tCurrentHosts.rend()) {
    tCurrentHosts.erase(std::next(last).base());
  }
  UpdateCurrentHost();
}

void ForgetCurrentHost(State* state) {
  tCurrentHosts.erase(std::remove(tCurrentHosts.begin(), tCurrentHosts.end(), state),
                      tCurrentHosts.end());
  UpdateCurrentHost();
}

}  // namespace harness
