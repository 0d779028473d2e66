#include "tools/module_file.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

std::string AbsolutePath(const std::string& path) {
#if defined(_WIN32)
  char resolved[MAX_PATH];
  return _fullpath(resolved, path.c_str(), sizeof resolved) != nullptr ? resolved : path;
#else
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
#endif
}

std::string ModuleFileVersionLine(const std::string& path) {
#if defined(_WIN32)
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  std::vector<char> info(size);
  void* value = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return "module file version: none, the module carries no version resource";
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  return "module file version: " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionLS)) + " (its version resource)";
#else
  (void)path;
  return "module file version: none, a Linux module carries no version resource";
#endif
}

harness::Module LoadModule() {
  const std::string path = harness::Module::defaultPath();
  try {
    return harness::Module(path);
  } catch (const std::runtime_error& error) {
    std::string message = error.what();
    const std::string repeated = ": " + path + ": ";
    if (const auto at = message.find(repeated); at != std::string::npos) {
      message.replace(at, repeated.size(), ": ");
    }
    throw std::runtime_error(message);
  }
}
