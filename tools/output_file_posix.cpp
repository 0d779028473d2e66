// Output files on POSIX systems: symbolic links followed, permissions kept, a temporary file
// renamed into place.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/file_error.h"
#include "tools/interrupt_cleanup.h"
#include "tools/output_stream.h"

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

std::string Directory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its symbolic links are followed, as the kernel follows them: a
// relative link from the link's own directory. The last link may dangle: writing creates its
// target.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return current;
    }
    std::vector<char> target(static_cast<size_t>(status.st_size) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      throw FileError("cannot write " + path + " (cannot read its symbolic link)");
    }
    const std::string link(target.data(), static_cast<size_t>(length));
    current = link[0] == '/' ? link : Directory(current) + "/" + link;
  }
  throw FileError("cannot write " + path + " (" + Reason(ELOOP) + ")");
}

// The mode a new file gets from a plain create, or the replaced file's own.
mode_t ModeFor(const struct stat* existing) {
  if (existing != nullptr) {
    return existing->st_mode & 07777;
  }
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void ReplaceRegularFile(const std::string& path, const std::string& target,
                        const struct stat* existing,
                        const std::function<std::string(FILE*)>& write) {
  std::string temporary = target + ".tmpXXXXXX";
  int fd = -1;
  {
    const InterruptHold hold;
    fd = mkstemp(temporary.data());
    if (fd >= 0) {
      NoteTemporaryFile(temporary);
    }
  }
  if (fd < 0) {
    throw FileError("cannot write " + path + " (" + Reason(errno) + ")");
  }
  fchmod(fd, ModeFor(existing));
  std::string failure;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    failure = Reason(errno);
    close(fd);
  } else {
    failure = WriteToStream(file, true, write);
  }
  {
    const InterruptHold hold;
    if (failure.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
      failure = Reason(errno);
    }
    if (!failure.empty()) {
      std::remove(temporary.c_str());
    }
    NoteTemporaryFile("");
  }
  if (!failure.empty()) {
    throw FileError("cannot write " + path + " (" + failure + ")");
  }
}

}  // namespace

void WriteNamedOutputFile(const std::string& path, const std::function<std::string(FILE*)>& write) {
  const std::string target = FollowLinks(path);
  struct stat status;
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    throw FileError("cannot write " + path + ": it is a directory; give a file name");
  }
  if (exists && !S_ISREG(status.st_mode)) {
    FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) {
      throw FileError("cannot write " + path + " (" + Reason(errno) + ")");
    }
    WriteStraight(path, file, true, write);
    return;
  }
  ReplaceRegularFile(path, target, exists ? &status : nullptr, write);
}
