#include "tests/support/Legibility.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"

namespace corvane::test {
namespace {

std::string describe(const render::DrawingLog::Text& text) {
  std::ostringstream out;
  out << "\"" << text.string << "\" (" << text.family << " " << text.pointSize << " pt)";
  return out.str();
}

// The lengths of the runs of glyph pixels, and of the gaps between two of them, along a line of
// the glyph picture.
void addRuns(const std::vector<bool>& line, std::set<int>& runs) {
  const auto first = std::find(line.begin(), line.end(), true);
  if (first == line.end()) return;
  const auto last = std::find(line.rbegin(), line.rend(), true).base();
  int length = 0;
  bool inked = true;
  for (auto it = first; it != last; ++it) {
    if (*it == inked) {
      ++length;
      continue;
    }
    runs.insert(length);
    inked = *it;
    length = 1;
  }
  runs.insert(length);
}

struct GlyphPicture {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr,
                                                                             cairo_surface_destroy};
  int width = 0;
  int height = 0;

  // The colour at (x, y) as 0xRRGGBB: the glyph colour of the text seen there, or 0.
  std::uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::uint32_t pixel = 0;
    std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&pixel));
    return pixel & 0xFFFFFF;
  }
};

}  // namespace

std::filesystem::path legibilityPicturesDir(const std::string& suite) {
  return std::filesystem::path(CORVANE_LEGIBILITY_OUTPUT_DIR) / suite;
}

std::string keepPicture(const std::filesystem::path& picture, const render::Surface& surface,
                        const render::DrawingLog& log, double scale) {
  std::error_code ec;
  std::filesystem::create_directories(picture.parent_path(), ec);
  if (auto written = surface.writePng(picture); !written) return written.error().message;
  if (auto written = log.writeBeside(picture, scale); !written) return written.error().message;
  return {};
}

namespace {

// `rect` in points as device pixels at `scale`.
ui::Rect inDevicePixels(ui::Rect rect, double scale) {
  return ui::Rect::make(rect.x() * scale, rect.y() * scale, rect.width() * scale,
                        rect.height() * scale);
}

// The faults of the pictures, each drawn at `rect` (device pixels) from its own pixels.
void addPictureFaults(const std::string& name,
                      const std::vector<render::DrawingLog::Picture>& pictures, double scale,
                      std::vector<std::string>& faults) {
  for (const render::DrawingLog::Picture& picture : pictures) {
    if (picture.pixelWidth <= 0 || picture.pixelHeight <= 0 || picture.rect.isEmpty()) continue;
    // A layout gives a frame to a hundredth of a point.
    const double tolerance = 0.01 * scale;
    const double across = picture.rect.width() / picture.pixelWidth;
    const double down = picture.rect.height() / picture.pixelHeight;
    const double points = std::round(across / scale);
    if (std::abs(across - down) > tolerance || points < 1 ||
        std::abs(across - points * scale) > tolerance) {
      std::ostringstream out;
      out << name << ": picture \"" << picture.name << "\" has pixels of " << across << " × "
          << down << " screen pixels, where a text pixel is a whole number of points (" << scale
          << " screen pixels each)";
      faults.push_back(out.str());
    }
  }
}

// The faults of `texts` (rectangles in device pixels) whose glyphs `glyphs` shows; without
// glyphs, only the faults of their faces and sizes.
void addTextFaults(const std::string& name, const std::vector<render::DrawingLog::Text>& texts,
                   const GlyphPicture* glyphPicture, double scale, const render::FontMap& fonts,
                   std::vector<std::string>& faults) {
  for (const render::DrawingLog::Text& text : texts) {
    const render::FontMap::Entry* entry = fonts.find(text.family);
    if (!entry || !entry->pixel || text.faces.empty() || text.ink.isEmpty()) continue;
    const std::string what = name + ": " + describe(text);

    // Each face at a whole multiple of its grid.
    const double pixels = text.pointSize * scale;
    const bool wide = render::FontMap::hasWideCharacters(text.string);
    double glyphPixel = 0;
    bool onGrid = true;
    for (const std::string& face : text.faces) {
      if (wide && fonts.gridOf(face) < render::FontMap::kWideGrid) {
        // An ideograph in so few pixels to the em fills its box or loses its strokes.
        std::ostringstream out;
        out << what << " draws wide characters in " << face << ", on a " << fonts.gridOf(face)
            << "-pixel grid";
        faults.push_back(out.str());
      }
      const double multiple = pixels / fonts.gridOf(face);
      if (multiple < 1 - 1e-6 || std::abs(multiple - std::round(multiple)) > 1e-6) {
        std::ostringstream out;
        out << what << " draws " << face << " at " << pixels << " px, off its "
            << fonts.gridOf(face) << "-pixel grid";
        faults.push_back(out.str());
        onGrid = false;
      } else if (glyphPixel == 0) {
        glyphPixel = std::round(multiple);
      }
    }
    if (!onGrid || !glyphPicture || text.glyphColor == 0) continue;

    // Its glyphs' runs along rows and columns, in the box of its ink.
    const GlyphPicture& glyphs = *glyphPicture;
    const std::uint32_t color = text.glyphColor;
    const int x0 = static_cast<int>(std::floor(text.ink.minX() + 0.01));
    const int y0 = static_cast<int>(std::floor(text.ink.minY() + 0.01));
    const int x1 = static_cast<int>(std::ceil(text.ink.maxX() - 0.01));
    const int y1 = static_cast<int>(std::ceil(text.ink.maxY() - 0.01));
    // A text hidden under something opaque shows no glyphs; one that another text overprints
    // is the overlap check's to report, and its runs are cut where the other's ink lies.
    bool seen = false, overprinted = false;
    for (int y = y0; y < y1 && !overprinted; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t at = glyphs.at(x, y);
        seen = seen || at == color;
        overprinted = overprinted || (at != 0 && at != color);
      }
    }
    if (!seen || overprinted) continue;
    std::set<int> runs;
    std::vector<bool> line;
    for (int y = y0; y < y1; ++y) {
      line.clear();
      for (int x = x0; x < x1; ++x) line.push_back(glyphs.at(x, y) == color);
      addRuns(line, runs);
    }
    for (int x = x0; x < x1; ++x) {
      line.clear();
      for (int y = y0; y < y1; ++y) line.push_back(glyphs.at(x, y) == color);
      addRuns(line, runs);
    }
    std::vector<int> uneven;
    for (int run : runs) {
      if (run % static_cast<int>(glyphPixel) != 0) uneven.push_back(run);
    }
    if (!uneven.empty()) {
      std::ostringstream out;
      out << what << " has runs of";
      for (int run : uneven) out << " " << run;
      out << " screen pixels, where its glyph pixels are " << glyphPixel;
      faults.push_back(out.str());
    }
  }
}

}  // namespace

