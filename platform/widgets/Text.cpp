#include "platform/widgets/Text.h"

namespace corvane::widgets {

namespace {

NodeData textData(std::string string, bool localized) {
  NodeData data;
  data.kind = NodeKind::text;
  data.string = std::move(string);
  data.localized = localized;
  return data;
}

}  // namespace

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
