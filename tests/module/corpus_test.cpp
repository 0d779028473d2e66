// Golden frames: every case of tests/support/corpus_cases.h, rendered through the stand-in host
// and the built module, must give exactly the pixels of its accepted picture,
// tests/data/corpus/<name>.png. The Linux build decodes the pictures; the Windows build, which
// has no PNG decoder, compares with the manifest of their decoded pixels (pixels.txt), and the
// Linux build checks that manifest against the pictures, so both builds answer to the same ones.
//
// A frame that differs is written into <build>/bin/corpus-mismatch/ as <name>.actual.png beside
// a copy of <name>.expected.png (on Windows <name>.actual.pam), and the failure names the files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/support/corpus_cases.h"
#include "tests/support/image_compare.h"
#include "tests/support/pixel_manifest.h"
#include "tests/support/resources.h"
#if VORLANE_HAVE_PNG
#include "tests/support/png_files.h"
#endif

namespace test_support::corpus {
// Failing cases name themselves rather than print their bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}
}  // namespace test_support::corpus

namespace {

namespace corpus = test_support::corpus;
namespace fs = std::filesystem;

const std::string kCorpusDir = VORLANE_TEST_DATA "/corpus";
const std::string kManifestPath = kCorpusDir + "/pixels.txt";
const std::string kMismatchDir = VORLANE_CORPUS_MISMATCH_DIR;

std::string PicturePath(const std::string& name) {
  return kCorpusDir + "/" + name + ".png";
}

std::string MismatchPath(const std::string& name, const char* role, const char* extension) {
  return kMismatchDir + "/" + name + "." + role + "." + extension;
}

// A case that matches leaves no files from an earlier failure to mislead.
void RemoveOldMismatch(const std::string& name) {
  std::error_code ignored;
  for (const char* role : {"actual", "expected"}) {
    for (const char* extension : {"png", "pam"}) {
      fs::remove(MismatchPath(name, role, extension), ignored);
    }
  }
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const corpus::Case& c : corpus::kCases) {
    names.emplace_back(c.name);
  }
  return names;
}

#if VORLANE_HAVE_PNG

// Where the frame and the accepted picture were written, for the failure message.
std::string WriteMismatch(const std::string& name, const harness::Image& actual) {
  const std::string actualPath = MismatchPath(name, "actual", "png");
  const std::string expectedPath = MismatchPath(name, "expected", "png");
  fs::create_directories(kMismatchDir);
  test_support::WritePng(actualPath, actual.width, actual.height, test_support::RgbaOf(actual),
                         test_support::PngLayout::Rgba);
  fs::copy_file(PicturePath(name), expectedPath, fs::copy_options::overwrite_existing);
  return "frame written to " + actualPath + " beside " + expectedPath;
}

void ExpectTheAcceptedPicture(const std::string& name, const harness::Image& actual) {
  const auto picture = test_support::ReadPng(PicturePath(name));
  ASSERT_TRUE(picture.has_value()) << "cannot read " << PicturePath(name);
  const testing::AssertionResult same =
      test_support::SameImage(actual, test_support::ImageOf(*picture));
  if (!same) {
    ADD_FAILURE() << name << ": " << same.message() << "\n" << WriteMismatch(name, actual);
  }
}

#else

// PAM: a text header, then red, green, blue, alpha bytes, as viewers of PNG files read them.
bool WritePam(const std::string& path, const harness::Image& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  std::fprintf(file, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
               image.width, image.height);
  for (const Pixel8& p : image.pixels) {
    const uint8_t rgba[4] = {p.red, p.green, p.blue, p.alpha};
    std::fwrite(rgba, 1, 4, file);
  }
  return std::fclose(file) == 0;
}

std::string WriteMismatch(const std::string& name, const harness::Image& actual) {
  const std::string actualPath = MismatchPath(name, "actual", "pam");
  fs::create_directories(kMismatchDir);
  if (!WritePam(actualPath, actual)) {
    return "cannot write " + actualPath;
  }
  return "frame written to " + actualPath + "; compare it with " + PicturePath(name) +
         " (the Linux build names the first differing pixel)";
}

