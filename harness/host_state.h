// The stand-in host's state behind StandInHost: its records, what it has handed out, its log
// and its armed faults. Shared by the host's methods and its services.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/guarded_buffer.h"
#include "harness/stand_in_host.h"
#include "host/records.h"

namespace harness {

struct StandInHost::State {
  State(StandInHost& owner, EntryPoint entry);

  // Counts the call, shows it to onCall and tells whether a fault answers it, with its code.
  bool arrive(Call& call, int32_t* code);
  // arrive() for a call no one sees: counted and open to faults, with no Call to build.
  bool arriveUnseen(Service service, int32_t* code) {
    const int index = static_cast<int>(service);
    ++counts[index];
    return faulted(index, ++callNumbers[index], code);
  }
  // Whether a call would be shown to onCall or kept in the log (when `logged` too).
  bool watched(bool logged = true) const {
    return static_cast<bool>(owner.onCall) || (logged && owner.logCalls);
  }
  // Adds the answered call to the log.
  void record(Call&& call);
  // Logs a call no correct module makes and shows it to the process's observer.
  void violate(Service service, std::string what);
  // The buffer the host lent that a record describes, its data, row bytes, width and height
  // all as the host gave them out: the input layer, the output, a live NewBuffer buffer or one
  // lent with lendBuffer. Null for any other record.
  const GuardedBuffer* lentBuffer(const PixelBuffer& record) const;

  StandInHost& owner;
  EntryPoint entry;

  HostInData in;
  HostOutData out;
  HostUtilityTable utility;
  ParamSlot slots[9];
  ParamSlot* params[9];
  PixelBuffer output;
  uint8_t extra[64];

  FrameSetup frame;
  std::unique_ptr<GuardedBuffer> inputPixels;
  std::unique_ptr<GuardedBuffer> outputPixels;
  std::map<const uint8_t*, std::unique_ptr<GuardedBuffer>> buffers;  // by pixel (0, 0)
  std::unique_ptr<GuardedBuffer> spareBuffer;        // given back, kept when reuseBuffers is on
  bool guardBroken = false;                          // seen on a buffer already given back
  std::vector<const GuardedBuffer*> callersBuffers;  // lendBuffer's

  struct HandleBlock {
    void* slot;  // the handle is this slot's address
    std::vector<uint8_t> block;
  };
  std::map<HostHandle, std::unique_ptr<HandleBlock>> handles;

  struct Strings {
    std::vector<std::string> texts;
  };
  std::map<StringSet, std::unique_ptr<Strings>> stringSets;

  int tablesHeld[2] = {0, 0};  // acquisitions of kinds 2 and 3 not yet released
  std::vector<uint8_t> multiplyTable;
  std::vector<uint8_t> secondTable;

  std::vector<ParamSlot> declared;
  std::vector<Call> calls;
  std::vector<Violation> violations;
  std::array<int, kServiceCount> counts{};       // since clearCalls()
  std::array<int, kServiceCount> callNumbers{};  // since clearFaults()
  struct Fault {
    int nth;
    int32_t code;
  };
  std::array<std::vector<Fault>, kServiceCount> faults;

 private:
  // Whether a fault answers the numberth call of the service, and with which code.
  bool faulted(int index, int number, int32_t* code) const {
    for (const Fault& fault : faults[index]) {
      if (fault.nth == number) {
        *code = fault.code;
        return true;
      }
    }
    return false;
  }
};

// Fills in data's and the utility table's service pointers.
void InstallServices(HostInData* in, HostUtilityTable* utility);

// The host that serves the services without an EffectRef: the one sending a command, else
// the one constructed last on this thread and still alive. Only hosts made on this thread and
// still alive are taken for an EffectRef.
void PushCurrentHost(StandInHost::State* state);
void PopCurrentHost(StandInHost::State* state);  // the last time it was pushed
void ForgetCurrentHost(StandInHost::State* state);
void ObserveViolation(const Violation& violation);

}  // namespace harness
