#pragma once

#include <memory>

#include "CorvaneWidget/TodayViewController.h"

namespace corvane::today {

// The widget's screen as the notification centre makes it: a new controller with the views of
// its scene (scenes/TodayViewController.json of the widget's bundle, in the shared theme)
// connected to its outlets and action. A scene that does not build leaves the screen with a
// plain view and no outlets, which it survives (one console line says why). Main thread.
std::shared_ptr<TodayViewController> makeTodayScene(TodayViewController::Dependencies dependencies);

// The widget's HTTP client: the service settings' CA file, the platform's default timeout.
std::shared_ptr<net::HttpClient> makeTodayHttpClient();

}  // namespace corvane::today
