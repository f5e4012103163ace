#include "platform/system/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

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
  return found == handlers_.end() ? Handler{} : found->second;
}

bool URLOpener::canOpen(std::string_view url) const {
  return static_cast<bool>(handlerFor(url));
}

bool URLOpener::open(const std::string& url) const {
  auto handler = handlerFor(url);
  return handler && handler(url);
}

void URLOpener::installDesktopHandlers() {
  if (!Device::hasDisplay()) return;
  registerHandler("http", openInBrowser);
  registerHandler("https", openInBrowser);
}

void URLOpener::resetForTesting() {
  std::lock_guard lock(mutex_);
  handlers_.clear();
}

}  // namespace corvane::system
