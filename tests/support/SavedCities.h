#pragma once

#include <functional>
#include <string>

namespace corvane::foundation {
class UserDefaults;
}

namespace corvane::testing {

// Stores in `defaults` a list of `count` saved cities as the app does: the text of a JSON
// array under "Key_LocationData", one piece a row (UserDefaults::setPieces), each row about
// 1 KB, so that 10,001 of them make 10 MB. The city of row i is `name(i)`, at 34.68, 135.8.
void storeSavedCities(foundation::UserDefaults& defaults, int count,
                      const std::function<std::string(int)>& name);

}  // namespace corvane::testing
