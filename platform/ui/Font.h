#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui {

// A font as data: a family name, a size in points and whether it is the system font. The
// renderer resolves the family to a face; nothing here measures or draws glyphs.
//
// Families must be registered before `named()` finds them (the app registers the fonts its
// bundle carries at start). The registry is process-wide and thread-safe.
class Font {
 public:
  static constexpr std::string_view kSystemFamily = ".SystemFont";

  static Font system(double pointSize);
  static Font boldSystem(double pointSize);
  // The font of a registered family; nullopt when the family is unknown.
  static std::optional<Font> named(std::string_view family, double pointSize);
  // `named()`, falling back to the system font of the same size.
  static Font namedOrSystem(std::string_view family, double pointSize);

  // Registers a family, optionally with the file that holds it (for the renderer).
  static void registerFamily(std::string family, std::filesystem::path file = {});
  // Registers every .ttf/.otf file under `dir`, the family being the file's stem.
  // Returns the families registered.
  static std::vector<std::string> registerFamiliesIn(const std::filesystem::path& dir);
  // Registers every .ttf/.otf file of a bundle: under `bundleDir` and the bundles nested in
  // it, at any depth. Returns the families registered, sorted.
  static std::vector<std::string> registerBundleFonts(const std::filesystem::path& bundleDir);
  static bool isRegistered(std::string_view family);
  // The file registered for `family`, when one was given.
  static std::optional<std::filesystem::path> fileFor(std::string_view family);
  static std::vector<std::string> registeredFamilies();
  // Tests: forget every registration.
  static void resetRegistryForTesting();

  const std::string& familyName() const { return family_; }
  // The same name the phone reports as the font name.
  const std::string& fontName() const { return family_; }
  double pointSize() const { return size_; }
  bool isSystem() const { return system_; }
  bool isBold() const { return bold_; }
  Font withSize(double pointSize) const;
  // Line height in points (1.2 × size; the pixel fonts have no extra leading).
  double lineHeight() const { return size_ * 1.2; }

  friend bool operator==(const Font&, const Font&) = default;

 private:
  Font(std::string family, double size, bool system, bool bold)
      : family_(std::move(family)), size_(size), system_(system), bold_(bold) {}
  std::string family_;
  double size_;
  bool system_;
  bool bold_;
};

}  // namespace corvane::ui
