#pragma once

#include <string>
#include <vector>

#include "tests/support/TextEdit.h"

namespace corvane::testing {

// A clear text that holds no weather document, and the reason the reader gives for it.
struct NonDocument {
  const char* what;
  std::string clear;
  const char* reason;
};

// The answers every deliverable must take as a failed refresh: no object, a member read that
// is of the wrong type or null, a text past its bound, an answer past its size. Each is made
// from `document`, the compact text of a good weather document whose observation comes first.
inline std::vector<NonDocument> nonDocuments(const std::string& document) {
  // A member's value is put before it under the same name, so the old one moves to "was".
  auto changed = [&document](const std::string& member, const std::string& value) {
    return replacedOnce(document,
                        "\"" + member + "\":", "\"" + member + "\":" + value + ",\"was\":");
  };
  return {
      {"an empty object", "{}", "not a weather document: conditionsshort is missing"},
      {"an array", "[]", "the answer is not a weather document"},
      {"null", "null", "the answer is not a weather document"},
      {"a number", "42", "the answer is not a weather document"},
      {"not JSON", "{\"conditionsshort\":", "the answer is not a weather document"},
      {"humidity as text", changed("rh", "\"64\""),
       "not a weather document: conditionsshort.observation.rh is not a number"},
      {"a null temperature", changed("temp", "null"),
       "not a weather document: conditionsshort.observation.metric.temp is missing"},
      {"hours as an object", changed("forecasts", "{}"),
       "not a weather document: fcsthourly24short.forecasts is not an array"},
      {"a 2 KB text", changed("wdir_cardinal", "\"" + std::string(2048, 'N') + "\""),
       "the answer is past a bound: a text longer than 1024 bytes"},
      {"a 2 MB text", changed("wx_phrase", "\"" + std::string(2 << 20, 'F') + "\""),
       "the answer is larger than 262144 bytes"},
  };
}

}  // namespace corvane::testing
