// The stand-in host: it lays out the host's records, provides every service the effect calls,
// drives a module through its main function and keeps account of what the module did. Tests,
// the renderer and the benchmarks all go through it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/guarded_buffer.h"
#include "host/records.h"

namespace harness {

// The module's exported entry point.
using EntryPoint = int32_t (*)(int32_t command, HostInData* in, HostOutData* out,
                               ParamSlot** params, PixelBuffer* output, void* extra);

enum class Service {
  AddParam,
  CheckAbort,
  RegisterStrings,
  GetString,
  DisposeStrings,
  CopyBuffer,
  FillBuffer,
  NewBuffer,
  DisposeBuffer,
  CompositeBuffer,
  NewHandle,
  DisposeHandle,
  LookupTable,
  Ceil,
  Cos,
  Sin,
  Sqrt,
  Sprintf,
  Strcpy,
};
constexpr int kServiceCount = static_cast<int>(Service::Strcpy) + 1;
const char* ServiceName(Service service);

// Codes the host answers with when it refuses a request.
constexpr int32_t kHostOutOfMemory = 4;  // no such size, or no memory for it
constexpr int32_t kHostBadRequest = 12;  // not something the host handed out, or unknown kind

// One service call as the host received it.
struct Call {
  Service service;
  // Every argument in order, the EffectRef first where the service takes one: integers as
  // themselves, pointers as their addresses, doubles in `real`. Variadic arguments are not
  // listed (sprintf's values, LookupTable's table address).
  std::vector<int64_t> args;
  double real = 0;
  // Bytes behind record arguments, copied at the call: AddParam's ParamSlot (148 bytes);
  // CompositeBuffer's rectangle (8) then blend record (12).
  std::vector<uint8_t> bytes;
  // Text arguments: RegisterStrings' name, strcpy's source, sprintf's format.
  std::string text;
  int64_t result = 0;     // what the host answered (a pointer as its address)
  double realResult = 0;  // what a maths service answered
};

// A call that no correct module makes: a token, handle or buffer record the host did not hand
// out (or took back), a release of what is not held, a null where the host needs an address,
// a text too long for out data's message, a write into the input layer. The host refuses it
// (kHostBadRequest, or null) instead of acting on it, and logs it.
struct Violation {
  Service service;
  std::string what;
};

// Called with every violation as a host logs it, unless that host expects violations: a test
// framework makes this fail the test that sees one. Process-wide; null clears it.
void SetViolationObserver(std::function<void(const Violation&)> observer);

// One buffer the host owns: the 76-byte record and its pixels.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Pixel8> pixels;  // row by row, top row first, whatever the stored row order
  Pixel8 at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Parameter values for a frame, raw as the host holds them.
struct FrameParams {
  Fixed16 centerX = 50 << 16;
  Fixed16 centerY = 50 << 16;
  Fixed16 width = 50 << 16;
  Fixed16 height = 50 << 16;
  Fixed16 thickness = 8 << 16;
  Fixed16 softness = 0x8000;
  Pixel8 inside{255, 190, 250, 185};
  Pixel8 outside{255, 25, 25, 150};
  int32_t composite = 0;  // the checkbox's 32-bit word
};

struct FrameSetup {
  FrameParams params;
  int32_t outputWidth = 100;
  int32_t outputHeight = 100;
  int32_t inputWidth = 100;
  int32_t inputHeight = 100;
  bool bottomUp = false;  // store rows bottom-up: negative rowBytes
  HostRatio scaleX{1, 1};
  HostRatio scaleY{1, 1};
  HostRatio pixelAspect{1, 1};
  int32_t quality = 1;
  bool wholeExtent = true;  // extent = the whole output; otherwise `extent`
  HostRect extent{0, 0, 0, 0};
  // Guarded pixels after every row of every buffer (input, output, NewBuffer's), so that a
  // write just past a row's end breaks a guard instead of landing in the next row.
  int32_t rowPaddingPixels = 0;
  // Each buffer's own layout instead of bottomUp and rowPaddingPixels, when set.
  std::optional<RowLayout> inputRows;
  std::optional<RowLayout> outputRows;
  std::optional<RowLayout> newBufferRows;
  RowLayout rowsOf(const std::optional<RowLayout>& own) const {
    return own ? *own : RowLayout{bottomUp, 4 * rowPaddingPixels};
  }
};

// Resources handed out and not yet given back.
struct Outstanding {
  int buffers = 0;
  int handles = 0;
  int tables = 0;  // lookup-table acquisitions not matched by their release
  int stringSets = 0;
  bool none() const { return buffers == 0 && handles == 0 && tables == 0 && stringSets == 0; }
};

// The services that take no EffectRef (handles, strings, maths, sprintf, strcpy) reach the
// host that is sending a command, or else the host constructed last on this thread and still
// alive; so a unit test of the core can hand &host.inData() to a function directly.
class StandInHost {
 public:
  // entry may be null for a host that only serves its services (unit tests of the core).
  // The records start out laid out for the default FrameSetup.
  explicit StandInHost(EntryPoint entry = nullptr);
  ~StandInHost();
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

