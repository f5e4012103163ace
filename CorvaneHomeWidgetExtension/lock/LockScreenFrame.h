#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widget {

// What the ten lock-screen widgets share: the numbers their faces read from the record's
// texts, the whole-number texts they write, their fonts and their clear background. Pure
// helpers; views are values, drawn on the main thread.

// The whole text read as a decimal number (sign, digits, point, exponent; also "inf", "nan"
// and hexadecimal, as the platform reads numbers); a text that is empty, starts with a blank
// or has anything after the number reads 0.
double lockScreenNumber(std::string_view text);

// A gauge label of a number: the number cut toward zero (23.9 is 23, -0.5 is 0) through the
// localised key "%lld". A number with no 64-bit integer saturates: NaN is 0, +inf and 1e300
// the largest integer, -inf the smallest.
widgets::View integerLabel(double value);

// The whole degrees of a text written in decimal digits ("23.6" is "23", "-0.6" is "0"); a
// text whose number has no 64-bit integer ("inf", "nan", "1e300") is shown as it is stored.
std::string wholeDegrees(std::string_view text);

// `view` with a clear widget background: from 17.0 a clear container background, before it
// a clear background behind the view. The system's lock-screen material shows through.
widgets::View clearWidgetBackground(const widgets::View& view);

// The face of lock-screen widget `number` (1...10) for `family` showing `data`: its
// rectangular, circular or inline layout (the family compared in that order), else the empty
// view. Each layout ends with the clear widget background.
widgets::View lockScreenFace(int number, widgets::WidgetFamily family,
                             const CorvaneWidgetData& data);

}  // namespace corvane::widget
