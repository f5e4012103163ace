// legibility_check FONTMAP FOLDER...: the glyph-pixel checks (tests/support/Legibility.h) over
// every picture in the folders that has its glyph picture beside it. Prints each fault and the
// number of pictures checked; ends with status 1 when a picture has a fault or none was found.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/render/FontMap.h"
#include "tests/support/Legibility.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: legibility_check FONTMAP FOLDER...\n";
    return 2;
  }
  auto fonts = corvane::render::FontMap::load(argv[1]);
  if (!fonts) {
    std::cerr << fonts.error().message << "\n";
    return 2;
  }
  std::vector<std::filesystem::path> pictures;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".png") && !name.ends_with(".glyphs.png") &&
          std::filesystem::exists(entry.path().string() + ".glyphs.png")) {
        pictures.push_back(entry.path());
      }
    }
  }
  std::sort(pictures.begin(), pictures.end());
  std::size_t faults = 0;
  for (const auto& picture : pictures) {
    for (const std::string& fault : corvane::test::glyphPixelFaults(picture, *fonts)) {
      std::cout << picture.parent_path().filename().string() << "/" << fault << "\n";
      ++faults;
    }
  }
  std::cout << pictures.size() << " pictures checked, " << faults << " faults\n";
  return pictures.empty() || faults > 0 ? 1 : 0;
}