std::vector<std::string> glyphPixelFaults(const std::string& name, const render::DrawingLog& log,
                                          double scale, const render::FontMap& fonts) {
  std::vector<std::string> faults;
  addPictureFaults(name, log.pictures, scale, faults);
  GlyphPicture glyphs;
  if (cairo_surface_t* surface = log.glyphPicture()) {
    cairo_surface_flush(surface);
    glyphs.surface.reset(cairo_surface_reference(surface));
    glyphs.width = cairo_image_surface_get_width(surface);
    glyphs.height = cairo_image_surface_get_height(surface);
  }
  addTextFaults(name, log.texts, glyphs.surface ? &glyphs : nullptr, scale, fonts, faults);
  return faults;
}

std::vector<std::string> glyphPixelFaults(const std::filesystem::path& picture,
                                          const render::FontMap& fonts) {
  const std::string name = picture.filename().string();
  std::filesystem::path layoutFile = picture;
  layoutFile += ".layout.json";
  std::filesystem::path glyphFile = picture;
  glyphFile += ".glyphs.png";
  const auto layoutText = foundation::DeviceDirectory::readFile(layoutFile);
  if (!layoutText) return {name + ": no layout beside it"};
  const json::Value layout = json::parse(*layoutText);
  const double scale = layout["scale"].asDouble();
  auto texts = render::DrawingLog::textsFromJson(layout["texts"], 100000, 100000);
  auto pictures = render::DrawingLog::picturesFromJson(layout["images"], 100000, 100000);
  if (!texts || !pictures || scale <= 0) return {name + ": its layout does not read"};
  // The layout is in points; the glyph picture in device pixels.
  for (render::DrawingLog::Text& text : *texts) {
    text.frame = inDevicePixels(text.frame, scale);
    text.ink = inDevicePixels(text.ink, scale);
  }
  for (render::DrawingLog::Picture& p : *pictures) p.rect = inDevicePixels(p.rect, scale);

  std::vector<std::string> faults;
  addPictureFaults(name, *pictures, scale, faults);
  GlyphPicture glyphs;
  glyphs.surface.reset(cairo_image_surface_create_from_png(glyphFile.c_str()));
  if (cairo_surface_status(glyphs.surface.get()) != CAIRO_STATUS_SUCCESS) {
    // A picture without a single text has no glyph picture.
    if (!texts->empty()) faults.push_back(name + ": no glyph picture beside it");
    return faults;
  }
  glyphs.width = cairo_image_surface_get_width(glyphs.surface.get());
  glyphs.height = cairo_image_surface_get_height(glyphs.surface.get());
  addTextFaults(name, *texts, &glyphs, scale, fonts, faults);
  return faults;
}

}  // namespace corvane::test
