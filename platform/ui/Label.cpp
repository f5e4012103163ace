#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"

namespace corvane::ui {
namespace {

Label::TextMeasurer& measurer() {
  static Label::TextMeasurer m;
  return m;
}

Label::ShrinkSizes& shrinkSizes() {
  static Label::ShrinkSizes sizes;
  return sizes;
}

// Next code point of UTF-8 text; malformed bytes count as one character each.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3   ? lead & 0x07u
                : extra == 2 ? lead & 0x0Fu
                : extra == 1 ? lead & 0x1Fu
                             : lead;
  while (extra-- > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
  }
  return cp;
}

bool isWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// The lines `text` (one line, no breaks in it) takes in `font` wrapped to `width`: each line as
// long as fits, broken after a space or beside a wide character; a piece that fits no line has
// one of its own.
std::size_t wrappedLineCount(std::string_view text, const Font& font, double width) {
  std::vector<std::size_t> breaks;  // where a line may end (the end of the text too)
  bool previousWide = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t cp = nextCodePoint(text, i);
    const bool wide = isWide(cp);
    if (at > 0 && (wide || previousWide)) breaks.push_back(at);
    if (cp == U' ') breaks.push_back(i);
    previousWide = wide;
  }
  breaks.push_back(text.size());
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = 0;
    for (const std::size_t b : breaks) {
      if (b <= start) continue;
      if (end != 0 && Label::measureWidth(text.substr(start, b - start), font) > width) break;
      end = b;
    }
    ++lines;
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return std::max<std::size_t>(lines, 1);
}

}  // namespace

std::shared_ptr<Label> Label::make(Rect frame) {
  return std::shared_ptr<Label>(new Label(frame));
}

Label::Label(Rect frame) : View(frame), font_(Font::system(17)) {
  setUserInteractionEnabled(false);
}

void Label::setText(std::optional<std::string> text) {
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsDisplay();
}

void Label::setPlaceholder(std::string placeholder) {
  if (placeholder == placeholder_) return;
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

std::string_view Label::shownText() const {
  return text_ && !text_->empty() ? std::string_view(*text_) : std::string_view(placeholder_);
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void Label::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  numberOfLines_ = std::max(lines, 0);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSize_ = adjusts;
  setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
  minimumScale_ = std::clamp(factor, 0.0, 1.0);
  setNeedsDisplay();
}

std::vector<std::string> Label::lines() const {
  std::vector<std::string> out;
  const std::string_view t = shownText();
  if (t.empty()) return out;
  std::string current;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      out.push_back(std::move(current));
      current.clear();
    } else {
      current += t[i];
    }
  }
  out.push_back(std::move(current));
  return out;
}

double Label::effectivePointSize() const {
  const double size = font_.pointSize();
  // A minimum scale of 0 means the label never shrinks its font.
  if (!adjustsFontSize_ || minimumScale_ <= 0 || bounds().width() <= 0) return size;
  const auto all = lines();
  const double width = bounds().width();
  auto widestAt = [&](double points) {
    const Font font = font_.withSize(points);
    double widest = 0;
    for (const auto& line : all) widest = std::max(widest, measureWidth(line, font));
    return widest;
  };
  // A label of more than one line fits when its text, wrapped to its width, takes no more lines
  // than it has and no more height than it has; one line, when its widest line fits.
  auto fitsAt = [&](double points) {
    if (numberOfLines_ == 1) return widestAt(points) <= width;
    const Font font = font_.withSize(points);
    std::size_t count = 0;
    for (const auto& line : all) count += wrappedLineCount(line, font, width);
    return (numberOfLines_ == 0 || count <= static_cast<std::size_t>(numberOfLines_)) &&
           static_cast<double>(count) * font.lineHeight() <= bounds().height() + 1e-9;
  };
  if (fitsAt(size)) return size;
  // Where the font comes in steps (a pixel face on its grid), the largest step that fits, or
  // the smallest one the minimum scale allows, which is then cut.
  if (shrinkSizes()) {
    if (const auto steps = shrinkSizes()(shownText(), font_, size * minimumScale_)) {
      for (const double step : *steps) {
        if (fitsAt(step)) return step;
      }
      return steps->empty() ? size : steps->back();
    }
  }
  const double widest = widestAt(size);
  if (widest <= width) return size;
  return size * std::max(width / widest, minimumScale_);
}

Rect Label::textRect(Rect rect, int limit) const {
  const Font font = font_.withSize(effectivePointSize());
  std::size_t count = 0;
  for (const auto& line : lines()) {
    const double width = measureWidth(line, font);
    // Wrapped lines when more than one line is allowed.
    const bool wraps = limit != 1 && rect.width() > 0 && width > rect.width();
    count += wraps ? static_cast<std::size_t>(std::ceil(width / rect.width())) : 1;
  }
  if (limit > 0) count = std::min(count, static_cast<std::size_t>(limit));
  const double height = std::min(static_cast<double>(count) * font.lineHeight(), rect.height());
  return Rect{rect.origin, {rect.width(), std::max(height, 0.0)}};
}

void Label::drawText(Rect rect) {
  const Rect text = textRect(rect, numberOfLines_);
  drawnTextRect_ = Rect::make(rect.x(), rect.y() + (rect.height() - text.height()) / 2,
                              rect.width(), text.height());
}

void Label::draw(Painter& painter) {
  const double size = effectivePointSize();
  drawText(bounds());
  const std::string_view shown = shownText();
  if (shown.empty()) return;
  painter.drawText(
      shown, drawnTextRect_,
      TextStyle{font_.withSize(size), textColor_, alignment_, numberOfLines_, lineBreakMode_});
}

Rect Label::layoutText() {
  drawText(bounds());
  return drawnTextRect_;
}

Size Label::sizeThatFits(Size) const {
  const Font font = font_.withSize(effectivePointSize());
  double widest = 0;
  const auto all = lines();
  for (const auto& line : all) widest = std::max(widest, measureWidth(line, font));
  std::size_t count = all.size();
  if (numberOfLines_ > 0) count = std::min(count, static_cast<std::size_t>(numberOfLines_));
  return {std::ceil(widest), std::ceil(static_cast<double>(count) * font.lineHeight())};
}

void Label::setTextMeasurer(TextMeasurer m) {
  measurer() = std::move(m);
}

void Label::setShrinkSizes(ShrinkSizes sizes) {
  shrinkSizes() = std::move(sizes);
}

double Label::measureWidth(std::string_view text, const Font& font) {
  if (measurer()) return measurer()(text, font);
  double ems = 0;
  for (std::size_t i = 0; i < text.size();) ems += isWide(nextCodePoint(text, i)) ? 1.0 : 0.6;
  return ems * font.pointSize();
}

}  // namespace corvane::ui
