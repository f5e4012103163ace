/*
 * Builds the saved-city list as JSON array text with one rendered row per piece, stores the pieces
 * under "Key_LocationData" and flushes the defaults.
 */
#include "tests/support/SavedCities.h"

#include <string_view>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/json/Value.h"

namespace corvane::testing {

void storeSavedCities(foundation::UserDefaults& defaults, int count,
                      const std::function<std::string(int)>& name) {
  // 900 padding characters bring each rendered row to about 1 KB.
  const std::string detail(900, 'd');
  std::vector<std::string> rows{"["};
  for (int i = 0; i < count; ++i) {
    const json::Value row = json::Value::object({{"weatherId", i + 1},
                                                 {"latitude", 34.68},
                                                 {"longitude", 135.8},
                                                 {"location_city", name(i)},
                                                 {"location_detail", detail}});
    // Only the first row goes without a comma, so the pieces join into one array; a count of 0
    // stores just "[" and "\n]".
    rows.push_back((i == 0 ? "\n" : ",\n") + row.renderPretty().value());
  }
  rows.emplace_back("\n]");
  defaults.setPieces("Key_LocationData", std::vector<std::string_view>(rows.begin(), rows.end()));
  defaults.synchronize();
}

}  // namespace corvane::testing
