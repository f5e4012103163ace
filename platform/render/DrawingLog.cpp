/*
 * Records, while a Scope makes a log active, the texts, pictures and marks drawn through cairo, in
 * device pixels, and trims or drops texts and pictures as later fills cover them. Drawing code
 * calls the static text, picture, mark and cover functions, which do nothing when no log is
 * active. With glyph recording on, each text's glyphs can also be painted in a colour of their own
 * onto an RGB24 surface the size of the target. textsJson, picturesJson and layoutJson turn the
 * records back into points, and textsFromJson and picturesFromJson read such lists back within
 * limits. writeBeside puts the glyph PNG and the layout file next to a picture, and clear() resets
 * the log between frames.
 */
#include "platform/render/DrawingLog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"

namespace corvane::render {
namespace {

// The log that the static recording calls write to, or nullptr when none is recording. Scope sets
// it and restores it. It is a plain global, so every thread sees the same active log.
DrawingLog* activeLog = nullptr;

// Faces a text may name: a face and the fallbacks of a few scripts.
constexpr std::size_t kMaxFaces = 8;
// The widest and tallest picture a layout may name, in its own pixels.
constexpr std::int64_t kMaxPicturePixels = 1 << 16;

// Divides device pixels by scale and rounds to hundredths. For example, x = 100 at scale 3 gives
// 33.333…, then ×100 rounds to 3333, which gives 33.33.
json::Value rectInPoints(ui::Rect rect, double scale) {
  // Hundredths of a point are finer than any pixel and keep the file readable.
  auto v = [scale](double d) { return std::round(d / scale * 100) / 100; };
  return json::Value::array({v(rect.x()), v(rect.y()), v(rect.width()), v(rect.height())});
}

// Takes only an array of exactly four finite numbers whose width and height are not negative. NaN,
// a negative size or a wrong length gives nullopt, and itemsFromJson then rejects the whole list.
std::optional<ui::Rect> rectFrom(const json::Value& list) {
  if (!list.isArray() || list.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const json::Value number = list[i];
    if (!number.isNumber() || !std::isfinite(number.asDouble())) return std::nullopt;
    v[i] = number.asDouble();
  }
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return ui::Rect::make(v[0], v[1], v[2], v[3]);
}

// What `a` and `b` share; empty when they do not meet.
ui::Rect common(ui::Rect a, ui::Rect b) {
  // Takes the larger of the minimums and the smaller of the maximums. Rects that only touch (x1 ==
  // x0) count as not meeting.
  const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return ui::Rect::make(x0, y0, x1 - x0, y1 - y0);
}

// The box of the pixels of `bitmap` that are not transparent, in its pixels; nullopt when
// every pixel is. A bitmap without alpha is opaque throughout.
std::optional<ui::Rect> opaqueBox(const ui::Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return std::nullopt;
  if (bitmap.bytesPerPixel != 4) return ui::Rect::make(0, 0, bitmap.width, bitmap.height);
  // Starts from an inverted box (left at width, right at -1), so the first opaque pixel sets all
  // four edges. For example, alpha only at (1,2) and (3,2) gives the box (1,2,3,1).
  int left = bitmap.width, top = bitmap.height, right = -1, bottom = -1;
  for (int y = 0; y < bitmap.height; ++y) {
    // Rows advance by bytesPerRow, which may be larger than width × 4. Alpha is the fourth byte of
    // each pixel.
    const std::uint8_t* row = bitmap.data.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow;
    for (int x = 0; x < bitmap.width; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // right is still -1 only when no pixel had any alpha.
  if (right < 0) return std::nullopt;
  return ui::Rect::make(left, top, right - left + 1, bottom - top + 1);
}

// What is left of each of `shown` once `cover` is taken away from it.
std::vector<ui::Rect> uncovered(const std::vector<ui::Rect>& shown, ui::Rect cover) {
  // A rect the cover misses is kept whole. A rect it touches is replaced by pieces that do not
  // overlap.
  std::vector<ui::Rect> left;
  for (const ui::Rect& r : shown) {
    const ui::Rect c = common(r, cover);
    if (c.isEmpty()) {
      left.push_back(r);
      continue;
    }
    // Up to four pieces: the bands above and below the cover, then what lies beside it.
    const auto keep = [&](double x0, double y0, double x1, double y1) {
      if (x1 > x0 && y1 > y0) left.push_back(ui::Rect::make(x0, y0, x1 - x0, y1 - y0));
    };
    // For example, r = (0,0,10,10) and cover (4,4,2,2) leave (0,0,10,4), (0,6,10,4), (0,4,4,2) and
    // (6,4,4,2), which is 96 of the 100 square units. Pieces of zero size are skipped.
    keep(r.minX(), r.minY(), r.maxX(), c.minY());
    keep(r.minX(), c.maxY(), r.maxX(), r.maxY());
    keep(r.minX(), c.minY(), c.minX(), c.maxY());
    keep(c.maxX(), c.minY(), r.maxX(), c.maxY());
  }
  return left;
}

// Drops empty rects, so a text without ink shows only through its frame.
std::vector<ui::Rect> nonEmpty(std::initializer_list<ui::Rect> rects) {
  std::vector<ui::Rect> list;
  for (const ui::Rect& r : rects) {
    if (!r.isEmpty()) list.push_back(r);
  }
  return list;
}

// A list of {KEY: "...", "frame": [...], "ink": [...]} read whole: nullopt when it is not of
// that form, holds more than `maxItems` items or a string longer than `maxBytes`.
template <typename Item, typename Make>
std::optional<std::vector<Item>> itemsFromJson(const json::Value& list, std::string_view key,
                                               std::size_t maxItems, std::size_t maxBytes,
                                               Make make) {
  // The size check comes before reserve, so the allocation is bounded by maxItems. The first bad
  // item rejects the whole list.
  if (!list.isArray() || list.size() > maxItems) return std::nullopt;
  std::vector<Item> read;
  read.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json::Value item = list[i];
    const json::Value string = item[key];
    if (!string.isString()) return std::nullopt;
    std::string text = string.asText();
    if (text.size() > maxBytes) return std::nullopt;
    auto frame = rectFrom(item["frame"]);
    auto ink = rectFrom(item["ink"]);
    if (!frame || !ink) return std::nullopt;
    read.push_back(make(std::move(text), *frame, *ink));
  }
  return read;
}

}  // namespace

// Keeps the log that was active before, which the destructor puts back. Scopes must therefore end
// in the reverse order of their creation.
DrawingLog::Scope::Scope(DrawingLog& log) : previous_(activeLog) {
  activeLog = &log;
}

DrawingLog::Scope::~Scope() {
  activeLog = previous_;
}

DrawingLog* DrawingLog::active() {
  return activeLog;
}

// Maps all four corners because the matrix may rotate or skew. The result is the bounding box of
// the mapped corners; at scale 2, (1,1,3,2) becomes (2,2,6,4).
ui::Rect DrawingLog::toDevice(cairo_t* cr, ui::Rect rect) {
  double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
  double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  const auto [x0, x1] = std::minmax_element(xs, xs + 4);
  const auto [y0, y1] = std::minmax_element(ys, ys + 4);
  return ui::Rect::make(*x0, *y0, *x1 - *x0, *y1 - *y0);
}

// Stores the text in device pixels and keeps an empty ink empty. glyphColor is the colour that
// glyphCanvas gave most recently, or 0 when glyphs are not recorded.
void DrawingLog::text(cairo_t* cr, Text text) {
  if (!activeLog) return;
  text.frame = toDevice(cr, text.frame);
  text.ink = text.ink.isEmpty() ? ui::Rect{} : toDevice(cr, text.ink);
  text.showing = nonEmpty({text.frame, text.ink});
  text.glyphColor = activeLog->recordsGlyphs_ ? activeLog->lastGlyphColor_ : 0;
  activeLog->texts.push_back(std::move(text));
}

// Returns nullptr when no log is recording glyphs or the target is not an image surface. The
// caller destroys the returned context.
cairo_t* DrawingLog::glyphCanvas(cairo_t* cr) {
  cairo_t* canvas = canvasLike(cr);
  if (!canvas) return nullptr;
  // A colour for each text drawn since the log was cleared, whichever of them fills hide later.
  const std::uint32_t color = ++activeLog->lastGlyphColor_ & 0xFFFFFF;
  // Splits the 24 bits into red, green and blue bytes. For example, 0x000102 gives green 1/255 and
  // blue 2/255.
  cairo_set_source_rgb(canvas, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       (color & 0xFF) / 255.0);
  return canvas;
}

cairo_t* DrawingLog::canvasLike(cairo_t* cr) {
  if (!activeLog || !activeLog->recordsGlyphs_) return nullptr;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  // Made on first use with the size of the current target and kept until clear(). Later targets
  // draw into this same surface.
  if (!activeLog->glyphs_) {
    activeLog->glyphs_.reset(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(target),
                                   cairo_image_surface_get_height(target)),
        cairo_surface_destroy);
  }
  cairo_t* canvas = cairo_create(activeLog->glyphs_.get());
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  // Copies the transform, so glyphs land on the same device pixels as on the target.
  cairo_set_matrix(canvas, &matrix);
  // The clip as rectangles where it is made of them (clipped views), else its extents (a
  // rounded widget's corners).
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      cairo_rectangle(canvas, r.x, r.y, r.width, r.height);
    }
  } else {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_rectangle(canvas, x0, y0, x1 - x0, y1 - y0);
  }
  cairo_rectangle_list_destroy(clip);
  cairo_clip(canvas);
  // Shapes and clips on the canvas get hard pixel edges, so cover fills leave no blended colours.
  cairo_set_antialias(canvas, CAIRO_ANTIALIAS_NONE);
  return canvas;
}

