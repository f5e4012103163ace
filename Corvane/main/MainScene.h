#pragma once

#include <memory>

#include "Corvane/main/MainUIViewController.h"
#include "platform/net/HttpClient.h"

namespace corvane::app {

// The main storyboard's scene of the main screen: the view tree of a phone-sized screen with
// every outlet of MainOutlets.inc connected, the storyboard texts of the scale ticks, the
// pager tags and page counts, and the buttons and taps wired to the screen's actions.

// A new main screen with its scene built. The views are owned by the screen's root view.
std::shared_ptr<MainUIViewController> makeMainScene(
    MainUIViewController::Dependencies dependencies);

// The HTTP client the screen talks to the service with: trusts the CA file of the service
// settings and, when the main loop runs on a virtual clock, finishes each transfer before
// going on (see WaitingHttpTransport).
std::shared_ptr<net::HttpClient> makeServiceHttpClient();

// Registers the scene in the main storyboard as its first scene, and installs the offline
// geocoder the screen's titles are looked up with.
void registerMainScene();

}  // namespace corvane::app
