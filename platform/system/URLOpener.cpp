/*
 * Routes URLs to handler functions by their lower-cased scheme, kept in a mutex-guarded map on the
 * shared instance. open() and canOpen() parse the scheme with schemeOf and copy the handler under
 * the lock. open() calls it after the lock is released, so a handler may itself call open(), as
 * the web fallback does. Desktop handlers start xdg-open with posix_spawnp. mailto is given a
 * handler only when xdg-mime names a default program for it.
 */
#include "platform/system/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/Device.h"

extern char** environ;

namespace corvane::system {

namespace {

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Hands the URL to xdg-open as one argument. The URL starts with its scheme, so it can never
// be taken for an option; control characters are refused outright.
bool openInBrowser(const std::string& url) {
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); })) {
    return false;
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  // Reap the helper when it ends so that it leaves no zombie behind.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace

URLOpener& URLOpener::shared() {
  static URLOpener opener;
  return opener;
}

std::string URLOpener::schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return lowerCased(scheme);
}

void URLOpener::registerHandler(std::string_view scheme, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[lowerCased(scheme)] = std::move(handler);
}

void URLOpener::removeHandler(std::string_view scheme) {
  std::lock_guard lock(mutex_);
  handlers_.erase(lowerCased(scheme));
}

URLOpener::Handler URLOpener::handlerFor(std::string_view url) const {
  const std::string scheme = schemeOf(url);
  if (scheme.empty()) return {};
  std::lock_guard lock(mutex_);
  auto found = handlers_.find(scheme);
  // A copy is returned, so the caller runs the handler outside the lock.
  return found == handlers_.end() ? Handler{} : found->second;
}

bool URLOpener::canOpen(std::string_view url) const {
  return static_cast<bool>(handlerFor(url));
}

bool URLOpener::open(const std::string& url) const {
  auto handler = handlerFor(url);
  // False also when no handler is registered, since an empty Handler tests false.
  return handler && handler(url);
}

void URLOpener::installDesktopHandlers() {
  installDesktopHandlers(Device::hasDisplay(), desktopProgramFor, openInBrowser);
}

void URLOpener::installDesktopHandlers(bool hasDisplay, const ProgramLookup& lookup,
                                       Handler launch) {
  // Without a display nothing is registered, so canOpen() stays false for http and https unless a
  // handler is registered some other way.
  if (!hasDisplay) return;
  registerHandler("http", launch);
  registerHandler("https", launch);
  // Mail can be sent only where someone set a mail program; without one xdg-open would hand
  // the link to a browser, or to nothing.
  if (lookup && lookup("mailto")) registerHandler("mailto", launch);
}

void URLOpener::registerWebFallback(std::string_view scheme) {
  const std::string prefix = lowerCased(scheme) + ":";
  if (prefix == "https:" || prefix == "http:") return;  // would hand itself its own links
  registerHandler(scheme, [this, prefix](const std::string& url) {
    if (url.size() <= prefix.size()) return false;
    return open("https:" + url.substr(prefix.size()));
  });
}

std::optional<std::string> URLOpener::desktopProgramFor(std::string_view scheme) {
  // The scheme must be non-empty and already be a valid scheme on its own. "a:b" gives
  // schemeOf("a:b:") == "a", which differs from "a:b", so it returns nullopt before anything is
  // spawned.
  if (scheme.empty() || schemeOf(std::string(scheme) + ":") != lowerCased(scheme)) {
    return std::nullopt;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its standard output into the pipe and does not keep the read end.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string program = "xdg-mime";
  std::string query = "query";
  std::string what = "default";
  std::string type = "x-scheme-handler/" + lowerCased(scheme);
  std::vector<char*> argv{program.data(), query.data(), what.data(), type.data(), nullptr};
  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string output;
  // When the spawn fails, output stays empty and the result is nullopt.
  if (spawned == 0) {
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, std::size_t(n));
    ::waitpid(pid, nullptr, 0);
  }
  ::close(pipeFds[0]);
  // Trailing whitespace is trimmed: "thunderbird.desktop\n" gives "thunderbird.desktop", and
  // output made only of whitespace gives nullopt.
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())))
    output.pop_back();
  if (output.empty()) return std::nullopt;
  return output;
}

// The desktop handlers go too; installDesktopHandlers() must run again to restore them.
void URLOpener::resetForTesting() {
  std::lock_guard lock(mutex_);
  handlers_.clear();
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kURLOpenerResetRegistered =
    foundation::SingletonRegistry::add("URLOpener", [] { URLOpener::shared().resetForTesting(); });
}  // namespace

}  // namespace corvane::system