// The frame is the whole rect. The ink is the bitmap's opaque box scaled into rect and cut to the
// clip. A 10×10 bitmap with opaque box (2,2,6,6) drawn in (0,0,20,20) has sx = sy = 2 and ink
// (4,4,12,12) before mapping. With no ink, nothing shows, so the next cover that covers anything
// removes the picture.
void DrawingLog::picture(cairo_t* cr, std::string name, const ui::Bitmap& bitmap, ui::Rect rect) {
  if (!activeLog) return;
  const ui::Rect device = toDevice(cr, rect);
  ui::Rect ink;
  if (const auto opaque = opaqueBox(bitmap); opaque && !rect.isEmpty()) {
    const double sx = rect.width() / bitmap.width, sy = rect.height() / bitmap.height;
    ink = toDevice(cr, ui::Rect::make(rect.x() + opaque->x() * sx, rect.y() + opaque->y() * sy,
                                      opaque->width() * sx, opaque->height() * sy));
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    ink = common(ink, toDevice(cr, ui::Rect::make(x0, y0, x1 - x0, y1 - y0)));
  }
  activeLog->pictures.push_back(
      {std::move(name), bitmap.width, bitmap.height, device, ink, nonEmpty({ink})});
}

void DrawingLog::mark(cairo_t* cr, ui::Rect rect) {
  if (!activeLog) return;
  // Marks are kept in device pixels and are never trimmed by cover.
  activeLog->marks.push_back({toDevice(cr, rect)});
}

