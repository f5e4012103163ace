#include "platform/widgets/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/widgets/LayoutEngine.h"

namespace corvane::widgets {

namespace {

NodeData textData(std::string string, bool localized) {
  NodeData data;
  data.kind = NodeKind::text;
  data.string = std::move(string);
  data.localized = localized;
  return data;
}

std::string shownText(const NodeData& data, const Environment& environment) {
  if (!data.localized) return data.string;
  const auto& bundle = foundation::Bundle::main();
  std::string translation = environment.locale.empty()
                                ? bundle.localizedString(data.string)
                                : bundle.localizedString(data.string, environment.locale);
  if (data.argument) return substituteIntegerArgument(translation, *data.argument);
  return translation;
}

// The smallest size a number is shrunk to; below it, it is cut as any text is.
constexpr double kSmallestShrunkSize = 8;
// How much wider than its place a number's one line may be and still count as fitting: the
// painter wraps a text at its width plus this much, so such a line is drawn whole. Pixel fonts
// come in whole points, and places in fractions of one.
constexpr double kFitSlack = 0.5;

// A number drawn smaller than its font to fit: that font, and the size it takes (its width in
// that font, the height of a line in its own font).
struct Shrunk {
  Font font;
  ui::Size size;
};

// The font a number wider than `width` is drawn in: the largest size from its own down to
// kSmallestShrunkSize whose one line fits, as the measurer draws it; where the font comes in
// steps (a pixel face on its grid), the largest step in its own face. Nullopt when it fits as
// it is, or when even the smallest size does not fit.
std::optional<Shrunk> shrunkToFit(const ResolvedNode& node, double width, TextMeasurer& measurer) {
  if (!readsAsNumber(node.text)) return std::nullopt;
  const ui::Size own = measurer.measure(node.text, node.font, std::nullopt, 1).size;
  if (own.width <= width + kFitSlack) return std::nullopt;
  if (const auto steps = measurer.shrinkSizes(node.text, node.font, kSmallestShrunkSize)) {
    for (const double step : *steps) {
      Font font = node.font.withSize(step);
      const double natural = measurer.measure(node.text, font, std::nullopt, 1).size.width;
      if (natural <= width + kFitSlack) return Shrunk{std::move(font), {natural, own.height}};
    }
    return std::nullopt;
  }
  double natural = own.width;
  double size = node.font.size();
  while (size > kSmallestShrunkSize && natural > 0) {
    // Widths grow about in proportion to the size; step at least half a point, so a size that
    // snaps back up to the same grid cell is left behind.
    size = std::max(kSmallestShrunkSize, std::min(size - 0.5, size * width / natural));
    Font font = node.font.withSize(size);
    natural = measurer.measure(node.text, font, std::nullopt, 1).size.width;
    // The number keeps its own font's line height, so what is laid out around it (and the
    // paddings tuned to its size) stays where it was; the smaller line is drawn in the middle.
    if (natural <= width + kFitSlack) return Shrunk{std::move(font), {natural, own.height}};
  }
  return std::nullopt;
}

// The text's size for `proposal`; `lines` gets the number of lines to draw (0: all) and
// `shrunk` the smaller font of a number that would not fit otherwise.
ui::Size textSize(const ResolvedNode& node, Proposal proposal, TextMeasurer& measurer, int* lines,
                  std::optional<Font>* shrunk = nullptr) {
  if (shrunk) shrunk->reset();
  if (node.text.empty()) {
    if (lines) *lines = 0;
    return {};
  }
  std::optional<double> width;
  if (proposal.width && std::isfinite(*proposal.width)) width = std::max(0.0, *proposal.width);
  int maxLines = node.lineLimit && *node.lineLimit > 0 ? *node.lineLimit : 0;
  if (width) {
    if (std::optional<Shrunk> number = shrunkToFit(node, *width, measurer)) {
      if (lines) *lines = 0;
      if (shrunk) *shrunk = std::move(number->font);
      return number->size;
    }
  }
  TextMetrics m = measurer.measure(node.text, node.font, width, maxLines);
  // Lines that do not fit the height offered are dropped; the first always shows.
  if (proposal.height && std::isfinite(*proposal.height) && m.lineCount > 1 &&
      m.size.height > *proposal.height) {
    const double lineHeight = m.size.height / m.lineCount;
    const int fitting = std::max(1, static_cast<int>(std::floor(*proposal.height / lineHeight)));
    if (fitting < m.lineCount) {
      maxLines = fitting;
      m = measurer.measure(node.text, node.font, width, maxLines);
    }
  }
  if (lines) *lines = maxLines;
  return {width ? std::min(m.size.width, *width) : m.size.width, m.size.height};
}

}  // namespace

bool readsAsNumber(std::string_view text) {
  static constexpr std::string_view kMarks = "+-.,:~%";
  static constexpr std::string_view kDegree = "°";
  static constexpr std::string_view kMinus = "−";
  bool digit = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      ++i;
    } else if (kMarks.find(c) != std::string_view::npos) {
      ++i;
    } else if (text.substr(i, kDegree.size()) == kDegree) {
      i += kDegree.size();
    } else if (text.substr(i, kMinus.size()) == kMinus) {
      i += kMinus.size();
    } else {
      return false;
    }
  }
  return digit;
}

bool isNumberText(const ResolvedNode& node) {
  return node.kind() == NodeKind::text && readsAsNumber(node.text);
}

void TextType::resolveContent(ResolvedNode& resolved, const Node& node,
                              const Environment& environment) const {
  resolved.text = shownText(node.data, environment);
  if (node.data.font) resolved.font = *node.data.font;
  resolved.textAlignment = environment.multilineTextAlignment;
  resolved.lineLimit = environment.lineLimit;
}

ui::Size TextType::sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const {
  return textSize(node, proposal, engine.measurer(), nullptr);
}

void TextType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  textSize(node, {frame.width(), frame.height()}, engine.measurer(), &node.drawnLines,
           &node.shrunkFont);
}

void TextType::paint(const ResolvedNode& node, NodePainter& painter) const {
  painter.text(node);
}

Text::Text(std::string verbatim) : View(make(textData(std::move(verbatim), false))) {}

Text Text::localized(std::string key) {
  return Text(make(textData(std::move(key), true)));
}

Text Text::localized(std::string key, std::int64_t argument) {
  NodeData data = textData(std::move(key), true);
  data.argument = argument;
  return Text(make(std::move(data)));
}

Text Text::font(Font font) const {
  NodeData data = node().data;
  data.font = std::move(font);
  return Text(make(std::move(data)));
}

std::string substituteIntegerArgument(std::string_view format, std::int64_t value) {
  static constexpr std::string_view kPlain = "%lld";
  static constexpr std::string_view kPositional = "%1$lld";
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(format.size() + digits.size());
  std::size_t i = 0;
  while (i < format.size()) {
    if (format.substr(i, kPlain.size()) == kPlain) {
      out += digits;
      i += kPlain.size();
    } else if (format.substr(i, kPositional.size()) == kPositional) {
      out += digits;
      i += kPositional.size();
    } else {
      out.push_back(format[i++]);
    }
  }
  return out;
}

}  // namespace corvane::widgets
