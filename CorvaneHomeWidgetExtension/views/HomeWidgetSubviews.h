#pragma once

#include <string>
#include <string_view>

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/View.h"

namespace corvane::widget {

// The pieces the home widgets and the live activity are built from, each drawing part of one
// record, its texts exactly as stored. Each converts to a view that the inspector finds by the
// type's name. Fonts are pixel fonts at fixed sizes: PixelPlay for big temperatures,
// Minecraft for small texts, and for a location the script font (Zpix for text with Chinese,
// Minecraft otherwise). Views are values; build them anywhere, draw on the main thread.

// Weather icon and temperature, with the unit sign high beside the digits.
struct HomeWidgetTemperatureView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// Icon and temperature over the location and the day's range.
struct HomeWidgetSimpleTemperatureView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// Location on the left, the day's range on the right.
struct HomeWidgetLocationView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The watch face: icon and location; big temperature; feels-like and range.
struct HomeWidgetWatchLocationView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

struct HomeWidgetWatchTemperatureView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

struct HomeWidgetWatchFeellikeView {
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The medium family's column of humidity, rain and wind after a gap of at least 40 points;
// nothing at all (no space either) in any other family.
struct HomeWidgetMediumView {
  CorvaneWidgetData data;
  widgets::View body(widgets::WidgetFamily family) const;
  operator widgets::View()
      const;  // NOLINT(google-explicit-constructor): family from the environment
};

// The bundle picture `name`, resizable, in a square frame of the side it is drawn at when
// asked to be `side` points (widgets::pictureSide): its pixels are whole points, and what is
// laid out around it is laid out around what is drawn.
widgets::View picture(const std::string& name, double side);
// "PixelPlay", the pixel font of large numbers, at `size`.
widgets::Font numberFont(double size);
// "Zpix" for a text with a Chinese character, "Minecraft" for any other.
widgets::Font scriptFont(std::string_view text, double size);

// The unit sign: "031-fahrenheit" for exactly "imperial", "031-celsius" for anything else.
std::string_view unitImageName(std::string_view temperatureUint);
// The sign as a picture() asked to be `side` points.
widgets::View unitImage(const CorvaneWidgetData& data, double side);

// The decorative picture of a feels-like temperature `t` in `unit`: "duck" when warm, "tree"
// when hot, "xmas1" at or below freezing, "xmas10" between and for any other unit (and for
// NaN, which no bound admits). The widget reads `t` from the rounded text it shows, so at a
// bound it can differ from the app's picture of the unrounded reading (the app shows duck
// for 25.4 and 34.6, the widget xmas10 for "25" and tree for "35"); both are meant.
std::string_view seasonalImageName(std::string_view unit, double t);
// The picture loaded from the bundle by that name; a missing picture draws nothing.
widgets::View seasonalImage(std::string_view unit, double t);

}  // namespace corvane::widget