// The covered area is the rect cut to the clip's extents. Because those are bounds, a rounded
// clip's corners count as covered.
void DrawingLog::cover(cairo_t* cr, ui::Rect rect) {
  if (!activeLog || rect.isEmpty()) return;
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  const ui::Rect covered =
      common(toDevice(cr, rect), toDevice(cr, ui::Rect::make(x0, y0, x1 - x0, y1 - y0)));
  if (covered.isEmpty()) return;
  // Each item keeps what is still showing; one with nothing left is hidden.
  const auto hidden = [&](std::vector<ui::Rect>& showing) {
    showing = uncovered(showing, covered);
    return showing.empty();
  };
  std::erase_if(activeLog->texts, [&](Text& t) { return hidden(t.showing); });
  std::erase_if(activeLog->pictures, [&](Picture& p) { return hidden(p.showing); });
  // Paints the covered rect black on the glyph canvas, under the same transform and clip, so
  // glyphs drawn earlier there disappear.
  if (cairo_t* canvas = canvasLike(cr)) {
    cairo_set_source_rgb(canvas, 0, 0, 0);
    cairo_rectangle(canvas, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(canvas);
    cairo_destroy(canvas);
  }
}

// Called between frames. It drops the glyph surface, so the next one takes the new target's size,
// and restarts glyph colours at 1.
void DrawingLog::clear() {
  glyphs_.reset();
  lastGlyphColor_ = 0;
  texts.clear();
  pictures.clear();
  marks.clear();
}

// Frames and ink are written in points. The font, faces and glyphs keys appear only when set, and
// a glyph colour is written as "#rrggbb".
json::Value DrawingLog::textsJson(double scale) const {
  json::Value list = json::Value::array();
  for (const Text& t : texts) {
    json::Value item = json::Value::object({{"text", t.string},
                                            {"frame", rectInPoints(t.frame, scale)},
                                            {"ink", rectInPoints(t.ink, scale)}});
    // A text passed on from another process may come without its font.
    if (!t.family.empty()) item.set("font", json::Value::array({t.family, t.pointSize}));
    if (!t.faces.empty()) {
      json::Value faces = json::Value::array();
      for (const std::string& face : t.faces) faces.append(face);
      item.set("faces", std::move(faces));
    }
    if (t.glyphColor != 0) {
      char color[16];
      std::snprintf(color, sizeof color, "#%06x", static_cast<unsigned>(t.glyphColor));
      item.set("glyphs", std::string(color));
    }
    list.append(std::move(item));
  }
  return list;
}

json::Value DrawingLog::picturesJson(double scale) const {
  json::Value list = json::Value::array();
  for (const Picture& p : pictures) {
    json::Value item = json::Value::object({{"image", p.name},
                                            {"frame", rectInPoints(p.rect, scale)},
                                            {"ink", rectInPoints(p.ink, scale)}});
    if (p.pixelWidth > 0 && p.pixelHeight > 0) {
      item.set("pixels", json::Value::array({p.pixelWidth, p.pixelHeight}));
    }
    list.append(std::move(item));
  }
  return list;
}

// A second pass over the same indices reads the optional keys. A malformed font, more than
// kMaxFaces faces or a glyph colour that is not "#" plus six characters rejects the whole list.
std::optional<std::vector<DrawingLog::Text>> DrawingLog::textsFromJson(const json::Value& list,
                                                                       std::size_t maxTexts,
                                                                       std::size_t maxTextBytes) {
  auto texts = itemsFromJson<Text>(list, "text", maxTexts, maxTextBytes,
                                   [](std::string text, ui::Rect frame, ui::Rect ink) {
                                     return Text{std::move(text), frame, ink};
                                   });
  if (!texts) return texts;
  // The font, faces and glyph colour are optional: a list written without them has none.
  for (std::size_t i = 0; i < texts->size(); ++i) {
    Text& t = (*texts)[i];
    const json::Value item = list[i];
    if (const json::Value font = item["font"]; font.isArray()) {
      if (font.size() != 2 || !font[0].isString() || !font[1].isNumber() ||
          font[0].asText().size() > maxTextBytes) {
        return std::nullopt;
      }
      t.family = font[0].asText();
      t.pointSize = font[1].asDouble();
    }
    if (const json::Value faces = item["faces"]; faces.isArray()) {
      if (faces.size() > kMaxFaces) return std::nullopt;
      for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!faces[f].isString() || faces[f].asText().size() > maxTextBytes) return std::nullopt;
        t.faces.push_back(faces[f].asText());
      }
    }
    if (const json::Value glyphs = item["glyphs"]; glyphs.isString()) {
      const std::string color = glyphs.asText();
      if (color.size() != 7 || color[0] != '#') return std::nullopt;
      // Reads the six characters after '#' as hex; for example, "#00a1ff" gives 0x00A1FF.
      t.glyphColor = static_cast<std::uint32_t>(std::strtoul(color.c_str() + 1, nullptr, 16));
    }
  }
  return texts;
}

