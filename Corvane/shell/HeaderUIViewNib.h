#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Image.h"

namespace corvane::app {

// Registers the header's nib unless it is registered already. Its first view holds the clock,
// the carrier label, the airplane and battery icons and the spinner, laid out for a phone
// (390 × 32 points) or a pad (1024 × 48), and connects them to the owning header.
void registerHeaderUIViewNib();

// The header's picture `name` from the bundle; when the bundle lacks the file, an empty
// picture that still carries the name (the header shows nothing there, and tests can read
// which picture was chosen).
std::shared_ptr<const ui::Image> headerImageNamed(std::string_view name);

}  // namespace corvane::app
