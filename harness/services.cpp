// The host's services as the effect calls them. Each one counts and logs its call, lets an
// armed fault answer instead, and otherwise does its work on the host's state.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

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

State& Current() {
  State* state = tCurrentHost;
  if (state == nullptr) {
    Die("a service without an EffectRef was called with no host alive on this thread");
  }
  return *state;
}

// Every host made on this thread and still alive is in tCurrentHosts.
bool IsLive(const State* state) {
  return state == tCurrentHost ||
         std::find(tCurrentHosts.begin(), tCurrentHosts.end(), state) != tCurrentHosts.end();
}

// The live host an EffectRef names, found without reading through the ref. One that names none
// is logged on the host serving this thread, and the service refuses the call.
State* FromRef(EffectRef ref, Service service) {
  auto* state = reinterpret_cast<State*>(ref);
  if (IsLive(state)) {
    return state;
  }
  Current().violate(service, "an EffectRef that is not a live host's");
  return nullptr;
}

int64_t Address(const void* pointer) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
}

std::string Hex(const void* pointer) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08llx", static_cast<unsigned long long>(Address(pointer)));
  return text;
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

// Serves a call whose log entry is its arguments and its result: work(refusal) answers it, with
// the code of the fault that answers this call, if any, in refusal. When nothing watches and
// nothing is logged, no entry is built: the effect calls some of these services many times a
// frame.
template <typename Work>
int32_t Serve(State& state, Service service, std::initializer_list<int64_t> args, Work&& work) {
  int32_t code = 0;
  if (!state.watched()) {
    const bool faulted = state.arriveUnseen(service, &code);
    return work(faulted ? std::optional<int32_t>(code) : std::nullopt);
  }
  Call call = MakeCall(service, args);
  const bool faulted = state.arrive(call, &code);
  return Answer(state, call, work(faulted ? std::optional<int32_t>(code) : std::nullopt));
}

std::string Describe(const PixelBuffer& record) {
  return "data " + Hex(record.data) + ", row bytes " + std::to_string(record.rowBytes) +
         ", width " + std::to_string(record.width) + ", height " + std::to_string(record.height);
}

// Whether a buffer record is one the host lent (and, for one the service writes, not the input
// layer, which the effect only reads); logs it when not.
bool Lent(State& state, Service service, const PixelBuffer* record, const char* role,
          bool written) {
  if (record == nullptr) {
    state.violate(service, std::string("a null ") + role);
    return false;
  }
  const GuardedBuffer* buffer = state.lentBuffer(*record);
  if (buffer == nullptr) {
    state.violate(service,
                  std::string(role) + " that is no buffer the host lent: " + Describe(*record));
    return false;
  }
  if (written && buffer == state.inputPixels.get()) {
    state.violate(service, std::string(role) + " that is the input layer, which is only read");
    return false;
  }
  return true;
}

// Pixel sizes NewBuffer grants: anything larger is a caller's mistake, not a frame.
constexpr int32_t kMaxBufferSide = 1 << 20;
constexpr int64_t kMaxBufferPixels = int64_t{1} << 26;
// The largest block NewHandle grants.
constexpr int32_t kMaxHandleBytes = 1 << 28;
// RegisterStrings reads at most this many entries looking for the end mark.
constexpr int kMaxStrings = 4096;

