// Worker processes on Windows: CreateProcess with a pipe for each worker's standard output and
// error, and one for its standard input when the input PNG came from there. Windows has no poll
// for pipes, so the pipes are looked at in turn with PeekNamedPipe, and the loop sleeps briefly
// when none had anything. A worker stopped because another failed is ended with TerminateProcess:
// Windows has no SIGTERM, so it cannot remove the temporary file of a frame it was writing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/interrupt_cleanup.h"
#include "tools/worker_pool.h"
#include "tools/worker_protocol.h"

namespace {

constexpr DWORD kIdleMs = 2;  // the wait before looking at the pipes again

struct Worker {
  HANDLE process = nullptr;
  HANDLE output = nullptr;  // read end of its standard output and error
  WorkerOutput said;
  bool reaped = false;
  int status = 0;  // its exit status, as the run's
};

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + " (Windows error " + std::to_string(GetLastError()) + ")");
}

// A pipe whose `childEnd` the worker inherits; the other end stays this process's alone.
Pipe MakePipe(bool childReads) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) {
    throw Failure("cannot start workers");
  }
  SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

std::string ProgramPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length == sizeof path) {
    throw std::runtime_error("cannot find the running program to start workers");
  }
  return std::string(path, length);
}

// One argument as the C run-time of the program started reads it back from its command line.
std::string Quoted(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
    return word;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

Worker Start(const std::string& program, char** argv, int index, int count, bool feedInput,
             HANDLE* input) {
  std::string commandLine = Quoted(program);
  for (const std::string& word : WorkerArguments(argv, index, count)) {
    commandLine += " " + Quoted(word);
  }
  const Pipe output = MakePipe(false);
  Pipe in;
  if (feedInput) {
    in = MakePipe(true);
  } else {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    in.read = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = output.write;
  startup.hStdError = output.write;
  PROCESS_INFORMATION started = {};
  Worker worker;
  BOOL created = FALSE;
  {
    const InterruptHold hold;
    created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &started);
    if (created) {
      NoteWorker(started.hProcess);
    }
  }
  const DWORD error = GetLastError();
  CloseHandle(output.write);
  CloseHandle(in.read);
  if (!created) {
    CloseHandle(output.read);
    if (in.write != nullptr) {
      CloseHandle(in.write);
    }
    SetLastError(error);
    throw Failure("cannot start a worker");
  }
  CloseHandle(started.hThread);
  worker.process = started.hProcess;
  worker.output = output.read;
  *input = in.write;
  return worker;
}

// Writes all of `bytes`; a worker that has ended early reads no more, and says why itself.
void Feed(HANDLE pipe, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(pipe, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      break;
    }
    done += wrote;
  }
  CloseHandle(pipe);
}

void Reap(Worker* worker) {
  WaitForSingleObject(worker->process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(worker->process, &code);
  {
    const InterruptHold hold;
    ForgetWorker(worker->process);
  }
  CloseHandle(worker->process);
  worker->reaped = true;
  // An exception that ended the program shows as an NTSTATUS code, the signals of Windows.
  if (code >= 0xC0000000u) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    worker->status = 1;
    worker->said.message +=
        std::string("vorlane-render: a worker process ended by exception ") + text + "\n";
  } else {
    worker->status = static_cast<int>(code);
  }
}

void StopOthers(std::vector<Worker>* workers) {
  for (Worker& worker : *workers) {
    if (!worker.reaped) {
      TerminateProcess(worker.process, 1);
    }
  }
  for (Worker& worker : *workers) {
    if (!worker.reaped) {
      Reap(&worker);
    }
    if (worker.output != nullptr) {
      CloseHandle(worker.output);
      worker.output = nullptr;
    }
  }
}

// Reads what the worker has written so far. False once it has closed its end and all is read.
bool ReadAvailable(Worker* worker, ProgressReport* progress, FrameOrder* order, bool* gotSome) {
  DWORD available = 0;
  if (!PeekNamedPipe(worker->output, nullptr, 0, nullptr, &available, nullptr)) {
    return false;
  }
  if (available == 0) {
    return true;
  }
  char chunk[1 << 16];
  DWORD got = 0;
  if (!ReadFile(worker->output, chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr)) {
    return false;
  }
  worker->said.pending.append(chunk, got);
  TakeLines(&worker->said, progress, order);
  *gotSome = true;
  return true;
}

// Reads every worker's output until all have ended, or one has failed; returns the run's status.
int FollowWorkers(std::vector<Worker>* workers, ProgressReport* progress, FrameOrder* order) {
  int open = static_cast<int>(workers->size());
  while (open > 0) {
    bool gotSome = false;
    bool looked = false;
    for (size_t index = 0; index < workers->size(); ++index) {
      Worker& worker = (*workers)[index];
      if (worker.output == nullptr || (order && order->waitsOn(static_cast<int>(index)))) {
        continue;
      }
      looked = true;
      if (ReadAvailable(&worker, progress, order, &gotSome)) {
        continue;
      }
      // The worker has closed its output: it has ended, or is about to.
      CloseHandle(worker.output);
      worker.output = nullptr;
      --open;
      TakeRest(&worker.said);
      Reap(&worker);
      if (worker.status != 0) {
        StopOthers(workers);
        std::fputs(worker.said.message.c_str(), stderr);
        return worker.status;
      }
      std::fputs(worker.said.message.c_str(), stderr);
    }
    if (!looked && open > 0) {
      throw std::runtime_error("a worker ended without sending all of its frames");
    }
    if (!gotSome) {
      Sleep(kIdleMs);
    }
  }
  return 0;
}

}  // namespace

int RunWorkers(char** argv, int count, const std::vector<uint8_t>& standardInput,
               ProgressReport* progress, FrameOrder* order) {
  const std::string program = ProgramPath();
  const bool feedInput = !standardInput.empty();
  std::vector<Worker> workers;
  std::vector<HANDLE> inputs;
  try {
    for (int index = 0; index < count; ++index) {
      HANDLE input = nullptr;
      workers.push_back(Start(program, argv, index, count, feedInput, &input));
      inputs.push_back(input);
    }
  } catch (...) {
    StopOthers(&workers);
    throw;
  }
  for (HANDLE input : inputs) {
    if (input != nullptr) {
      Feed(input, standardInput);
    }
  }

  try {
    return FollowWorkers(&workers, progress, order);
  } catch (...) {
    StopOthers(&workers);
    throw;
  }
}
