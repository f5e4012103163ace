#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvane::testing {

// `text` with its first `from` made `to`, for a document that differs from a good one in one
// place. A `from` the text does not hold fails the test and leaves the text as it is.
inline std::string replacedOnce(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no \"" << from << "\" to replace";
    return text;
  }
  return text.replace(at, from.size(), to);
}

}  // namespace corvane::testing
