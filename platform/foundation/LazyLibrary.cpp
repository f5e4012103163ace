/*
 * Loads the library at most once, on the first load(), isLoaded() or symbol() call from any
 * thread, and keeps the loader's reason when loading fails. symbol() stops the program, naming the
 * library, when the library or the name is missing.
 */
#include "platform/foundation/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace corvane::foundation {

LazyLibrary::LazyLibrary(std::string soname) : soname_(std::move(soname)) {}

const std::string& LazyLibrary::load() {
  std::call_once(once_, [this] {
    handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      // dlerror() can return null, so a fallback message keeps error_ non-empty on every failure;
      // isLoaded() relies on that.
      error_ = why ? why : soname_ + " cannot be loaded";
    }
  });
  return error_;
}

bool LazyLibrary::isLoaded() {
  return load().empty();
}

void* LazyLibrary::symbol(const char* name) {
  if (!isLoaded()) {
    std::fprintf(stderr, "%s is used but could not be loaded: %s\n", soname_.c_str(),
                 error_.c_str());
    std::abort();
  }
  void* found = ::dlsym(handle_, name);
  if (!found) {
    std::fprintf(stderr, "%s has no %s\n", soname_.c_str(), name);
    std::abort();
  }
  return found;
}

}  // namespace corvane::foundation
