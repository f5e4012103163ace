#pragma once

#include <string_view>

namespace corvane::service {

// The legal attribution page the app's chart screen opens on the service's host: a plain
// HTML page naming the data the service's weather and the app's places, maps and fonts are
// made from, with their licences. A constant; any thread.
std::string_view attributionPage();

}  // namespace corvane::service