// Without a decoder the picture is known by its size and pixel hash.
void ExpectTheAcceptedPicture(const std::string& name, const harness::Image& actual) {
  const test_support::Manifest manifest = test_support::ReadManifest(kManifestPath);
  ASSERT_EQ(manifest.problem, "");
  const test_support::ManifestEntry* accepted = manifest.find(name);
  ASSERT_NE(accepted, nullptr) << name << " is not in " << kManifestPath;
  const std::string frame = test_support::ManifestLine(test_support::EntryOf(name, actual));
  const std::string expected = test_support::ManifestLine(*accepted);
  if (frame != expected) {
    ADD_FAILURE() << "the frame is \"" << frame << "\" where the manifest has \"" << expected
                  << "\"\n"
                  << WriteMismatch(name, actual);
  }
}

#endif

class CorpusFrame : public testing::TestWithParam<corpus::Case> {};

TEST_P(CorpusFrame, IsTheAcceptedPicture) {
  const corpus::Case& c = GetParam();
  RemoveOldMismatch(c.name);
  harness::Module module;
  const corpus::Rendered frame = corpus::Render(module, c);
  ASSERT_EQ(frame.failure, "");
  EXPECT_TRUE(test_support::NothingOutstanding(frame.outstanding));
  EXPECT_TRUE(frame.guardsIntact);
  ExpectTheAcceptedPicture(c.name, frame.image);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFrame, testing::ValuesIn(corpus::kCases),
                         [](const testing::TestParamInfo<corpus::Case>& info) {
                           return std::string(info.param.name);
                         });

// Both builds: a case missing from the manifest, or a stale entry, cannot go unseen.
TEST(CorpusManifest, ListsEveryCaseInTableOrder) {
  const test_support::Manifest manifest = test_support::ReadManifest(kManifestPath);
  ASSERT_EQ(manifest.problem, "");
  std::vector<std::string> listed;
  for (const test_support::ManifestEntry& entry : manifest.entries) {
    listed.push_back(entry.name);
  }
  EXPECT_EQ(listed, CaseNames());
}

#if VORLANE_HAVE_PNG

// The manifest is what the Windows build compares with, so it must say exactly what the
// pictures hold, and the pictures must be stored as 8-bit RGBA so that decoding converts nothing.
TEST(CorpusManifest, DescribesEveryPictureExactly) {
  const test_support::Manifest manifest = test_support::ReadManifest(kManifestPath);
  ASSERT_EQ(manifest.problem, "");
  for (const test_support::ManifestEntry& entry : manifest.entries) {
    SCOPED_TRACE(entry.name);
    const auto picture = test_support::ReadPng(PicturePath(entry.name));
    ASSERT_TRUE(picture.has_value()) << "cannot read " << PicturePath(entry.name);
    EXPECT_TRUE(picture->storedRgba8);
    EXPECT_EQ(test_support::ManifestLine(
                  test_support::EntryOf(entry.name, test_support::ImageOf(*picture))),
              test_support::ManifestLine(entry));
  }
}

TEST(CorpusManifest, TheFolderHoldsOnlyTheCasesPictures) {
  std::vector<std::string> unexpected;
  const std::vector<std::string> names = CaseNames();
  for (const fs::directory_entry& file : fs::directory_iterator(kCorpusDir)) {
    const std::string stem = file.path().stem().string();
    const bool known = file.path().filename() == "pixels.txt" ||
                       (file.path().extension() == ".png" &&
                        std::find(names.begin(), names.end(), stem) != names.end());
    if (!known) {
      unexpected.push_back(file.path().filename().string());
    }
  }
  EXPECT_EQ(unexpected, std::vector<std::string>{});
}

#endif

}  // namespace
