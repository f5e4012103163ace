#pragma once

#include <memory>

#include "Corvane/main/MainUIViewController.h"
#include "platform/net/HttpClient.h"

namespace corvane::app {

// The main storyboard's scene of the main screen. Its layout is the scene file
// resources/scenes/MainUIViewController.json (views, frames, fonts, colours, texts, images);
// building it connects every outlet of MainOutlets.inc and wires the keys and tiles to the
// screen's actions.

// A new main screen with its scene built for this device. The views are owned by the screen's
// root view.
std::shared_ptr<MainUIViewController> makeMainScene(
    MainUIViewController::Dependencies dependencies);

// The HTTP client the screen talks to the service with: trusts the CA file of the service
// settings.
std::shared_ptr<net::HttpClient> makeServiceHttpClient();

// Registers the scene in the main storyboard as its first scene, and installs the offline
// geocoder the screen's titles are looked up with.
void registerMainScene();

}  // namespace corvane::app
