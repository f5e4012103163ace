#pragma once

// The legibility checks of drawn pictures: they read the log the renderer keeps while it draws
// (every text's frame, ink box and font, every picture's frame and size in its own pixels) and
// the picture of the texts' glyphs alone (each text's in a colour of its own). A harness checks
// them in memory as it draws, or from the files a picture is written with
// ("<picture>.layout.json" and "<picture>.glyphs.png"), so that a check can run over the
// pictures of any program (and a person can look at what failed).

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

// The faults of a picture drawn at `scale` (device pixels a point) while `log` was active and
// recorded its glyphs (DrawingLog::recordGlyphs), one line each, starting with `name`:
// - a text in a pixel family of `fonts` drawn in a face at a size that is not a whole multiple
//   of the face's grid (the face shrunk or stretched to a size it is not designed at);
// - such a text with wide characters (ideographs, kana) drawn in a face on a grid smaller than
//   FontMap::kWideGrid;
// - at every scale, glyph pixels of unequal sizes: measured from the text's glyphs within its
//   ink box, every run of ink and every gap between two inks along a row or a column is a whole
//   number of the face's glyph pixels (its size in screen pixels over its grid);
// - a picture whose own pixels are not each the same whole number of points across and down,
//   as the glyph pixels of a text at its face's design size are: a picture that changes size
//   with the scale, or whose pixels come out in screen pixels of their own beside the text's.
// The check reads what is in memory: nothing is written. A log that recorded no glyphs has its
// texts' faces and sizes checked, not their glyph pixels (at scale 1 every run is whole).
std::vector<std::string> glyphPixelFaults(const std::string& name, const render::DrawingLog& log,
                                          double scale, const render::FontMap& fonts);

// The same faults of `picture`, written with its layout and glyph picture beside it
// (keepPicture, or a snapshot with CORVANE_SNAPSHOT_GLYPHS=1). A picture whose files are missing
// or unreadable is one fault.
std::vector<std::string> glyphPixelFaults(const std::filesystem::path& picture,
                                          const render::FontMap& fonts);

}  // namespace corvane::test
