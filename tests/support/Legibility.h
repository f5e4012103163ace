#pragma once

// The legibility checks of drawn pictures: each picture is written with the layout the renderer
// keeps beside it ("<picture>.layout.json": every text's frame, ink box and font) and the
// picture of its texts' glyphs alone ("<picture>.glyphs.png", each text's in a colour of its
// own), and the checks read those files, so that a check can run over the pictures of any
// harness (and a person can look at what failed).

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/Surface.h"

namespace corvane::test {

// Where the legibility pictures go: build/test-output/legibility/<suite>/.
std::filesystem::path legibilityPicturesDir(const std::string& suite);

// Writes `surface` as `picture` (".png") with the layout and glyph picture of `log` beside it;
// `log` must have recorded glyphs (DrawingLog::recordGlyphs). An empty string, or what failed.
std::string keepPicture(const std::filesystem::path& picture, const render::Surface& surface,
                        const render::DrawingLog& log, double scale);

// The faults of the texts of `picture` in a pixel family of `fonts`, one line each:
// - a text drawn in a face at a size that is not a whole multiple of the face's grid (the face
//   shrunk or stretched to a size it is not designed at);
// - a text with wide characters (ideographs, kana) drawn in a face on a grid smaller than
//   FontMap::kWideGrid;
// - at every scale, glyph pixels of unequal sizes: measured from the text's glyphs within its
//   ink box, every run of ink and every gap between two inks along a row or a column is a whole
//   number of the face's glyph pixels (its size in screen pixels over its grid).
// A picture whose files are missing or unreadable is one fault.
std::vector<std::string> glyphPixelFaults(const std::filesystem::path& picture,
                                          const render::FontMap& fonts);

}  // namespace corvane::test
