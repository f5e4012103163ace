#pragma once

#include <optional>
#include <set>
#include <string>

namespace corvane::service {

// What a test or a developer can ask of the documents without changing code: products left
// out, a different air-quality "source" (for instance "mock"), an air-quality index of 0, an
// observed wind direction text of a given length (how clients take an oversized text), an
// observed phrase of the caller's choosing.
struct DocumentOptions {
  std::set<std::string> omittedProducts;
  std::optional<std::string> airQualitySource;
  bool airQualityIndexZero = false;
  // When above 0: the observation's "wdir_cardinal" is its direction repeated to this many
  // bytes.
  int observedWindDirectionBytes = 0;
  // When set: the observation's "wx_phrase", as given (how clients print a text that holds
  // control characters).
  std::optional<std::string> observedPhrase;

  bool includes(const std::string& product) const { return !omittedProducts.contains(product); }
};

// The top-level products the service knows.
inline const std::set<std::string>& knownProducts() {
  static const std::set<std::string> products{"conditionsshort",  "fcsthourly24short",
                                              "fcstdaily10short", "metadata",
                                              "globalairquality", "data"};
  return products;
}

}  // namespace corvane::service
