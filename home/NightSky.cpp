#include "home/NightSky.h"

#include "home/HomeScreenLayout.h"
#include "platform/ui/ImageView.h"

namespace corvane::home {

std::shared_ptr<ui::View> makeNightSkyScreen() {
  using M = HomeScreenMetrics;
  auto root = ui::View::make(ui::Rect::make(0, 0, M::kScreenWidth, M::kScreenHeight));
  root->setBackgroundColor(ui::Color::rgba8(0x0e, 0x12, 0x30));

  auto wallpaper = ui::ImageView::make(root->bounds());
  wallpaper->setImageNamed("home-wallpaper");
  wallpaper->setContentMode(ui::ContentMode::scaleToFill);
  root->addSubview(wallpaper);

  auto battery = ui::ImageView::make(ui::Rect::make(M::kScreenWidth - 44, 11, 24, 24));
  battery->setImageNamed("028-battery-3");
  battery->setContentMode(ui::ContentMode::scaleToFill);
  root->addSubview(battery);
  return root;
}

}  // namespace corvane::home
