#pragma once

#include <string>

namespace corvane::widget {

// The display-ready texts of one weather reading, as the timeline provider formats them once
// and every widget view shows them unchanged. Field names and order are those of the live
// activity's content state. Every field is always present, possibly empty. A plain value.
struct CorvaneWidgetData {
  std::string latitude;          // the latitude asked for, shortest decimal ("31.2", "0.0")
  std::string longitude;         // likewise
  std::string temperatureUint;   // "metric" or "imperial"
  std::string location;          // the chosen place's name, else the app's location title
  std::string temperature;       // rounded ("24")
  std::string humidity;          // "73 %"
  std::string rain;              // "2 % + 0.0": chance of rain, precipitation; "" without hours
  std::string temperatureRange;  // "24~31"
  std::string wind;              // "NNE 21" (no unit)
  std::string aqi;               // "57"; "0" until an air-quality answer brings one
  std::string city;              // the same text as `location`
  std::string icon;              // the bundle weather image ("031-sun", "blank")
  std::string iconSFSymbols;     // the system symbol ("sun.max", "blank")
  std::string feellike;          // rounded, may be "-0"
  std::string tempMax;           // decimal text, not rounded ("31.0")
  std::string tempMin;           // likewise
  std::string weatherPhrase;     // localised, shortened for Chinese
  std::string uv;                // integer text
  std::string rainPop;           // the chance of rain alone; "" without hours

  bool operator==(const CorvaneWidgetData&) const = default;
};

}  // namespace corvane::widget
