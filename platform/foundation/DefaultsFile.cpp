#include "platform/foundation/DefaultsFile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/JsonLimits.h"

namespace corvane::foundation {

Result<json::Value> DefaultsFile::read(std::string_view bytes) {
  // Only the depth is bounded here: a defaults file is as large as its owner makes it.
  if (!JsonLimits::depthOnly(kMaxDepth).check(bytes)) {
    return makeError(ErrorKind::Parse, "nested too deeply");
  }
  auto parsed = json::tryParse(bytes);
  if (!parsed.ok()) return makeError(ErrorKind::Parse, "not JSON");
  if (!parsed->isObject()) return makeError(ErrorKind::Parse, "not a JSON object");
  return parsed;
}

std::string DefaultsFile::memberLine(std::string_view name, const json::Value& value) {
  // Lenient rendering cannot fail: nothing it meets is refused.
  const json::Value::RenderStyle compact{/*indent=*/-1, /*sortedKeys=*/true, /*lenient=*/true};
  std::string line = "  ";
  line += json::Value(name).render(compact).valueOr("\"\"");
  line += ": ";
  line += value.render(compact).valueOr("null");
  return line;
}

DefaultsFile::Lines DefaultsFile::memberLines(const json::Value& object) {
  Lines lines;
  for (const auto& name : object.keys()) lines.emplace(name, memberLine(name, object[name]));
  return lines;
}

std::string DefaultsFile::assemble(const Lines& lines) {
  if (lines.empty()) return "{}\n";
  std::size_t size = 4;
  for (const auto& [name, line] : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  out += "{\n";
  for (const auto& [name, line] : lines) {
    if (out.size() > 2) out += ",\n";
    out += line;
  }
  out += "\n}\n";
  return out;
}

std::string DefaultsFile::render(const json::Value& object) {
  return assemble(memberLines(object));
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
