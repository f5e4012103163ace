/*
 * Makes two temporaries beside a file, each holding only an opening brace, and backdates one of
 * them by two minutes by setting its modification time.
 */
#include "tests/support/LeftTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "platform/base/Check.h"

namespace corvane::testing {

namespace {

// The file's modification time set `seconds` into the past.
void ageFile(const std::filesystem::path& file, double seconds) {
  // UTIME_OMIT keeps the access time; the modification time becomes now minus the whole seconds,
  // with zero nanoseconds.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {::time(nullptr) - static_cast<time_t>(seconds), 0}};
  CORVANE_CHECK(::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0, "cannot age a test file");
}

}  // namespace

LeftTemporaries leaveTemporariesBeside(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  const std::string name = file.filename().string();
  LeftTemporaries left{file.parent_path() / (name + ".tmp.4242.1"),
                       file.parent_path() / (name + ".tmp.4242.2")};
  // A lone brace is an unfinished document, which a reader cannot parse.
  for (const auto& path : {left.stale, left.fresh}) std::ofstream(path) << "{";
  ageFile(left.stale, 120);
  return left;
}

}  // namespace corvane::testing
