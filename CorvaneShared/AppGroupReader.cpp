#include "CorvaneShared/AppGroupReader.h"

#include <string_view>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::shared {

std::shared_ptr<foundation::UserDefaults> AppGroupReader::suite() {
  return foundation::UserDefaults::suite(ServiceSettings::current().appGroup);
}

namespace {

std::optional<std::string> storedText(std::string_view key) {
  const auto defaults = AppGroupReader::suite();
  if (!defaults) return std::nullopt;
  return defaults->string(key);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// Cuts the JSON array `text` into its elements' texts and hands each to `element` (false
// stops). Only the brackets, braces and strings are followed here; each element's own parse
// judges the rest. False when the text is no array as far as the cut can tell.
bool forEachElementText(std::string_view text,
                        const std::function<bool(std::string_view)>& element) {
  std::size_t at = skipSpace(text, 0);
  if (at == text.size() || text[at] != '[') return false;
  at = skipSpace(text, at + 1);
  if (at < text.size() && text[at] == ']') return skipSpace(text, at + 1) == text.size();
  for (;;) {
    const std::size_t start = at;
    int depth = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        at = foundation::closingQuote(text, at + 1);
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      } else if (depth == 0 && (c == ',' || c == ']' || c == '}')) {
        break;
      }
    }
    if (at >= text.size() || text[at] == '}') return false;  // past the end: a text left open
    if (!element(text.substr(start, at - start))) return false;
    if (text[at] == ']') return skipSpace(text, at + 1) == text.size();
    at = skipSpace(text, at + 1);
  }
}

}  // namespace

bool AppGroupReader::forEachElement(AppGroupJsonKey key,
                                    const std::function<void(const json::Value&)>& visit) {
  // An element may nest as deep as loadJSON lets the whole list, less the list itself.
  constexpr foundation::JsonLimits kElementLimits = foundation::JsonLimits::depthOnly(63);
  const auto text = storedText(key.name());
  if (!text) return false;
  return forEachElementText(*text, [&visit, &kElementLimits](std::string_view element) {
    if (!kElementLimits.check(element)) return false;
    auto value = json::tryParse(element);
    if (!value) return false;
    visit(*value);
    return true;
  });
}

std::optional<std::string> AppGroupReader::string(AppGroupTextKey key) {
  return storedText(key.name());
}

json::Value AppGroupReader::loadJSON(AppGroupJsonKey key) {
  // What the app stores here are service answers (at most 8 MB) and its own small lists; the
  // depth is what keeps their readers' stacks safe.
  constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;
  constexpr foundation::JsonLimits kLimits{
      .maxBytes = kMaxBytes, .maxTextBytes = kMaxBytes, .maxDepth = 64, .maxListItems = kMaxBytes};
  const auto text = storedText(key.name());
  if (!text) return json::Value();
  if (auto bounded = kLimits.check(*text); !bounded) {
    foundation::Console::print("app group: " + std::string(key.name()) + " refused (" +
                               bounded.error().message + ")");
    return json::Value();
  }
  return json::parse(*text);
}

}  // namespace corvane::shared
