#pragma once

#include <string>
#include <vector>

#include "platform/json/Value.h"

namespace corvane::test {

// What overprints in one picture, read from the layout document written beside it
// (DrawingLog::layoutJson: {"scale": N, "texts": [...], "images": [...]}, in points). Each fault
// is one line that names both things and where their ink lies.
//
// Two things overprint when the boxes of their ink share more than a device pixel's edge (the
// boxes cover whole glyph runs and pictures, so boxes that touch are still apart on the screen):
//   - any two texts;
//   - a text and a picture, unless the picture is the text's backdrop: its ink holds the whole
//     of the text's ink (a button's face under its title, a panel, the wallpaper). A picture
//     that a text only partly covers, or that sits inside a text, is a fault.
// Pictures are not compared with pictures (a badge on an icon is drawn so on purpose), nor
// are shapes and gauge rings, which the layout does not list.
//
// A document that is not of that form is one fault of its own.
std::vector<std::string> layoutOverlaps(const json::Value& layout);

}  // namespace corvane::test
