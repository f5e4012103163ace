#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

// Reading the line-based text resources of this layer (time-zone places, the place index).
namespace corvane::location::textlines {

// Splits the text into lines, dropping a final empty line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The next line; nullopt past the end (the line number still counts the missing line).
  std::optional<std::string_view> next() {
    ++number_;
    if (position_ >= text_.size()) return std::nullopt;
    const auto end = text_.find('\n', position_);
    const auto stop = end == std::string_view::npos ? text_.size() : end;
    auto line = text_.substr(position_, stop - position_);
    position_ = stop + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int number_ = 0;
};

// Reads whitespace-separated integers; false when the line holds anything else.
template <std::size_t N>
inline bool readIntegers(std::string_view line, long (&out)[N]) {
  const char* cursor = line.data();
  const char* end = line.data() + line.size();
  for (std::size_t i = 0; i < N; ++i) {
    while (cursor < end && *cursor == ' ') ++cursor;
    const auto [next, ec] = std::from_chars(cursor, end, out[i]);
    if (ec != std::errc() || next == cursor) return false;
    cursor = next;
  }
  while (cursor < end && *cursor == ' ') ++cursor;
  return cursor == end;
}

// The count of a "<keyword> N" line; nullopt for any other line.
inline std::optional<long> readCount(std::string_view line, std::string_view keyword) {
  if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword ||
      line[keyword.size()] != ' ') {
    return std::nullopt;
  }
  long count[1] = {0};
  if (!readIntegers(line.substr(keyword.size() + 1), count) || count[0] < 0) return std::nullopt;
  return count[0];
}

}  // namespace corvane::location::textlines
