// Every picture the code asks for by name is in the bundle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/ui/Image.h"

namespace corvane::render {
namespace {

namespace fs = std::filesystem;

// Image names as they appear in code: the numbered icons ("031-sun"), the app's other named
// pictures, and any literal handed to an image lookup.
std::set<std::string> imageNamesInSources() {
  const std::regex numbered(R"re("(0\d\d-[a-z0-9-]+)")re");
  const std::regex picture(R"re("(blank|duck|tree|xmas1|xmas10)")re");
  const std::regex lookup(R"re((?:Image::named|setImageNamed|imageNamed)\(\s*"([^"]+)")re");
  std::set<std::string> names;
  const fs::path root = CORVANE_SOURCE_DIR;
  for (const char* dir :
       {"Corvane", "CorvaneShared", "CorvaneHomeWidgetExtension", "CorvaneWidget"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (const auto* pattern : {&numbered, &picture, &lookup}) {
        for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end;
             ++it) {
          names.insert((*it)[1]);
        }
      }
    }
  }
  return names;
}

TEST(ImageResources, everyNameTheCodeUsesLoads) {
  const auto names = imageNamesInSources();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(names.count("031-sun"));
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto image = ui::Image::named(name);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->bitmap(), nullptr);
  }
}

// Each source grid has its generated picture and the other way round.
TEST(ImageResources, sourcesAndPicturesCorrespond) {
  const fs::path images = fs::path(CORVANE_SOURCE_DIR) / "resources" / "images";
  std::set<std::string> sources;
  std::set<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(images / "src")) {
    if (entry.path().extension() == ".txt") sources.insert(entry.path().stem());
  }
  for (const auto& entry : fs::directory_iterator(images)) {
    if (entry.path().extension() == ".png") pictures.insert(entry.path().stem());
  }
  EXPECT_EQ(sources, pictures);
}

}  // namespace
}  // namespace corvane::render
