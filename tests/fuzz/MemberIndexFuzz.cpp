// A defaults file whose member index another hand wrote: the input is the index (JSON), in which
// the texts "c0", "c1"... stand for the chunks a writer made of a pieced list and "f0"... for
// member files of other kinds beside it (a JSON text, bytes that are no JSON, a FIFO, a text of
// 64 KB). Read by a store that holds the chunks it read before and by a fresh one.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/DefaultsFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using corvane::foundation::UserDefaults;
using Value = corvane::json::Value;

std::string otherMember(int n) {
  return "defaults.json.member-00000000000000f" + std::to_string(n);
}

// `index` with each "c<n>" and "f<n>" text named for the file it stands for.
Value named(const Value& index, const std::vector<std::string>& chunks) {
  if (index.isString()) {
    const std::string text = index.asText();
    if (text.size() == 2 && text[1] >= '0' && text[1] <= '9') {
      const auto n = static_cast<std::size_t>(text[1] - '0');
      if (text[0] == 'c' && n < chunks.size()) return chunks[n];
      if (text[0] == 'f' && n < 4) return otherMember(static_cast<int>(n));
    }
    return index;
  }
  if (index.isArray()) {
    Value out = Value::array();
    for (std::size_t i = 0; i < index.size(); ++i) out.append(named(index[i], chunks));
    return out;
  }
  if (index.isObject()) {
    Value out = Value::object();
    for (const auto& key : index.keys()) out.set(key, named(index[key], chunks));
    return out;
  }
  return index;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = corvane::fuzz::scratchFolder() / "index";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const fs::path file = folder / "defaults.json";

  // A list of 40 rows of 300 bytes, kept in chunk files, as the app writes its saved cities.
  std::vector<std::string> rows{"["};
  for (int i = 0; i < 40; ++i) rows.push_back((i ? ",\n" : "\n") + std::string(300, 'a' + i % 26));
  rows.emplace_back("\n]");
  UserDefaults writer(file);
  writer.setPieces("list", std::vector<std::string_view>(rows.begin(), rows.end()));
  writer.set("small", true);
  writer.synchronize();
  UserDefaults holder(file);
  (void)holder.object("list");
  // The chunks in the order the writer's index names them.
  std::vector<std::string> chunks;
  const auto written = corvane::foundation::DefaultsFile::read(
      corvane::foundation::DeviceDirectory::readFile(file).valueOr(""));
  if (written) {
    const Value list = (*written)[UserDefaults::kSeparateMembersKey]["list"];
    for (std::size_t i = 0; i < list.size(); ++i) chunks.push_back(list[i].asText());
  }
  corvane::fuzz::writeFile(folder / otherMember(0), "\"a text\"");
  corvane::fuzz::writeFile(folder / otherMember(1), "\xff{");
  ::mkfifo((folder / otherMember(2)).c_str(), 0600);
  corvane::fuzz::writeFile(folder / otherMember(3), "\"" + std::string(64 * 1024, 't') + "\"");

  const std::string_view input = corvane::fuzz::text(data, size);
  Value object = Value::object({{"small", 1}});
  if (auto parsed = corvane::json::tryParse(input)) {
    object.set(UserDefaults::kSeparateMembersKey, named(*parsed, chunks));
    corvane::fuzz::writeFile(file, corvane::foundation::DefaultsFile::render(object));
  } else {
    // Not JSON: as the index's text, whatever it makes of the file.
    corvane::fuzz::writeFile(file, "{\"\\u0000memberFiles\": " + std::string(input) + "}");
  }
  (void)holder.dictionaryRepresentation();
  (void)UserDefaults(file).dictionaryRepresentation();
  return 0;
}
