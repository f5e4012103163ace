/*
 * Records what the host shows. Each widget, activity, sheet or Today picture becomes a console
 * line naming its texts. When a snapshot directory was given, the picture is also written as a PNG
 * whose name is built from sanitised parts. Widget and activity pictures are written from the
 * extension's bitmap with libpng, along with a layout file beside each. Sheets and the Today page
 * are rendered from live views at the host's scale. No write failure stops the host: each is
 * turned into one console line by complainOf.
 */
#include "home/HostSnapshots.h"

#include <png.h>

#include <ctime>

#include "platform/foundation/Console.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/ViewRenderer.h"

namespace corvane::home {

namespace {

using foundation::Console;

// Uses libpng's simplified write API. The bitmap is taken as 8-bit RGBA rows, and bytesPerRow is
// passed as the row stride, so padded rows are written correctly.
foundation::Status writePng(const ui::Bitmap& bitmap, const std::filesystem::path& file) {
  png_image image{};
  // libpng checks this version field and refuses the image without it.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  // The 0 leaves the samples as 8-bit, and the null colormap matches the non-palette RGBA format.
  if (!png_image_write_to_file(&image, file.c_str(), 0, bitmap.data.data(), bitmap.bytesPerRow,
                               nullptr)) {
    return foundation::makeError(foundation::ErrorKind::Io, "cannot write " + file.string());
  }
  return foundation::ok();
}

// Formats a picture's date, in seconds since the epoch, as local "HH:MM". The 16-byte buffer
// leaves room for the five characters.
std::string timeOfDay(double date) {
  const auto seconds = static_cast<std::time_t>(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

void complainOf(const foundation::Status& status) {
  // Prints nothing for a successful status, so callers can pass every result through it.
  if (!status) Console::print("corvane-home: " + status.error().message);
}

}  // namespace

std::string HostSnapshots::joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  // A separator is added only once text is non-empty, so leading empty parts add nothing: {"",
  // "b", "c"} with " | " gives "b | c".
  for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several underscores. "my widget/1"
// becomes "my_widget_1".
std::string HostSnapshots::fileNamePart(std::string_view text) {
  std::string part;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    part += plain ? c : '_';
  }
  return part;
}

std::optional<std::filesystem::path> HostSnapshots::file(const std::string& name) const {
  if (!directory_) return std::nullopt;
  std::error_code ec;
  // A failure here is ignored through ec. It shows up later as the write's own error line.
  std::filesystem::create_directories(*directory_, ec);
  return *directory_ / name;
}

void HostSnapshots::writePicture(const extensions::DrawnWidget& picture,
                                 const std::string& name) const {
  auto path = file(name);
  if (!path) return;
  // The PNG and its layout file are written and reported independently, so one can succeed without
  // the other.
  complainOf(writePng(picture.pixels, *path));
  complainOf(picture.layout.writeBeside(*path, picture.scale));
}

void HostSnapshots::drawView(ui::View& view, const std::string& name) const {
  if (auto path = file(name)) complainOf(render::renderToPng(view, *path, scale_));
}

void HostSnapshots::widgetShown(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                                WidgetScheduler::PictureKind kind) {
  // A placeholder gets no time; an entry is named by its date, for example "its entry of 14:05".
  const std::string what = kind == WidgetScheduler::PictureKind::placeholder
                               ? "its placeholder"
                               : "its entry of " + timeOfDay(picture.date);
  const std::string family(familyName(widget.family));
  Console::print("corvane-home: widget " + widget.id + " (" + widget.kind + ", " + family +
                 ") shows " + what + "; texts: " + joined(picture.texts, " | ") +
                 "; images: " + joined(picture.images, ", "));
  // The family name is used as given, while the id and kind are sanitised by fileNamePart.
  writePicture(picture, "widget-" + fileNamePart(widget.id) + "-" + fileNamePart(widget.kind) +
                            "-" + family + ".png");
}

void HostSnapshots::activityShown(widgets::ActivityPresentation presentation,
                                  const extensions::DrawnWidget& picture) {
  const std::string name(extensions::activityPresentationName(presentation));
  Console::print("corvane-home: the live activity shows its " + name + " presentation; texts: " +
                 joined(picture.texts, " | ") + "; images: " + joined(picture.images, ", "));
  writePicture(picture, "activity-" + fileNamePart(name) + ".png");
}

void HostSnapshots::sheetShown(const std::string& widgetId, ui::View& sheet) {
  auto path = file("edit-widget-" + fileNamePart(widgetId) + ".png");
  if (!path) return;
  // The scope collects what renderToPng draws, so the console line lists the sheet's texts in
  // drawing order. The log is read only after the scope has closed.
  render::DrawingLog drawn;
  {
    const render::DrawingLog::Scope scope(drawn);
    complainOf(render::renderToPng(sheet, *path, scale_));
  }
  std::vector<std::string> texts;
  for (const auto& text : drawn.texts) texts.push_back(text.string);
  Console::print("corvane-home: the sheet of widget " + widgetId + " shows " +
                 joined(texts, " | "));
}

void HostSnapshots::todayShown(const std::string& mode, const extensions::DrawnWidget& picture,
                               ui::View& page) {
  const std::string line = joined(picture.texts, " | ");
  // Only the console line is deduplicated; the page picture is rendered again on every call.
  if (line != todayShown_) {
    todayShown_ = line;
    Console::print("corvane-home: the Today widget (" + mode + ") shows " + line);
  }
  drawView(page, "today-" + mode + ".png");
}

}  // namespace corvane::home
