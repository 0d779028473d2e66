#include "tools/output_file.h"

#include <cerrno>
#include <cstring>

#include "tools/file_error.h"
#include "tools/output_stream.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

std::string WriteToStream(FILE* file, bool close, const std::function<std::string(FILE*)>& write) {
  std::string failure = write(file);
  if (std::fflush(file) != 0 && failure.empty()) {
    failure = std::strerror(errno);
  }
  if (close && std::fclose(file) != 0 && failure.empty()) {
    failure = std::strerror(errno);
  }
  return failure;
}

void WriteStraight(const std::string& shown, FILE* file, bool close,
                   const std::function<std::string(FILE*)>& write) {
  const std::string failure = WriteToStream(file, close, write);
  if (!failure.empty()) {
    throw FileError("cannot write " + shown + " (" + failure + ")");
  }
}

void WriteOutputFile(const std::string& path, const std::function<std::string(FILE*)>& write) {
  if (path == "-") {
    MakeStandardOutputBinary();
    WriteStraight("standard output", stdout, false, write);
    return;
  }
  WriteNamedOutputFile(path, write);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteOutputFile(path, [&](FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? ""
                                                                            : std::strerror(errno);
  });
}

void MakeStandardOutputBinary() {
#if defined(_WIN32)
  // A PNG is bytes: standard output in text mode would turn each line feed into two bytes.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool StandardOutputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}