std::optional<std::vector<DrawingLog::Picture>> DrawingLog::picturesFromJson(
    const json::Value& list, std::size_t maxPictures, std::size_t maxNameBytes) {
  auto pictures = itemsFromJson<Picture>(list, "image", maxPictures, maxNameBytes,
                                         [](std::string name, ui::Rect frame, ui::Rect ink) {
                                           return Picture{std::move(name), 0, 0, frame, ink};
                                         });
  if (!pictures) return pictures;
  // The source size is optional: a list written without it, or with anything but two whole
  // numbers of pixels in it, leaves it unknown (0).
  for (std::size_t i = 0; i < pictures->size(); ++i) {
    const json::Value pixels = list[i]["pixels"];
    // Gives 0 for anything but an integer from 1 to kMaxPicturePixels. One bad side leaves both
    // sides unknown.
    const auto side = [&](int at) -> int {
      const json::Value v = pixels[at];
      if (!v.isInteger() || v.asInt64() <= 0 || v.asInt64() > kMaxPicturePixels) return 0;
      return static_cast<int>(v.asInt64());
    };
    if (!pixels.isArray() || pixels.size() != 2 || side(0) == 0 || side(1) == 0) continue;
    (*pictures)[i].pixelWidth = side(0);
    (*pictures)[i].pixelHeight = side(1);
  }
  return pictures;
}

// Writes the scale, the texts and the pictures (under "images"). The file is "{}" when rendering
// fails.
std::string DrawingLog::layoutJson(double scale) const {
  const json::Value document = json::Value::object(
      {{"scale", scale}, {"texts", textsJson(scale)}, {"images", picturesJson(scale)}});
  // Lenient: a text cut inside a character still leaves a readable file.
  return document.render({.indent = 1, .lenient = true}).valueOr("{}") + "\n";
}

// The glyph PNG is written first, and only when glyphs were recorded. If it fails, the function
// returns Io before the layout is written. The layout replaces any earlier file atomically.
foundation::Status DrawingLog::writeBeside(const std::filesystem::path& picture,
                                           double scale) const {
  std::filesystem::path file = picture;
  file += ".layout.json";
  if (glyphs_) {
    std::filesystem::path glyphs = picture;
    glyphs += ".glyphs.png";
    if (cairo_surface_write_to_png(glyphs_.get(), glyphs.c_str()) != CAIRO_STATUS_SUCCESS) {
      return foundation::makeError(foundation::ErrorKind::Io,
                                   "cannot write " + glyphs.filename().string());
    }
  }
  return foundation::DeviceDirectory::writeFileAtomically(
      file, layoutJson(scale), foundation::DeviceDirectory::Durability::visible);
}

}  // namespace corvane::render
