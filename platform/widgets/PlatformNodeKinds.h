#pragma once

namespace corvane::widgets {

// Registers the platform's kinds of node with NodeTypes. NodeTypes calls it once, on its first
// use.
void addPlatformNodeKinds();

}  // namespace corvane::widgets
