#include "tests/support/pixel_manifest.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

uint64_t HashPixels(const harness::Image& image) {
  uint64_t hash = 14695981039346656037ull;
  for (const Pixel8& p : image.pixels) {
    for (uint8_t byte : {p.alpha, p.red, p.green, p.blue}) {
      hash = (hash ^ byte) * 1099511628211ull;
    }
  }
  return hash;
}

ManifestEntry EntryOf(const std::string& name, const harness::Image& image) {
  return ManifestEntry{name, image.width, image.height, HashPixels(image)};
}

std::string ManifestLine(const ManifestEntry& entry) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, entry.hash);
  return entry.name + " " + std::to_string(entry.width) + " " + std::to_string(entry.height) + " " +
         hash;
}

const ManifestEntry* Manifest::find(const std::string& name) const {
  for (const ManifestEntry& entry : entries) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

Manifest ReadManifest(const std::string& path) {
  Manifest manifest;
  std::ifstream file(path);
  if (!file) {
    manifest.problem = "cannot open " + path;
    return manifest;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string hash;
    std::string extra;
    // Exactly 16 hex digits, so that a truncated or mistyped hash is an error, not a mismatch.
    const bool parsed =
        static_cast<bool>(fields >> entry.name >> entry.width >> entry.height >> hash) &&
        !(fields >> extra) && hash.size() == 16 &&
        hash.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!parsed) {
      manifest.problem = path + ":" + std::to_string(number) + ": not \"name width height hash\"";
      return manifest;
    }
    entry.hash = std::stoull(hash, nullptr, 16);
    manifest.entries.push_back(entry);
  }
  return manifest;
}

bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries) {
  std::ofstream file(path);
  file
      << "# The golden frames' decoded pixels: name, width, height, and the 64-bit FNV-1a hash of\n"
         "# the bytes alpha, red, green, blue of every pixel, top row first. Written with the\n"
         "# pictures by scripts/regenerate_corpus.sh; the Linux tests check it against them.\n";
  for (const ManifestEntry& entry : entries) {
    file << ManifestLine(entry) << "\n";
  }
  file.close();
  return static_cast<bool>(file);
}

}  // namespace test_support
