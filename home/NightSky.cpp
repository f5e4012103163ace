#include "home/NightSky.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "home/HomeScreenLayout.h"
#include "platform/ui/ImageView.h"

namespace corvane::home {

namespace {

constexpr const char* kWallpaper = "home-wallpaper";

// The wallpaper without its stars and moon: every pixel brighter than the sky's bands takes the
// colour of the sky beside it on its row (the bands run across). Made once.
std::shared_ptr<const ui::Image> clearSky() {
  static const std::shared_ptr<const ui::Image> sky = []() -> std::shared_ptr<const ui::Image> {
    const auto wallpaper = ui::Image::named(kWallpaper);
    if (!wallpaper || !wallpaper->bitmap() || wallpaper->bitmap()->bytesPerPixel != 4) {
      return nullptr;
    }
    ui::Bitmap bitmap = *wallpaper->bitmap();
    // The brightest band is well below this; the faintest star well above.
    constexpr int kBrightest = 110;
    auto bright = [](const std::uint8_t* p) {
      return (2126 * p[0] + 7152 * p[1] + 722 * p[2]) / 10000 > kBrightest;
    };
    for (int y = 0; y < bitmap.height; ++y) {
      std::uint8_t* row = bitmap.data.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow;
      int lastSky = -1;  // the last sky pixel on the row
      for (int x = 0; x < bitmap.width; ++x) {
        if (!bright(row + x * 4)) {
          lastSky = x;
          continue;
        }
        int from = lastSky;
        for (int right = x + 1; from < 0 && right < bitmap.width; ++right) {
          if (!bright(row + right * 4)) from = right;
        }
        if (from >= 0) std::copy_n(row + from * 4, 4, row + x * 4);
      }
    }
    return ui::Image::fromBitmap(std::move(bitmap), wallpaper->scale(),
                                 std::string(kWallpaper) + "-clear");
  }();
  return sky;
}

}  // namespace

std::shared_ptr<ui::View> makeNightSkyScreen() {
  using M = HomeScreenMetrics;
  auto root = ui::View::make(ui::Rect::make(0, 0, M::kScreenWidth, M::kScreenHeight));
  root->setBackgroundColor(ui::Color::rgba8(0x0e, 0x12, 0x30));

  auto wallpaper = ui::ImageView::make(root->bounds());
  wallpaper->setImageNamed(kWallpaper);
  wallpaper->setContentMode(ui::ContentMode::scaleToFill);
  root->addSubview(wallpaper);

  auto battery = ui::ImageView::make(ui::Rect::make(M::kScreenWidth - 44, 11, 24, 24));
  battery->setImageNamed("028-battery-3");
  battery->setContentMode(ui::ContentMode::scaleToFill);
  root->addSubview(battery);
  return root;
}

namespace {

// A patch at `frame` showing the clear sky that lies at `onScreen` on the screen.
std::shared_ptr<ui::View> clearSkyPatch(ui::Rect frame, double cornerRadius, ui::Point onScreen) {
  using M = HomeScreenMetrics;
  auto patch = ui::View::make(frame);
  patch->setClipsToBounds(true);
  patch->layer().cornerRadius = cornerRadius;
  patch->setUserInteractionEnabled(false);
  // The whole sky, placed where the wallpaper lies, seen through the patch.
  auto sky = ui::ImageView::make(
      ui::Rect::make(-onScreen.x, -onScreen.y, M::kScreenWidth, M::kScreenHeight));
  sky->setImage(clearSky());
  sky->setContentMode(ui::ContentMode::scaleToFill);
  patch->addSubview(sky);
  return patch;
}

// What a patch under a text leaves on each side of it: a star's glow is a point or two wide.
constexpr double kTextMargin = 3;

}  // namespace

std::shared_ptr<ui::View> makeClearSkyPatch(ui::Rect frame, double cornerRadius) {
  return clearSkyPatch(frame, cornerRadius, frame.origin);
}

std::shared_ptr<ui::View> makeClearSkyUnder(const ui::Label& label, ui::Point superviewOnScreen) {
  const ui::Rect frame = label.frame();
  const double width = std::min(frame.width(), label.sizeThatFits(frame.size).width);
  double x = frame.x();
  switch (label.textAlignment()) {
    case ui::TextAlignment::center:
      x += (frame.width() - width) / 2;
      break;
    case ui::TextAlignment::right:
      x += frame.width() - width;
      break;
    default:
      break;
  }
  const ui::Rect under =
      ui::Rect::make(x - kTextMargin, frame.y(), width + 2 * kTextMargin, frame.height());
  return clearSkyPatch(under, 0,
                       {superviewOnScreen.x + under.x(), superviewOnScreen.y + under.y()});
}

std::shared_ptr<ui::View> keepStarsOff(ui::Label& label, const std::shared_ptr<ui::View>& patch) {
  if (patch) patch->removeFromSuperview();
  auto screen = label.superview();
  if (!screen) return nullptr;
  auto under = makeClearSkyUnder(label, {0, 0});
  const auto& siblings = screen->subviews();
  const auto at = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& view) { return view.get() == &label; });
  screen->insertSubview(under, static_cast<std::size_t>(at - siblings.begin()));
  return under;
}

}  // namespace corvane::home
