#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::widgets {

// The system's named text sizes.
enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  body,
  callout,
  subheadline,
  footnote,
  caption,
  caption2,
};

// The font of a widget text: a custom family by name ("Minecraft", "PixelPlay", "Zpix") at a
// size in points, or the system font, by size or by text style. A value type; the renderer
// turns the family into faces through the font map.
//
// The system font of the widget host is a pixel face of ours (so the lock screen keeps the
// pixel look); it has one weight, so the bold of a style such as headline is kept as a flag
// that tests can read but does not change the face.
class Font {
 public:
  // The font map's family of the system font that widget texts use.
  static constexpr std::string_view kSystemFamily = ".PixelSystemFont";

  static Font custom(std::string family, double size);
  static Font system(double size, bool bold = false);
  static Font style(TextStyle style);
  static Font largeTitle() { return style(TextStyle::largeTitle); }
  static Font title() { return style(TextStyle::title); }
  static Font title2() { return style(TextStyle::title2); }
  static Font headline() { return style(TextStyle::headline); }
  static Font body() { return style(TextStyle::body); }
  static Font caption() { return style(TextStyle::caption); }
  // What an inline accessory widget writes its one line in.
  static Font inlineAccessory();

  Font bold() const;
  // The same face at another size (no longer one of the text styles).
  Font withSize(double size) const;

  // "" for the system font.
  const std::string& family() const { return family_; }
  // The family the font map resolves: the custom family, or kSystemFamily.
  std::string resolvedFamily() const;
  double size() const { return size_; }
  bool isSystem() const { return family_.empty(); }
  bool isBold() const { return bold_; }
  std::optional<TextStyle> textStyle() const { return style_; }

  friend bool operator==(const Font&, const Font&) = default;

 private:
  Font(std::string family, double size, bool bold, std::optional<TextStyle> style)
      : family_(std::move(family)), size_(size), bold_(bold), style_(style) {}
  std::string family_;
  double size_;
  bool bold_;
  std::optional<TextStyle> style_;
};

}  // namespace corvane::widgets