  // The host stops being this thread's host for the services without an EffectRef; commands
  // still reach it on any thread. For a host that may be destroyed on another thread, which
  // could not take it off this one's list (a plugin instance's, say).
  void leaveThread();

  // Commands, sent through main with the host's records. send() passes any command number.
  int32_t send(int32_t command);
  int32_t globalSetUp() { return send(1); }
  int32_t paramSetUp() { return send(4); }
  int32_t about() { return send(0); }
  int32_t render() { return send(11); }
  int32_t globalTearDown() { return send(3); }

  // The records as the module sees them. in data's global follows out data's after a
  // successful global set-up, as a real host would pass it back.
  HostInData& inData();
  HostOutData& outData();
  ParamSlot& slot(int index);  // 0 is the input layer
  ParamSlot** params();
  PixelBuffer& output();

  // Lays out the frame: input layer and output buffers (zeroed), the parameter values in
  // slots 1 to 8, and scale, aspect and quality in in data.
  void setFrame(const FrameSetup& setup);
  const FrameSetup& frame() const;
  // Pixels of the input layer and of the output, top row first.
  void setInputPixels(const std::vector<Pixel8>& pixels);
  Image outputImage() const;
  Image inputImage() const;
  // False once anything wrote outside a buffer the host handed out (input, output, and every
  // NewBuffer buffer, live or already given back).
  bool guardsIntact() const;

  // The parameters AddParam appended, as they were received.
  const std::vector<ParamSlot>& declaredParams() const;

  // Accounting. Maths services (ceil, cos, sin, sqrt) are counted but only logged when
  // logMaths is set, since a frame makes many of them.
  const std::vector<Call>& calls() const;
  void clearCalls();
  int count(Service service) const;  // calls since construction or clearCalls()
  // Resources handed out and not given back. A release made to fail keeps its resource.
  Outstanding outstanding() const;
  bool logMaths = false;
  // Off, nothing is added to calls() (counts and onCall go on): for long benchmark runs.
  bool logCalls = true;
  // On, the last buffer given back to DisposeBuffer is kept and handed out again, zeroed, by
  // the next NewBuffer of its size, as a host pools its buffers: for benchmark runs, where a
  // fresh buffer per frame times the system's page faults. Off, every NewBuffer is a fresh
  // allocation, so that a write after its disposal cannot land in a live buffer unseen.
  bool reuseBuffers = false;

  // Faults. The nth call (1-based, counted from construction or clearFaults()) of a service
  // answers `code` instead of doing its work (NewHandle, GetString and strcpy answer null
  // whatever the code; maths services answer the code as a double). A fault armed from
  // onCall for the call being made applies to it.
  void failCall(Service service, int nth, int32_t code);
  // CheckAbort's kth call answers code.
  void abortAt(int kth, int32_t code);
  void clearFaults();
  // Calls of a service as failCall counts them: since construction or clearFaults().
  int callNumber(Service service) const;
  // RegisterStrings stores a set even when it is made to fail.
  bool storeSetOnFailure = false;
  // A refused table acquisition (LookupTable kind 2 or 3 made to fail) stores the table all the
  // same, and holds it until it is released.
  bool storeTableOnRefusal = false;

  // Calls no correct module makes, in order (see Violation); the host refused each of them.
  const std::vector<Violation>& violations() const;
  void clearViolations();
  // On, violations are logged but not shown to the observer: for tests that make them.
  bool expectViolations = false;
  // Lets the buffer services take a buffer of the caller's as one the host lent; the caller
  // keeps it alive while the host may see it. For benchmarks of the services.
  void lendBuffer(const GuardedBuffer& buffer);
  // Called for every call as it arrives, before the host answers; a hook for tests that arm a
  // fault on an event (say, the 12th release of lookup kind 7).
  std::function<void(const Call&)> onCall;
  // Called inside AddParam with the slot the module passed, after it was logged: a real host
  // may change bytes that are its own.
  std::function<void(int addParamCall, ParamSlot* slot)> onAddParam;

  // The host's tables, for tests that check the merge against them.
  const uint8_t* multiplyTable() const;

  struct State;  // the services reach the host through this

 private:
  State* state_;
};

// A built module, loaded by path (dlopen or LoadLibrary).
class Module {
 public:
  // The module built beside the running program (vorlane.so or vorlane.dll), unless
  // VORLANE_MODULE names another.
  static std::string defaultPath();
  // Throws std::runtime_error naming the path and the loader's reason.
  explicit Module(const std::string& path = defaultPath());
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  EntryPoint entry() const;
  void* symbol(const char* name) const;  // null when not exported
  const std::string& path() const;

 private:
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace harness
