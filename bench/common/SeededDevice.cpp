/*
 * Prepares a device folder and runs the app binary on it as a child process. seedDevice writes a
 * granted location, points DeviceDirectory at the folder, inserts the saved cities, closes the
 * store's files, then runs the app once and waits for a clean exit; startApp forks and execs with
 * the fixed leading arguments.
 */
#include "bench/common/SeededDevice.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "Corvane/foundation/DatabaseUtility.h"
#include "bench/cities/BenchCity.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::bench {

namespace fs = std::filesystem;

pid_t startApp(const fs::path& deviceDir, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{CORVANE_APP_BINARY, "--headless", "--device-dir",
                                 deviceDir.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which stay alive until execv copies them.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // Output goes to /dev/null; the child reaches _exit(127) only when execv fails.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // A failed fork returns -1, which seedDevice checks.
  return child;
}

std::string benchCityName(int i) {
  return benchCity(i).location_city;
}

bool seedDevice(const fs::path& deviceDir, int cities) {
  fs::create_directories(deviceDir / "System");
  std::ofstream(deviceDir / "System" / "location.json")
      << R"({"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917})" << '\n';
  foundation::DeviceDirectory::setRoot(deviceDir);
  {
    app::DatabaseUtility db;
    for (int i = 0; i < cities; ++i) db.insertCity(benchCity(i));
  }
  app::DatabaseUtility::closeOpenFiles();
  // One refresh, on virtual time: the run ends once its work is done.
  const pid_t app = startApp(deviceDir, {"--exit-after", "10"});
  int status = -1;
  // A failed waitpid, a signal or any nonzero exit counts as failure; status stays -1 when waitpid
  // never filled it.
  if (app < 0 || ::waitpid(app, &status, 0) != app || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the app's seeding run failed (status %d)\n", status);
    return false;
  }
  return true;
}

}  // namespace corvane::bench
