// The README's gallery cannot go stale: every picture listed in docs/gallery/pictures.txt is
// rendered again, in a scratch directory, and its decoded pixels must equal the checked-in
// picture's; the README must show the picture and, under it, the command that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::ReadPng;
namespace {

struct Picture {
  std::string name;
  std::vector<std::string> args;
  std::string command;  // as the README shows it
};

void PrintTo(const Picture& p, std::ostream* os) {
  *os << p.name;
}

std::vector<Picture> GalleryPictures() {
  std::vector<Picture> pictures;
  std::ifstream list(VORLANE_GALLERY "/pictures.txt");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream words(line);
    Picture picture;
    words >> picture.name;
    picture.command = "vorlane-render";
    for (std::string word; words >> word;) {
      picture.args.push_back(word);
      picture.command += " " + word;
    }
    picture.command += " -o " + picture.name + ".png";
    pictures.push_back(picture);
  }
  return pictures;
}

TEST(Gallery, ListsThePicturesTheReadmeNeeds) {
  // The default frame, thickness and softness, both colours, draft quality, composite over an
  // image and pixel aspect 2.
  std::vector<std::string> names;
  for (const Picture& picture : GalleryPictures()) {
    names.push_back(picture.name);
  }
  for (const char* needed : {"default", "thickness-4", "softness-0", "softness-1", "colours",
                             "draft-thick", "draft-thin", "composite", "aspect-2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  }
}

class GalleryPicture : public testing::TestWithParam<Picture> {};

TEST_P(GalleryPicture, RendersAgainAsCheckedIn) {
  const Picture& picture = GetParam();
  ScratchDir dir;
  std::filesystem::copy_file(VORLANE_GALLERY "/backdrop.png", dir.file("backdrop.png"));
  std::vector<std::string> args = picture.args;
  args.insert(args.end(), {"-o", picture.name + ".png"});
  const ToolResult result = RunTool(dir, args);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto fresh = ReadPng(dir.file(picture.name + ".png"));
  const auto checkedIn = ReadPng(std::string(VORLANE_GALLERY "/") + picture.name + ".png");
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(checkedIn) << "run scripts/gallery.sh to render " << picture.name;
  EXPECT_EQ(fresh->width, checkedIn->width);
  EXPECT_EQ(fresh->height, checkedIn->height);
  EXPECT_TRUE(fresh->pixels == checkedIn->pixels)
      << picture.name << ".png is stale: run scripts/gallery.sh and look at it";
}

TEST_P(GalleryPicture, IsInTheReadmeWithItsCommand) {
  const Picture& picture = GetParam();
  const std::string readme = Slurp(VORLANE_README);
  const std::string image = "(docs/gallery/" + picture.name + ".png)";
  const auto shown = readme.find(image);
  ASSERT_NE(shown, std::string::npos) << image;
  EXPECT_NE(readme.find("`" + picture.command + "`"), std::string::npos) << picture.command;
}

INSTANTIATE_TEST_SUITE_P(Pictures, GalleryPicture, testing::ValuesIn(GalleryPictures()),
                         [](const testing::TestParamInfo<Picture>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace tool_test
