#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// A text view. `Text(s)` shows `s` as it is; `Text::localized(key)` shows the bundle's
// translation of `key` for the environment's locale (the key itself when the tables have
// none). Lines wrap at word boundaries when the text is offered less width than it needs; a
// line limit (or too little height) ends the last line with an ellipsis. A number (digits with
// signs, decimal marks, "~", "%" or "°", and no blank) is neither wrapped nor cut: offered less
// width than it needs, it is drawn smaller until it fits, so a user never reads "…" or "10" for
// a temperature of 100; only past a smallest size is it cut as other texts are.
class Text : public View {
 public:
  explicit Text(std::string verbatim);
  static Text localized(std::string key);
  // A key whose translation holds one integer: each "%lld" and "%1$lld" of the translation
  // becomes `argument` in decimal digits. Nothing else of the translation is interpreted, so
  // a translation never acts as a printf format.
  static Text localized(std::string key, std::int64_t argument);

  // The text's own font, which wins over any font of the environment.
  Text font(Font font) const;

 private:
  explicit Text(View view) : View(std::move(view)) {}
};

// A temperature, a range or a percentage: digits with their signs and marks, no blank. Such a
// text is never wrapped or cut, since a part of a number reads as another number: where it
// does not fit it is drawn smaller, and a stack gives it its width before the texts beside it.
bool readsAsNumber(std::string_view text);
// Whether `node` is a text that reads as a number.
bool isNumberText(const ResolvedNode& node);

// Texts as nodes: resolved to what the environment shows, wrapped to the width offered with
// the lines the height offered cannot hold dropped (never wider than offered).
class TextType final : public NodeType {
 public:
  TextType() : NodeType(NodeKind::text) {}
  void resolveContent(ResolvedNode& resolved, const Node& node,
                      const Environment& environment) const override;
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

// The substitution Text::localized applies: "%lld" and "%1$lld" become `value`.
std::string substituteIntegerArgument(std::string_view format, std::int64_t value);

}  // namespace corvane::widgets
