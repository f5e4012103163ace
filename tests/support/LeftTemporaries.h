#pragma once

#include <filesystem>

namespace corvane::testing {

// What writers of `file` killed between writing and renaming leave beside it: one temporary
// written two minutes ago (stale) and one written now (its writer may still be at work). Both
// are named as the device directory names its temporaries; the folder is made if need be.
struct LeftTemporaries {
  std::filesystem::path stale;
  std::filesystem::path fresh;
};
LeftTemporaries leaveTemporariesBeside(const std::filesystem::path& file);

}  // namespace corvane::testing
