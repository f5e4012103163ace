#pragma once

namespace corvane::app {

// An empty placeholder of the app; nothing uses it. (The widget extension's sample data is
// its own type and carries a document; this one carries nothing.)
class WeatherSampleData {};

}  // namespace corvane::app
