#pragma once

namespace corvane::ui {

// Registers the platform's kinds of view and their scene properties with ViewKinds. ViewKinds
// calls it once, on its first use.
void addPlatformViewKinds();

}  // namespace corvane::ui
