#include "platform/foundation/DefaultsFile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane::foundation {

int DefaultsFile::nestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        deepest = std::max(deepest, ++depth);
        if (deepest > limit) return deepest;
        break;
      case '}':
      case ']':
        // Unbalanced text is the parser's to refuse; it cannot make the count deeper.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<json::Value> DefaultsFile::read(std::string_view bytes) {
  if (nestingDepth(bytes, kMaxDepth) > kMaxDepth)
    return makeError(ErrorKind::Parse, "nested too deeply");
  auto parsed = json::tryParse(bytes);
  if (!parsed.ok()) return makeError(ErrorKind::Parse, "not JSON");
  if (!parsed->isObject()) return makeError(ErrorKind::Parse, "not a JSON object");
  return parsed;
}

std::string DefaultsFile::render(const json::Value& object) {
  // Lenient rendering cannot fail: nothing it meets is refused.
  const std::string compact =
      object.render({/*indent=*/-1, /*sortedKeys=*/true, /*lenient=*/true}).valueOr("{}");
  if (compact.size() <= 2) return "{}\n";
  // Break the top level only: a line per member, so nesting adds no indentation.
  std::string out;
  out.reserve(compact.size() + compact.size() / 8 + 8);
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : compact) {
    if (inString) {
      out += c;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        out += c;
        break;
      case '{':
      case '[':
        out += c;
        if (++depth == 1) out += "\n  ";
        break;
      case '}':
      case ']':
        if (depth-- == 1) out += '\n';
        out += c;
        break;
      case ',':
        out += depth == 1 ? ",\n  " : ",";
        break;
      case ':':
        out += depth == 1 ? ": " : ":";
        break;
      default:
        out += c;
        break;
    }
  }
  out += '\n';
  return out;
}

bool DefaultsFile::fitsAsMember(const json::Value& value) {
  // The file's object is depth 1, so a member's value may nest kMaxDepth - 1 levels.
  std::vector<std::pair<json::Value, int>> stack{{value, 0}};
  while (!stack.empty()) {
    auto [node, depth] = std::move(stack.back());
    stack.pop_back();
    if (node.isArray()) {
      if (depth + 1 > kMaxDepth - 1) return false;
      for (auto& element : node.asArray()) stack.emplace_back(std::move(element), depth + 1);
    } else if (node.isObject()) {
      if (depth + 1 > kMaxDepth - 1) return false;
      for (const auto& name : node.keys()) stack.emplace_back(node[name], depth + 1);
    }
  }
  return true;
}

}  // namespace corvane::foundation
