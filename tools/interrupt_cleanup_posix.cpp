#include "tools/interrupt_cleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// Only what a signal handler may touch: fixed buffers and plain words.
constexpr size_t kMaxPath = 4096;
char temporaryPath[kMaxPath];
volatile sig_atomic_t haveTemporary = 0;

constexpr int kMaxWorkers = 256;
volatile pid_t workers[kMaxWorkers];

void OnInterrupt(int signal) {
  if (haveTemporary) {
    unlink(temporaryPath);
  }
  for (int i = 0; i < kMaxWorkers; ++i) {
    if (workers[i] > 0) {
      kill(workers[i], SIGTERM);
    }
  }
  // Wait for them, so that their own temporary files are gone when this process has ended.
  for (int i = 0; i < kMaxWorkers; ++i) {
    if (workers[i] > 0) {
      waitpid(workers[i], nullptr, 0);
    }
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSignals();
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

InterruptHold::InterruptHold() {
  const sigset_t set = InterruptSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

InterruptHold::~InterruptHold() {
  const sigset_t set = InterruptSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void NoteTemporaryFile(const std::string& path) {
  haveTemporary = 0;
  if (!path.empty() && path.size() < kMaxPath) {
    std::memcpy(temporaryPath, path.c_str(), path.size() + 1);
    haveTemporary = 1;
  }
}

void NoteWorker(pid_t pid) {
  for (int i = 0; i < kMaxWorkers; ++i) {
    if (workers[i] == 0) {
      workers[i] = pid;
      return;
    }
  }
}

void ForgetWorker(pid_t pid) {
  for (int i = 0; i < kMaxWorkers; ++i) {
    if (workers[i] == pid) {
      workers[i] = 0;
    }
  }
}
