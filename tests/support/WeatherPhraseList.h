#pragma once

#include <array>
#include <string_view>

namespace corvane::testing {

// The condition phrases the service sends ("Partly Cloudy", "Tstorms"...), each a key of every
// localisation table that shows conditions.
inline constexpr std::array<std::string_view, 51> kWeatherPhrases = {"Chance Flurries",
                                                                     "Chance Rain",
                                                                     "Chance Sleat",
                                                                     "Chance Snow",
                                                                     "Chance Thunderstorms",
                                                                     "Clear",
                                                                     "Mostly Clear",
                                                                     "Cloudy",
                                                                     "Flurries",
                                                                     "Hazy",
                                                                     "Mostly Cloudy",
                                                                     "Mostly Sunny",
                                                                     "Partly Cloudy",
                                                                     "Partly Cloudy/Wind",
                                                                     "Partly Sunny",
                                                                     "Rain",
                                                                     "Sleat",
                                                                     "Snow",
                                                                     "Sunny",
                                                                     "Thunderstorms",
                                                                     "Showers",
                                                                     "AM Showers",
                                                                     "PM Showers",
                                                                     "AM Rain",
                                                                     "PM Rain",
                                                                     "Showers Late",
                                                                     "PM Showers/Wind",
                                                                     "Showers Early",
                                                                     "Scattered Thunderstorms",
                                                                     "Isolated Thunderstorms",
                                                                     "AM Thunderstorms",
                                                                     "PM Thunderstorms",
                                                                     "Thunderstorms Late",
                                                                     "Rain/Thunder",
                                                                     "Fair",
                                                                     "Sunny/Wind",
                                                                     "Clear/Wind",
                                                                     "AM Clouds/PM Sun",
                                                                     "Light Rain Shower",
                                                                     "Heavy Thunderstorms",
                                                                     "Light Rain Shower/Wind",
                                                                     "Rain Shower/Wind",
                                                                     "Mostly Cloudy/Wind",
                                                                     "Light Rain with Thunder",
                                                                     "Squalls",
                                                                     "Rain Shower",
                                                                     "Heavy Rain/Wind",
                                                                     "Rain/Wind",
                                                                     "Light Drizzle",
                                                                     "Fair/Wind",
                                                                     "Thunder"};

}  // namespace corvane::testing
