#pragma once

#include <mutex>
#include <string>

namespace corvane::foundation {

// A shared library loaded the first time it is used, not when the program starts: the window
// and sound libraries bring some sixty others with them, which a run without a window or a
// sound would load for nothing. The library stays loaded for the process's life. Any thread.
class LazyLibrary {
 public:
  // `soname`: the library's file name as the dynamic loader looks it up.
  explicit LazyLibrary(std::string soname);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Loads the library if it is not yet. Empty when it is loaded; otherwise the loader's reason.
  const std::string& load();
  bool isLoaded();

  // The address of `name` in the library or the libraries it loaded. Callers load() and check
  // before their first call: a library or a symbol that is not there stops the program with
  // its name.
  void* symbol(const char* name);
  template <class Function>
  Function* function(const char* name) {
    return reinterpret_cast<Function*>(symbol(name));
  }

 private:
  std::string soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace corvane::foundation

// The function `name`, as the library's header declares it, from the LazyLibrary `library`
// (an expression); looked up once per call site.
#define CORVANE_LAZY_FUNCTION(library, name)                              \
  ([]() {                                                                 \
    static auto* const found = (library).function<decltype(name)>(#name); \
    return found;                                                         \
  }())
