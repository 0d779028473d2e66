// Output files on Windows: written to a temporary file beside the target and moved into place
// when complete, as on POSIX systems. An existing file is replaced with ReplaceFile, which keeps
// its security descriptor and attributes, Windows' equivalent of keeping its permissions. A
// symbolic link (any reparse point) is refused rather than followed: the renderer does not
// resolve Windows' link kinds itself.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "tools/file_error.h"
#include "tools/interrupt_cleanup.h"
#include "tools/output_stream.h"

namespace {

// The reason for a failed call in the words the POSIX build uses where the two have one.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::strerror(ENOENT);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    default:
      return "Windows error " + std::to_string(error);
  }
}

std::string Directory(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// Puts the complete temporary file in place of `target`. Returns the failure's reason or "".
// Full paths: Wine's ReplaceFile refuses relative ones.
std::string MoveIntoPlace(const std::string& temporary, const std::string& target, bool exists) {
  const std::string from = FullPath(temporary);
  const std::string to = FullPath(target);
  const BOOL moved = exists ? ReplaceFileA(to.c_str(), from.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExA(from.c_str(), to.c_str(), 0);
  return moved ? std::string() : Reason(GetLastError());
}

}  // namespace

void WriteNamedOutputFile(const std::string& path, const std::function<std::string(FILE*)>& write) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw FileError("cannot write " + path + ": it is a directory; give a file name");
  }
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw FileError("cannot write " + path +
                    ": it is a symbolic link, which this build does not write through; give the "
                    "name of the file itself");
  }
  char temporary[MAX_PATH];
  {
    const InterruptHold hold;
    if (GetTempFileNameA(Directory(path).c_str(), "vrl", 0, temporary) == 0) {
      throw FileError("cannot write " + path + " (" + Reason(GetLastError()) + ")");
    }
    NoteTemporaryFile(temporary);
  }
  std::string failure;
  FILE* file = std::fopen(temporary, "wb");
  if (file == nullptr) {
    failure = std::strerror(errno);
  } else {
    failure = WriteToStream(file, true, write);
  }
  {
    const InterruptHold hold;
    if (failure.empty()) {
      failure = MoveIntoPlace(temporary, path, exists);
    }
    if (!failure.empty()) {
      DeleteFileA(temporary);
    }
    NoteTemporaryFile("");
  }
  if (!failure.empty()) {
    throw FileError("cannot write " + path + " (" + failure + ")");
  }
}
