#pragma once

#include <string>
#include <string_view>

namespace corvane::home {

// What the system itself writes on its pages (not the apps' widgets), in the device's language:
// the bundle's preferred localization, whatever locale the process was started in.

// The system's own caption `english` ("Today", "Show more", "Choose a Place", "Cancel"...) in
// the device's language; a caption it has no translation of stays as it is.
std::string systemText(std::string_view english);

// The day of `seconds` as the lock screen and the notification centre head it:
// "Monday, December 14", "12月14日星期一".
std::string systemDateText(double seconds);

}  // namespace corvane::home
