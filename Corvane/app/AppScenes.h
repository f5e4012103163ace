#pragma once

#include <string_view>

namespace corvane::app {

// The main storyboard's first scene: the main weather screen.
inline constexpr std::string_view kMainSceneIdentifier = "MainUIViewController";

// Registers the scenes of the app's storyboards. Each screen library has one registration
// function; this calls them all, and the main screen's makes kMainSceneIdentifier the main
// storyboard's first scene. Call once, before applicationMain.
void registerAppScenes();

}  // namespace corvane::app
