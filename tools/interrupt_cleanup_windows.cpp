// The console control handler: Windows runs it on a thread of its own, so it may take a lock and
// use the heap, unlike a signal handler; the lock is what an InterruptHold holds.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "tools/interrupt_cleanup.h"

namespace {

// How long the handler waits for a worker, which has the same event to handle, before ending it.
constexpr DWORD kWorkerGraceMs = 10000;

std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}
std::string temporaryPath;
std::vector<HANDLE> workers;

BOOL WINAPI OnInterrupt(DWORD) {
  // Kept locked: the program ends when this returns, and nothing may note a file after this.
  Lock().lock();
  if (!temporaryPath.empty()) {
    DeleteFileA(temporaryPath.c_str());
  }
  for (HANDLE worker : workers) {
    if (WaitForSingleObject(worker, kWorkerGraceMs) != WAIT_OBJECT_0) {
      TerminateProcess(worker, 1);
    }
  }
  return FALSE;  // the default handler ends the program
}

}  // namespace

void InstallInterruptCleanup() {
  SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

InterruptHold::InterruptHold() {
  Lock().lock();
}

InterruptHold::~InterruptHold() {
  Lock().unlock();
}

void NoteTemporaryFile(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  temporaryPath = path;
}

void NoteWorker(WorkerProcess worker) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  workers.push_back(worker);
}

void ForgetWorker(WorkerProcess worker) {
  const std::lock_guard<std::recursive_mutex> hold(Lock());
  workers.erase(std::remove(workers.begin(), workers.end(), worker), workers.end());
}
