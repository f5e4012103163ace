#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/AppGroupKeys.h"
#include "platform/json/Value.h"

namespace corvane::foundation {
class UserDefaults;
}

namespace corvane::shared {

// Reads what the application publishes in the app-group defaults, the one store the
// deliverables share. The suite is the one named by the service settings' app group. Every
// read opens the suite anew, so a value the application synchronised since is seen. Main
// thread (like the defaults' other users), but safe from any thread.
class AppGroupReader {
 public:
  // The app-group suite, or nullptr when it cannot be opened.
  static std::shared_ptr<foundation::UserDefaults> suite();

  // The text stored under `key`; nullopt when the suite is unavailable, the key is absent or
  // the value is not text.
  static std::optional<std::string> string(AppGroupTextKey key);

  // The text stored under `key` parsed as JSON. The JSON null value when the suite is
  // unavailable, the key is absent, the value is not text, or the text is not JSON; also when
  // the text is past the bounds of what the app stores (larger than 8 MB or nested deeper
  // than 64 levels), with a console line naming the key.
  static json::Value loadJSON(AppGroupJsonKey key);

  // The elements of the JSON array stored as text under `key`, handed to `visit` in order,
  // each parsed on its own: a list of any length costs its text and one element, where
  // loadJSON would build all of it (and refuses it past 8 MB). False when the suite is
  // unavailable, the key is absent, the value is not text, or the text is not a JSON array
  // whose every element parses and nests at most 63 levels; `visit` may have seen some of the
  // elements by then, so a caller keeps what it gathered only on true.
  static bool forEachElement(AppGroupJsonKey key,
                             const std::function<void(const json::Value&)>& visit);
};

}  // namespace corvane::shared
