#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

// What the painters drew while a log was active: every text with the frame it was given, the
// box its glyphs' ink covers and the font it was drawn in, every picture with its size in
// source pixels and the box its visible pixels cover, and the markers of gauges. A log that
// records glyphs also keeps a picture of the texts' glyphs alone, each text's in a colour of
// its own, to measure their pixels by. Rectangles are in device pixels of the surface
// drawn on, so that checks (texts that overprint, ink outside a widget, a picture stretched by a
// fraction) see what the picture shows. A snapshot writes the log beside its picture in points.
//
// At most one log is active in a process (the painters draw on the main thread); a Scope
// makes a log the active one for its lifetime.
class DrawingLog {
 public:
  struct Text {
    std::string string;
    ui::Rect frame;
    ui::Rect ink;      // empty for a text with no visible glyphs
    bool cut = false;  // drawn with an ellipsis in place of its end
    // What opaque fills drawn after it have left showing of its ink and frame.
    std::vector<ui::Rect> showing = {};
    std::string family{};              // the family asked for
    double pointSize = 0;              // the size it was drawn at
    std::vector<std::string> faces{};  // the faces its glyphs came from, first use first
    std::uint32_t glyphColor = 0;      // its glyphs' colour in the glyph picture; 0: none
  };
  struct Picture {
    std::string name;
    int pixelWidth = 0;
    int pixelHeight = 0;
    ui::Rect rect;
    ui::Rect ink;  // the box of its pixels that are not transparent, within `rect` and the clip
    std::vector<ui::Rect> showing = {};  // what opaque fills drawn after it have left of its ink
  };
  struct Mark {
    ui::Rect rect;
  };

  class Scope {
   public:
    explicit Scope(DrawingLog& log);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DrawingLog* previous_;
  };

  // The active log, or nullptr.
  static DrawingLog* active();

  // Records into the active log, if any; the text's rectangles are in the user space of `cr`.
  // Its glyph colour is that of the last glyphCanvas.
  static void text(cairo_t* cr, Text text);
  // When the active log records glyphs: a new context on its glyph picture with the user space
  // and clip of `cr`, its source a colour of its own for the text recorded next; else nullptr.
  // The caller draws that text's glyphs with it, then destroys it.
  static cairo_t* glyphCanvas(cairo_t* cr);
  // `rect` is where the whole of `bitmap` goes; what the clip of `cr` hides is left out of
  // the ink.
  static void picture(cairo_t* cr, std::string name, const ui::Bitmap& bitmap, ui::Rect rect);
  static void mark(cairo_t* cr, ui::Rect rect);
  // An opaque fill of `rect` (user space of `cr`, within its clip): texts and pictures logged
  // before lie under it, and those that it and earlier fills hide wholly leave the log (a
  // screen presented over another hides the one below, also when its background is drawn in
  // several bands). The glyph picture loses the glyphs under it.
  static void cover(cairo_t* cr, ui::Rect rect);

  std::vector<Text> texts;
  std::vector<Picture> pictures;
  std::vector<Mark> marks;

  void clear();

  // Keeps a picture of the glyphs from now on (see glyphCanvas).
  void recordGlyphs() { recordsGlyphs_ = true; }
  // That picture (RGB24, each text's glyphs in its glyph colour), or nullptr when no text has
  // been drawn since.
  cairo_surface_t* glyphPicture() const { return glyphs_.get(); }

  // The texts as a JSON list, in points (device pixels divided by `scale`):
  //   [{"text": "...", "frame": [x, y, w, h], "ink": [x, y, w, h],
  //     "font": ["Minecraft", 12], "faces": ["Corvane Song 12"], "glyphs": "#00000c"}]
  // (the font, faces and glyph colour where the log has them).
  json::Value textsJson(double scale) const;
  // The texts of such a list written at scale 1, as they were. Nullopt when an item is not of
  // that form, or past the bounds: more than `maxTexts` items or a text longer than
  // `maxTextBytes`. The list may come from another process, so it is checked whole.
  static std::optional<std::vector<Text>> textsFromJson(const json::Value& list,
                                                        std::size_t maxTexts,
                                                        std::size_t maxTextBytes);
  // The pictures of a picturesJson list (at scale 1), checked as textsFromJson checks texts;
  // a source size the list does not give reads as 0.
  static std::optional<std::vector<Picture>> picturesFromJson(const json::Value& list,
                                                              std::size_t maxPictures,
                                                              std::size_t maxNameBytes);
  // The pictures as a JSON list, in points, with their size in their own pixels:
  //   [{"image": "name", "frame": [...], "ink": [...], "pixels": [16, 16]}].
  json::Value picturesJson(double scale) const;
  // The texts and pictures as a document:
  //   {"scale": 2, "texts": textsJson(scale), "images": picturesJson(scale)}.
  std::string layoutJson(double scale) const;
  // Writes layoutJson beside `picture` as "<picture>.layout.json", and the glyph picture, if
  // glyphs were recorded, as "<picture>.glyphs.png".
  foundation::Status writeBeside(const std::filesystem::path& picture, double scale) const;

  // `rect` of the user space of `cr` as the bounding box of its corners in device space.
  static ui::Rect toDevice(cairo_t* cr, ui::Rect rect);

 private:
  // A context on the active log's glyph picture with the user space and clip of `cr`; nullptr
  // when no log records glyphs.
  static cairo_t* canvasLike(cairo_t* cr);

  bool recordsGlyphs_ = false;
  std::shared_ptr<cairo_surface_t> glyphs_;
  std::uint32_t lastGlyphColor_ = 0;
};

}  // namespace corvane::render
