#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace corvane::foundation {

// The one directory that outlives a process: $CORVANE_DEVICE_DIR, else
// $XDG_DATA_HOME/corvane, else ~/.local/share/corvane. Tests point it at a temporary folder.
//
//   config/service.json                     service settings (secrets live here, never in code)
//   AppGroup/<group id>/                    app-group defaults and the saved-cities database
//   Containers/<bundle id>/                 each deliverable's own standard defaults
//   System/                                 live activities, widget reloads, permissions, ...
class DeviceDirectory {
 public:
  static std::filesystem::path root();
  // Overrides the root for this process (tests, --device-dir). An empty path restores the
  // environment's choice.
  static void setRoot(const std::filesystem::path& path);

  static std::filesystem::path configDir() { return root() / "config"; }
  static std::filesystem::path systemDir() { return root() / "System"; }
  static std::filesystem::path appGroupDir(std::string_view groupId) {
    return root() / "AppGroup" / std::string(groupId);
  }
  static std::filesystem::path containerDir(std::string_view bundleId) {
    return root() / "Containers" / std::string(bundleId);
  }

  // Creates `dir` and its missing parents with mode 0700. The error names the folder and the
  // reason, and carries the errno as its code.
  static Status ensureDirectory(const std::filesystem::path& dir);
  // Whether the root exists (made when missing) and a file can be made in it: what a program
  // checks at start, so that a bad folder is one line rather than a failure at each write.
  static Status checkWritable();
  // How far a write must have gone when it returns: on the disk (fsync before the rename), or
  // only visible to other processes (a hint that a power cut may take back, never half-written).
  enum class Durability { onDisk, visible };
  // Writes `bytes` to `file` atomically (temporary file in the same folder, rename), mode 0600,
  // creating the folder with mode 0700 when missing.
  static Status writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                    Durability durability = Durability::onDisk);
  // Removes what writers of `file` killed between writing and renaming left beside it: files
  // named "<file name>.<anything>.tmp.<pid>.<n>" or "<file name>.tmp.<pid>.<n>" (the temporary
  // files of writeFileAtomically and of the defaults) last changed more than `olderThanSeconds`
  // ago, so that a writer at work now keeps its own. Returns how many went.
  static int removeStaleTemporaries(const std::filesystem::path& file,
                                    double olderThanSeconds = 60.0);
  // Renames a file that cannot be used to "<name>.corrupt-<whole seconds of `now`>" (with
  // "-1", "-2"... when that name is taken), so that it stays for whoever wants to look at it
  // while the next reader starts clean. Of the files so kept for one name, the newest
  // kKeptAside stay and older ones are removed (with a "-wal" beside one), so that a file
  // refused at every start does not fill the folder. Returns the new path.
  static constexpr int kKeptAside = 3;
  static Result<std::filesystem::path> moveAside(const std::filesystem::path& file, double now);
  // What readFile() reads at most unless told otherwise: four times the largest resource the
  // bundle carries.
  static constexpr std::size_t kDefaultMaxReadBytes = std::size_t{16} << 20;
  // Reads a whole file within `maxBytes`, never waiting (BoundedFile): NotFound when it does
  // not exist, Io with the errno as the error's code when it is there but cannot be read,
  // Refused when it is no regular file or is larger than `maxBytes`.
  static Result<std::string> readFile(const std::filesystem::path& file,
                                      std::size_t maxBytes = kDefaultMaxReadBytes);
};

}  // namespace corvane::foundation
