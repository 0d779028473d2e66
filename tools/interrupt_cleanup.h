// What Ctrl-C (SIGINT) or SIGTERM must not leave behind: the temporary file of the frame being
// written, and worker processes still rendering. The handler removes the one and ends the others,
// then lets the signal end the program as it would have, so the caller sees how it ended. On
// Windows the handler is a console control handler (Ctrl-C, Ctrl-Break, the console closed):
// the workers share the console and get the same event, so it waits for them, and then lets the
// default handler end the program.
#pragma once

#include <sys/types.h>

#include <string>

void InstallInterruptCleanup();

#if defined(_WIN32)
using WorkerProcess = void*;  // its process handle
#else
using WorkerProcess = pid_t;
#endif

// Holds SIGINT and SIGTERM (on Windows, the console's events) back while it lives, so that a file
// is never created without being noted, nor renamed into place while still noted as temporary.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
};

// The temporary file to remove on a signal; an empty path notes none. Call under an
// InterruptHold.
void NoteTemporaryFile(const std::string& path);

// Workers to end (SIGTERM) and wait for on a signal.
void NoteWorker(WorkerProcess worker);
void ForgetWorker(WorkerProcess worker);