int32_t AddParam(EffectRef ref, int32_t index, const ParamSlot* slot) {
  State* host = FromRef(ref, Service::AddParam);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  Call call = MakeCall(Service::AddParam, {Address(ref), index, Address(slot)});
  if (slot != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(slot);
    call.bytes.assign(bytes, bytes + sizeof(ParamSlot));
  }
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (slot == nullptr || index != -1) {
    state.violate(Service::AddParam, slot == nullptr
                                         ? "a null ParamSlot"
                                         : "index " + std::to_string(index) + ", not -1 (append)");
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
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
  State* host = FromRef(ref, Service::CheckAbort);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  return Serve(*host, Service::CheckAbort, {Address(ref)},
               [](std::optional<int32_t> refusal) { return refusal.value_or(0); });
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
  if (table == nullptr || set == nullptr) {
    state.violate(Service::RegisterStrings,
                  table == nullptr ? "a null string table" : "a null address for the set");
    return Answer(state, call, kHostBadRequest);
  }
  // Entries as wide as an address, each a text's address, up to the all-ones end mark.
  const auto* entries = static_cast<const char* const*>(table);
  auto strings = std::make_unique<State::Strings>();
  for (int i = 0;; ++i) {
    if (i == kMaxStrings || entries[i] == nullptr) {
      state.violate(Service::RegisterStrings,
                    i == kMaxStrings ? "a string table with no end mark in its first " +
                                           std::to_string(kMaxStrings) + " entries"
                                     : "a null text at entry " + std::to_string(i));
      return Answer(state, call, kHostBadRequest);
    }
    if (reinterpret_cast<uintptr_t>(entries[i]) == UINTPTR_MAX) {
      break;
    }
    strings->texts.emplace_back(entries[i]);
  }
  if (faulted && !state.owner.storeSetOnFailure) {
    return Answer(state, call, code);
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
  const bool faulted = state.arrive(call, &code);
  const char* text = nullptr;
  const auto found = state.stringSets.find(set);
  if (found == state.stringSets.end()) {
    state.violate(Service::GetString, "a string set the host does not hold: " + Hex(set));
  } else if (index < 0 || static_cast<size_t>(index) >= found->second->texts.size()) {
    state.violate(Service::GetString, "entry " + std::to_string(index) + " of a set of " +
                                          std::to_string(found->second->texts.size()));
  } else if (!faulted) {
    text = found->second->texts[index].c_str();
  }
  call.result = Address(text);
  state.record(std::move(call));
  return text;
}

int32_t DisposeStrings(StringSet set) {
  State& state = Current();
  Call call = MakeCall(Service::DisposeStrings, {Address(set)});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (state.stringSets.count(set) == 0) {
    state.violate(Service::DisposeStrings, "a string set the host does not hold: " + Hex(set));
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  state.stringSets.erase(set);
  return Answer(state, call, 0);
}

int32_t CopyBuffer(EffectRef ref, const PixelBuffer* source, PixelBuffer* destination,
                   const void* null1, const void* null2) {
  State* host = FromRef(ref, Service::CopyBuffer);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  Call call = MakeCall(Service::CopyBuffer, {Address(ref), Address(source), Address(destination),
                                             Address(null1), Address(null2)});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (!Lent(state, Service::CopyBuffer, source, "source", false) ||
      !Lent(state, Service::CopyBuffer, destination, "destination", true)) {
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  CopyPixels(*source, *destination);
  return Answer(state, call, 0);
}

int32_t FillBuffer(EffectRef ref, const void* null1, const void* null2, PixelBuffer* buffer) {
  State* host = FromRef(ref, Service::FillBuffer);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  Call call = MakeCall(Service::FillBuffer,
                       {Address(ref), Address(null1), Address(null2), Address(buffer)});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (!Lent(state, Service::FillBuffer, buffer, "buffer", true)) {
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  ClearPixels(*buffer);
  return Answer(state, call, 0);
}

int32_t NewBuffer(EffectRef ref, int32_t width, int32_t height, int32_t flags,
                  PixelBuffer* record) {
  State* host = FromRef(ref, Service::NewBuffer);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  Call call = MakeCall(Service::NewBuffer, {Address(ref), width, height, flags, Address(record)});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (record == nullptr) {
    state.violate(Service::NewBuffer, "a null record to fill");
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  // No pixels across or down is a buffer all the same; a negative size is none.
  if (width < 0 || height < 0 || width > kMaxBufferSide || height > kMaxBufferSide ||
      int64_t{width} * height > kMaxBufferPixels) {
    return Answer(state, call, kHostOutOfMemory);
  }
  const RowLayout layout = state.frame.rowsOf(state.frame.newBufferRows);
  std::unique_ptr<GuardedBuffer> buffer;
  if (state.owner.reuseBuffers && state.spareBuffer &&
      state.spareBuffer->hasShape(width, height, layout)) {
    buffer = std::move(state.spareBuffer);
    buffer->zeroPixels();
  } else {
    try {
      buffer = std::make_unique<GuardedBuffer>(width, height, layout);
    } catch (const std::bad_alloc&) {
      return Answer(state, call, kHostOutOfMemory);
    }
  }
  *record = buffer->record();
  state.buffers.emplace(buffer->data(), std::move(buffer));
  return Answer(state, call, 0);
}

int32_t DisposeBuffer(EffectRef ref, PixelBuffer* record) {
  State* host = FromRef(ref, Service::DisposeBuffer);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  Call call = MakeCall(Service::DisposeBuffer, {Address(ref), Address(record)});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (record == nullptr) {
    state.violate(Service::DisposeBuffer, "a null record");
    return Answer(state, call, kHostBadRequest);
  }
  const auto found = state.buffers.find(record->data);
  if (found == state.buffers.end() || state.lentBuffer(*record) != found->second.get()) {
    state.violate(Service::DisposeBuffer,
                  "a record that is no live NewBuffer buffer: " + Describe(*record));
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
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
  State* host = FromRef(ref, Service::CompositeBuffer);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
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
  const bool faulted = state.arrive(call, &code);
  if (rect == nullptr || blend == nullptr) {
    state.violate(Service::CompositeBuffer,
                  rect == nullptr ? "a null rectangle" : "a null blend record");
    return Answer(state, call, kHostBadRequest);
  }
  if (!Lent(state, Service::CompositeBuffer, source, "source", false) ||
      !Lent(state, Service::CompositeBuffer, destination, "destination", true)) {
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  CompositePixels(*source, *destination, *rect);
  return Answer(state, call, 0);
}

HostHandle NewHandle(int32_t byteSize) {
  State& state = Current();
  Call call = MakeCall(Service::NewHandle, {byteSize});
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  HostHandle handle = nullptr;
  if (byteSize <= 0) {
    state.violate(Service::NewHandle, "a block of " + std::to_string(byteSize) + " bytes");
  } else if (!faulted && byteSize <= kMaxHandleBytes) {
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
  const bool faulted = state.arrive(call, &code);
  if (state.handles.count(handle) == 0) {
    state.violate(Service::DisposeHandle, "a handle the host did not hand out: " + Hex(handle));
    return Answer(state, call, kHostBadRequest);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  state.handles.erase(handle);
  return Answer(state, call, 0);
}

std::string KindName(int32_t kind) {
  return "lookup kind " + std::to_string(kind);
}

int32_t LookupTable(EffectRef ref, int32_t kind, ...) {
  State* host = FromRef(ref, Service::LookupTable);
  if (host == nullptr) {
    return kHostBadRequest;
  }
  State& state = *host;
  // Only the lookups pass the address to store the table at.
  const bool lookup = kind == LookupMultiplyTable || kind == LookupSecondTable;
  const uint8_t** table = nullptr;
  if (lookup) {
    va_list rest;
    va_start(rest, kind);
    table = va_arg(rest, const uint8_t**);
    va_end(rest);
  }
  return Serve(state, Service::LookupTable, {Address(ref), kind},
               [&state, kind, lookup, table](std::optional<int32_t> refusal) {
                 if (lookup) {
                   if (table == nullptr) {
                     state.violate(Service::LookupTable,
                                   KindName(kind) + " with no address to store the table at");
                     return kHostBadRequest;
                   }
                   if (refusal && !state.owner.storeTableOnRefusal) {
                     return *refusal;
                   }
                   const bool multiply = kind == LookupMultiplyTable;
                   *table = multiply ? state.multiplyTable.data() : state.secondTable.data();
                   ++state.tablesHeld[multiply ? 0 : 1];
                   return refusal.value_or(0);
                 }
                 if (kind != ReleaseMultiplyTable && kind != ReleaseSecondTable) {
                   state.violate(Service::LookupTable, KindName(kind) + ", which the host lacks");
                   return kHostBadRequest;
                 }
                 int& held = state.tablesHeld[kind == ReleaseMultiplyTable ? 0 : 1];
                 if (held == 0) {
                   state.violate(Service::LookupTable, "a release of " + KindName(kind) +
                                                           " with none of its tables held");
                   return kHostBadRequest;
                 }
                 if (refusal) {
                   return *refusal;  // a refused release keeps its table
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

// long is 32 bits on both targets, so %ld prints a signed 32-bit value. Into out data's
// message, the text is cut to fit, and a longer one is a violation.
int Sprintf(char* destination, const char* format, ...) {
  State& state = Current();
  Call call = MakeCall(Service::Sprintf, {Address(destination), Address(format)});
  if (format != nullptr) {
    call.text = format;
  }
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  if (destination == nullptr || format == nullptr) {
    state.violate(Service::Sprintf,
                  destination == nullptr ? "a null destination" : "a null format");
    return Answer(state, call, -1);
  }
  if (faulted) {
    return Answer(state, call, code);
  }
  va_list values;
  va_start(values, format);
  int written = 0;
  if (destination == state.out.message) {
    written = std::vsnprintf(destination, kMessageBytes, format, values);
    if (written < 0 || static_cast<size_t>(written) >= kMessageBytes) {
      state.violate(Service::Sprintf, "a text of " + std::to_string(written) +
                                          " bytes for a message of " +
                                          std::to_string(kMessageBytes));
    }
  } else {
    written = std::vsprintf(destination, format, values);
  }
  va_end(values);
  return Answer(state, call, written);
}

// Into out data's message, the text is cut to fit, and a longer one is a violation.
char* Strcpy(char* destination, const char* source) {
  State& state = Current();
  Call call = MakeCall(Service::Strcpy, {Address(destination), Address(source)});
  if (source != nullptr) {
    call.text = source;
  }
  int32_t code = 0;
  const bool faulted = state.arrive(call, &code);
  char* result = nullptr;
  if (destination == nullptr || source == nullptr) {
    state.violate(Service::Strcpy, destination == nullptr ? "a null destination" : "a null source");
  } else if (!faulted && destination == state.out.message) {
    const size_t length = std::strlen(source);
    if (length >= kMessageBytes) {
      state.violate(Service::Strcpy, "a text of " + std::to_string(length) +
                                         " bytes for a message of " +
                                         std::to_string(kMessageBytes));
    }
    const size_t kept = std::min(length, kMessageBytes - 1);
    std::memcpy(destination, source, kept);
    destination[kept] = 0;
    result = destination;
  } else if (!faulted) {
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

static std::function<void(const Violation&)>& Observer() {
  static std::function<void(const Violation&)> observer;
  return observer;
}

void ObserveViolation(const Violation& violation) {
  if (Observer()) {
    Observer()(violation);
  }
}

void SetViolationObserver(std::function<void(const Violation&)> observer) {
  Observer() = std::move(observer);
}

void ForgetCurrentHost(State* state) {
  tCurrentHosts.erase(std::remove(tCurrentHosts.begin(), tCurrentHosts.end(), state),
                      tCurrentHosts.end());
  UpdateCurrentHost();
}

}  // namespace harness
