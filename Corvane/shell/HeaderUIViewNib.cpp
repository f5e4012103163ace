/*
 * Supplies the header's nib in code. Registration stores buildHeader under the nib name.
 * Instantiation calls buildHeader with the owning header, which builds a clear content view sized
 * for a phone or a pad. It then lays five parts out from a fixed frame table and points the
 * owner's weak outlets at them. headerImageNamed falls back to a named, zero-sized placeholder
 * when the bundle lacks a picture.
 */
#include "Corvane/shell/HeaderUIViewNib.h"

#include <string>
#include <vector>

#include "Corvane/shell/HeaderUIView.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Nib.h"

namespace corvane::app {

namespace {

// Frames of the header's parts, in points.
struct HeaderLayout {
  ui::Size size;
  ui::Rect carrier;
  ui::Rect airplane;
  ui::Rect clock;
  ui::Rect spinner;
  ui::Rect battery;
};

// The icons are 16-pixel pictures: they get whole multiples of that size to stay crisp.
constexpr HeaderLayout kPhone{
    {390, 32},
    ui::Rect::make(16, 6, 120, 20),
    ui::Rect::make(16, 8, 16, 16),
    ui::Rect::make(145, 6, 100, 20),
    ui::Rect::make(314, 6, 20, 20),
    ui::Rect::make(344, 0, 32, 32),
};

// On a pad the airplane icon is 32 points and the battery icon 48 points, two and three times the
// picture size.
constexpr HeaderLayout kPad{
    {1024, 48},
    ui::Rect::make(24, 8, 260, 32),
    ui::Rect::make(24, 8, 32, 32),
    ui::Rect::make(437, 8, 150, 32),
    ui::Rect::make(896, 8, 32, 32),
    ui::Rect::make(952, 0, 48, 48),
};

std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, ui::TextAlignment alignment) {
  auto label = ui::Label::make(frame);
  // A 15-point starting font. HeaderUIView::setupFonts sets the final size per device.
  label->setFont(ui::Font::system(15));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(alignment);
  return label;
}

std::vector<std::shared_ptr<ui::View>> buildHeader(HeaderUIView* owner) {
  // The device class is read when the nib is instantiated, so each header is built for the device
  // it runs on.
  const HeaderLayout& layout =
      system::DeviceModel::isPad(system::DeviceModel::current()) ? kPad : kPhone;
  auto content = ui::View::make(ui::Rect{{0, 0}, layout.size});
  content->setBackgroundColor(ui::Color::clear());

  auto carrier = makeLabel(layout.carrier, ui::TextAlignment::left);
  auto airplane = ui::ImageView::make(layout.airplane);
  airplane->setImage(headerImageNamed(HeaderUIView::kAirplane));
  airplane->setContentMode(ui::ContentMode::scaleAspectFit);
  auto clock = makeLabel(layout.clock, ui::TextAlignment::center);
  auto spinner = ui::ActivityIndicatorView::make(layout.spinner);
  spinner->setColor(ui::Color::white());
  auto battery = ui::ImageView::make(layout.battery);
  battery->setContentMode(ui::ContentMode::scaleAspectFit);

  for (const std::shared_ptr<ui::View>& part :
       std::vector<std::shared_ptr<ui::View>>{carrier, airplane, clock, spinner, battery}) {
    content->addSubview(part);
  }
  // A null owner still gets the views built, but no outlets are connected.
  if (owner) {
    owner->viewContent = content;
    owner->labelMobile = carrier;
    owner->iconAirplane = airplane;
    owner->labelTime = clock;
    owner->loading = spinner;
    owner->iconBattery = battery;
  }
  // Returns the content view as the only entry; HeaderUIView takes the front one and pins it.
  return {content};
}

}  // namespace

void registerHeaderUIViewNib() {
  // Repeated calls return early, so each header's construct can call this safely.
  if (ui::Nib::exists(HeaderUIView::kNibName)) return;
  ui::Nib::registerNib<HeaderUIView>(std::string(HeaderUIView::kNibName), buildHeader);
}

std::shared_ptr<const ui::Image> headerImageNamed(std::string_view name) {
  if (auto image = ui::Image::named(name)) return image;
  // The placeholder keeps the requested name and has size 0 × 0.
  return ui::Image::placeholder(std::string(name), {0, 0});
}

}  // namespace corvane::app
