#pragma once

#include "platform/render/ImageCache.h"
#include "platform/ui/Painter.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

// The painter of a render pass: draws on a cairo context without anti-aliasing, images
// through an ImageCache and text through TextPainter. Borrows the context and the cache for
// the pass; main thread only.
class CairoPainter final : public ui::Painter {
 public:
  CairoPainter(cairo_t* cr, ImageCache& images, double time)
      : cr_(cr), images_(images), time_(time) {}

  double time() const override { return time_; }
  // The context of the pass, with the painter's origin and clips applied: for drawings made
  // with cairo directly (a hosted widget tree).
  cairo_t* context() const { return cr_; }
  void fillRect(ui::Rect rect, ui::Color color, double cornerRadius) override;
  void strokeRect(ui::Rect rect, ui::Color color, double width, double cornerRadius) override;
  void fillLinearGradient(ui::Rect rect, const std::vector<ui::Color>& colors,
                          const std::vector<double>& locations, ui::Point start, ui::Point end,
                          double cornerRadius) override;
  void fillPolygon(const std::vector<ui::Point>& points, ui::Color color) override;
  void strokePolyline(const std::vector<ui::Point>& points, ui::Color color, double width) override;
  void drawImage(const std::shared_ptr<const ui::Image>& image, ui::Rect rect,
                 ui::ContentMode mode) override;
  void drawText(std::string_view text, ui::Rect rect, const ui::TextStyle& style) override;
  void save() override;
  void restore() override;
  void translate(double dx, double dy) override;
  void clipToRect(ui::Rect rect, double cornerRadius) override;

  // The path of `rect` with rounded corners (the radius held to half the shorter side).
  static void addRoundedRect(cairo_t* cr, ui::Rect rect, double radius);

 private:
  cairo_t* cr_;
  ImageCache& images_;
  double time_;
};

}  // namespace corvane::render
