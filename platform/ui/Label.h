#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

namespace corvane::ui {

// A read-only text. Text is UTF-8; "\n", "\r" and "\r\n" each break a line. The default font
// is the system font at 17 points, black, left-aligned, one line.
//
// Text size is an estimate until the renderer installs real metrics (setTextMeasurer): it is
// used for fitting text to the width and for the text rectangle.
class Label : public View {
 public:
  static std::shared_ptr<Label> make(Rect frame = {});

  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> text);
  // What the label shows while its text is absent or empty, in its own font and colour (a
  // label that waits for a value it has never had: "--"). text() stays as set.
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0 means as many lines as needed.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  double minimumScaleFactor() const { return minimumScale_; }
  void setMinimumScaleFactor(double factor);

  // The text shown (the placeholder while the text is empty) split at line breaks.
  std::vector<std::string> lines() const;
  // The font size the text is drawn with: the font's, or smaller (not below the minimum scale
  // factor) when fitting to the width is on and the longest line is wider than the bounds.
  // Where the renderer gives the sizes a font comes in (setShrinkSizes), the largest of them
  // that fits, else the smallest the minimum scale allows; otherwise the size that fits.
  double effectivePointSize() const;

  // The rectangle the text needs inside `bounds` for at most `numberOfLines` lines (0: all):
  // full width, the text's height (capped at the bounds), at the top of `bounds`.
  virtual Rect textRect(Rect bounds, int numberOfLines) const;
  // Lays the text out in `rect`: vertically centred, as the phone does. Records where the
  // text went (`drawnTextRect`) for the renderer.
  virtual void drawText(Rect rect);
  // Runs drawText(bounds()) as a render pass would and returns the resulting rectangle.
  Rect layoutText();
  Rect drawnTextRect() const { return drawnTextRect_; }

  Size sizeThatFits(Size size) const override;
  // Lays the text out (drawText) and draws it at the effective point size.
  void draw(Painter& painter) override;

  // Text width in points for a font; the default estimate gives CJK characters a full em and
  // others 0.6 em.
  using TextMeasurer = std::function<double(std::string_view text, const Font& font)>;
  static void setTextMeasurer(TextMeasurer measurer);
  static double measureWidth(std::string_view text, const Font& font);
  // The sizes `text` in `font` may shrink to, below the size it is drawn at, largest first and
  // not below `smallest`; nullopt where the font comes in any size.
  using ShrinkSizes = std::function<std::optional<std::vector<double>>(
      std::string_view text, const Font& font, double smallest)>;
  static void setShrinkSizes(ShrinkSizes sizes);

 protected:
  explicit Label(Rect frame);

 private:
  std::string_view shownText() const;

  std::optional<std::string> text_;
  std::string placeholder_;
  Font font_;
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::truncateTail;
  bool adjustsFontSize_ = false;
  double minimumScale_ = 0;
  Rect drawnTextRect_;
};

}  // namespace corvane::ui
