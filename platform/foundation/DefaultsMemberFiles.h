#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Value.h"

namespace corvane::foundation {

// The files a defaults file keeps beside it: how they are named, written and cut. A member file
// is "<defaults file name>.member-<16 hex digits>" in the same folder, written under a name no
// file had and never changed afterwards. Pure functions on bytes, and writes of new files; any
// thread.
class DefaultsMemberFiles {
 public:
  // Pieces a chunk holds on average.
  static constexpr std::size_t kChunkPieces = 64;
  // A chunk never holds more than this, nor more than four times kChunkPieces pieces.
  static constexpr std::size_t kMaxChunkBytes = 512 * 1024;

  // Writes `bytes` to a new file beside `file` and renames it over `file` (0600). Returns the
  // new file's descriptor, open for a later flush, or -1 with nothing left behind.
  static int replace(const std::filesystem::path& file, std::string_view bytes);
  // Writes a member file of `file` under a new name, which it returns with a descriptor of the
  // file (open for a later flush); -1 with nothing left behind.
  static int write(const std::filesystem::path& file, std::string_view bytes, std::string& name);

  // Whether `name` may be a member file of `file`: ours by name, in the same folder.
  static bool isMemberFile(const std::filesystem::path& file, std::string_view name);
  // The first file name `index` (key -> name, or key -> [names]) holds more than once, if any.
  static std::optional<std::string> repeatedName(const json::Value& index);

  // Where a text given in pieces is cut into chunks: `ends` are where its pieces end; `from` is
  // where an earlier chunk ended (a piece's end, or 0), so the chunks after it fall as they
  // would in the whole text. A chunk holds whole pieces, and where one ends depends on the
  // pieces around it alone: after an insertion or a removal only the chunks near the change
  // differ.
  struct Span {
    std::size_t offset;
    std::size_t size;
  };
  static std::vector<Span> chunks(std::string_view text, const std::vector<std::size_t>& ends,
                                  std::size_t from);

  // A 64-bit digest of a chunk's bytes, which together with its size tells a chunk already on
  // disk from a new one without keeping the old bytes.
  static std::uint64_t digest(std::string_view bytes);
};

}  // namespace corvane::foundation
