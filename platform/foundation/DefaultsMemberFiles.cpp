#include "platform/foundation/DefaultsMemberFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <set>

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMemberInfix = ".member-";

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A chunk ends after a piece whose sample hashes to a multiple of kChunkPieces, once it holds
// kMinChunkBytes: the decision depends on that piece alone, so after an insertion or a removal
// the chunks fall on the same pieces again at the next such piece. The sample is the piece's
// first and last bytes and its length, so a long piece costs no more than a short one. Runs of
// pieces that sample alike end at a bound instead.
constexpr std::size_t kMinChunkBytes = 4096;
constexpr std::size_t kMaxChunkPieces = 4 * DefaultsMemberFiles::kChunkPieces;
constexpr std::size_t kSampleBytes = 64;

std::uint64_t sampleHash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ bytes.size();
  auto feed = [&h](std::string_view part) {
    for (const unsigned char c : part) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
  };
  feed(bytes.substr(0, kSampleBytes));
  if (bytes.size() > kSampleBytes) {
    feed(bytes.substr(bytes.size() - std::min(kSampleBytes, bytes.size() - kSampleBytes)));
  }
  // The multiplication only carries upwards; fold the high bits down before taking a remainder.
  h ^= h >> 31;
  h *= 0x7fb5d329728ea185ULL;
  h ^= h >> 27;
  return h;
}

}  // namespace

int DefaultsMemberFiles::replace(const fs::path& file, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!writeAll(fd, bytes) || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return -1;
  }
  return fd;
}

int DefaultsMemberFiles::write(const fs::path& file, std::string_view bytes, std::string& name) {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static std::mutex generatorMutex;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t id = 0;
    {
      std::lock_guard lock(generatorMutex);
      id = generator();
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
    name = file.filename().string() + std::string(kMemberInfix) + hex;
    const fs::path path = file.parent_path() / name;
    // The name is taken by an empty file first and the content renamed over it: a rename that
    // replaces a file is what makes the file system write the new content before the rename, as
    // for the defaults file, so a crash cannot leave a defaults file that names an empty member.
    const int placeholder = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    ::close(placeholder);
    const int fd = replace(path, bytes);
    if (fd < 0) ::unlink(path.c_str());
    return fd;
  }
  return -1;
}

bool DefaultsMemberFiles::isMemberFile(const fs::path& file, std::string_view name) {
  const std::string prefix = file.filename().string() + std::string(kMemberInfix);
  return name.size() == prefix.size() + 16 && name.substr(0, prefix.size()) == prefix &&
         name.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<std::string> DefaultsMemberFiles::repeatedName(const json::Value& index) {
  // A writer names each file once; taken as it stands, a name repeated would have readers join
  // one file's bytes over and over.
  std::set<std::string, std::less<>> names;
  for (const auto& key : index.keys()) {
    const json::Value named = index[key];
    const std::size_t count = named.isArray() ? named.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const json::Value name = named.isArray() ? named[i] : named;
      if (name.isString() && !names.insert(name.asText()).second) return name.asText();
    }
  }
  return std::nullopt;
}

std::vector<DefaultsMemberFiles::Span> DefaultsMemberFiles::chunks(
    std::string_view text, const std::vector<std::size_t>& ends, std::size_t from) {
  std::vector<Span> spans;
  std::size_t start = from;
  std::size_t pieceStart = from;
  std::size_t pieces = 0;
  for (auto at = std::upper_bound(ends.begin(), ends.end(), from); at != ends.end(); ++at) {
    const std::size_t end = *at;
    const std::string_view piece = text.substr(pieceStart, end - pieceStart);
    pieceStart = end;
    ++pieces;
    const std::size_t bytes = end - start;
    if (bytes >= kMaxChunkBytes || pieces >= kMaxChunkPieces ||
        (bytes >= kMinChunkBytes && sampleHash(piece) % kChunkPieces == 0)) {
      spans.push_back({start, bytes});
      start = end;
      pieces = 0;
    }
  }
  if (start < text.size()) spans.push_back({start, text.size() - start});
  return spans;
}

std::uint64_t DefaultsMemberFiles::digest(std::string_view bytes) {
  // The library's hash of bytes reads them a word at a time: a long list costs a pass over
  // memory, not a multiplication a byte. Paired with the size, two different chunks of one text
  // agree by chance once in 2^64.
  return std::hash<std::string_view>{}(bytes);
}

}  // namespace corvane::foundation
