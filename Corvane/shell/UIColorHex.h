#pragma once

#include <string_view>

#include "platform/ui/Color.h"

namespace corvane::app {

// A colour from hexadecimal text such as "ff8000", "#FF8000" or "0xff8000", with `alpha`.
// White space around the text is ignored. Text that is too short, or that is not six
// characters once a "0X" and then a "#" prefix are removed, gives opaque black (the alpha is
// not applied then). Each two-character channel is read as hexadecimal from its start for as
// long as hex digits follow; a channel that starts with something else reads as 0.
ui::Color colorWithHexString(std::string_view hexString, double alpha = 1.0);

}  // namespace corvane::app
