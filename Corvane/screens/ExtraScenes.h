#pragma once

namespace corvane::app {

// Registers in the main storyboard the scenes of the sunrise, ambient sounds, About, music,
// settings, theme, explanation and app-icon screens. Each is built from its scene file,
// resources/scenes/<identifier>.json. Call once, before applicationMain.
void registerExtraScenes();

}  // namespace corvane::app
