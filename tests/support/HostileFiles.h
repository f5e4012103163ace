#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

namespace corvane::testing {

// What an outside hand may leave where a program expects a file of its own.
enum class HostileFile {
  fifo,        // a FIFO nobody writes to: a blocking open waits for ever
  deviceLink,  // a symbolic link to /dev/zero: a read without a bound never ends
  pastBound,   // a regular file one byte larger than its reader's bound
};

struct HostileCase {
  HostileFile kind;
  const char* name;
  const char* reason;  // what the refusal's line names
};

// Every kind, for a table of cases.
inline constexpr std::array<HostileCase, 3> kHostileFiles = {{
    {HostileFile::fifo, "a FIFO", "a FIFO"},
    {HostileFile::deviceLink, "a link to /dev/zero", "a device"},
    {HostileFile::pastBound, "a file past the bound", "larger than"},
}};

// Puts `kind` at `path` in place of whatever is there (folders are made); `maxBytes` is the
// reader's bound, which pastBound goes past.
void placeHostileFile(const std::filesystem::path& path, HostileFile kind, std::size_t maxBytes);

}  // namespace corvane::testing
