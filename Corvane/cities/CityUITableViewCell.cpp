/*
 * Builds the city-list row. A nib registered under the cell's nib name makes the row view: a
 * translucent bordered plate with labels and icons placed for phone or pad width. It stores weak
 * handles to them in the cell passed through the nib owner. make() creates the cell, registers the
 * nib if it is not there yet, puts the nib's views into the content view, then swaps each label's
 * font for the pixel font at the size the nib gave it.
 */
#include "Corvane/cities/CityUITableViewCell.h"

#include <string>

#include "Corvane/foundation/GlobalConfig.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace corvane::app {

namespace {

const ui::Color kText = ui::Color::rgba8(0xf2, 0xf4, 0xff);
const ui::Color kDimText = ui::Color::rgba8(0xa8, 0xb2, 0xe0);
const ui::Color kAccent = ui::Color::rgba8(0xff, 0xd8, 0x66);
const ui::Color kPanel = ui::Color::rgba8(0xff, 0xff, 0xff, 0x0f);
const ui::Color kPanelBorder = ui::Color::rgba8(0xff, 0xff, 0xff, 0x28);

// The nib's owner: which device class to lay the row out for.
struct CellNibOwner {
  // Only read while instantiate runs inside make(), which holds the cell alive through that call.
  CityUITableViewCell* cell;
  bool isPad;
  double width;
};

std::shared_ptr<ui::Label> label(ui::View& parent, ui::Rect frame, double size, ui::Color color,
                                 ui::TextAlignment alignment = ui::TextAlignment::left) {
  auto made = ui::Label::make();
  made->setFrame(frame);
  made->setFont(ui::Font::system(size));
  made->setTextColor(color);
  made->setTextAlignment(alignment);
  // Labels pass touches through by default; the title turns this back on below.
  made->setUserInteractionEnabled(false);
  parent.addSubview(made);
  return made;
}

std::shared_ptr<ui::ImageView> icon(ui::View& parent, ui::Rect frame, const char* image = nullptr) {
  auto made = ui::ImageView::make();
  made->setFrame(frame);
  made->setContentMode(ui::ContentMode::scaleAspectFit);
  // A null name leaves the image unset.
  if (image) made->setImage(ui::Image::named(image));
  parent.addSubview(made);
  return made;
}

// The row at the table's width, inside a plate with a margin.
std::vector<std::shared_ptr<ui::View>> buildRow(CellNibOwner* owner) {
  const bool pad = owner->isPad;
  const double width = owner->width;
  const double height = pad ? CityUITableViewCell::kPadHeight : CityUITableViewCell::kPhoneHeight;
  auto row = ui::View::make(ui::Rect::make(0, 0, width, height));
  // Inset 10 points left and right and 4 top and bottom, e.g. 355 by 84 on a 375-point phone row
  // of height 92.
  auto plate = ui::View::make(ui::Rect::make(10, 4, width - 20, height - 8));
  plate->setBackgroundColor(kPanel);
  plate->layer().cornerRadius = 6;
  plate->layer().borderWidth = 2;
  plate->layer().borderColor = kPanelBorder;
  plate->setUserInteractionEnabled(false);
  row->addSubview(plate);

  // On pad every vertical offset and most sizes grow by 1.3; the 22-point left edge is not scaled,
  // and font sizes are picked per device instead.
  const double s = pad ? 1.3 : 1.0;
  const double right = width - 20;
  // The name ends a little before the current-city star, so that a long name's "…" stays clear
  // of it.
  const double starLeft = right - 186 * s;
  const double titleRight = starLeft - 4 * s;
  auto title =
      label(*row, ui::Rect::make(22, 8 * s, titleRight - 22, 36 * s), pad ? 42 : 32, kText);
  // A long name shrinks to half its font size before it is cut short.
  title->setAdjustsFontSizeToFitWidth(true);
  title->setMinimumScaleFactor(0.5);
  title->setUserInteractionEnabled(true);  // a tap on the name makes the city current
  auto subtitle =
      label(*row, ui::Rect::make(22, 46 * s, right - 190 * s, 18 * s), pad ? 15 : 13, kDimText);
  auto time = label(*row, ui::Rect::make(44 * s, 66 * s, 120 * s, 18 * s), pad ? 15 : 13, kAccent);
  auto markDevice = icon(*row, ui::Rect::make(22, 66 * s, 16 * s, 16 * s), "042-location");
  auto markCurrent = icon(*row, ui::Rect::make(starLeft, 12 * s, 16 * s, 16 * s), "city-current");
  auto weather = icon(*row, ui::Rect::make(right - 164 * s, 14 * s, 48 * s, 48 * s), "blank");
  auto temperature = label(*row, ui::Rect::make(right - 112 * s, 8 * s, 100 * s, 40 * s),
                           pad ? 42 : 32, kText, ui::TextAlignment::right);
  auto range = label(*row, ui::Rect::make(right - 150 * s, 62 * s, 138 * s, 20 * s), pad ? 15 : 13,
                     kDimText, ui::TextAlignment::right);

  // The outlets are weak, so they reach these views only while the row holds them; setupFonts
  // skips any that are gone.
  CityUITableViewCell& cell = *owner->cell;
  cell.labelTitle = title;
  cell.labelSubtitle = subtitle;
  cell.labelTime = time;
  cell.labelTemperature = temperature;
  cell.imageIsCurrentLocation = markDevice;
  cell.imageIsShowCurrent = markCurrent;
  cell.imageIcon = weather;
  cell.labelRange = range;
  return {row};
}

}  // namespace

void registerCityCellNib() {
  ui::Nib::registerNib<CellNibOwner>(std::string(CityUITableViewCell::kNibName), &buildRow);
}

CityUITableViewCell::CityUITableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(std::move(reuseIdentifier), ui::TableViewCellStyle::basic) {}

std::shared_ptr<CityUITableViewCell> CityUITableViewCell::make(std::string reuseIdentifier,
                                                               bool isPad, double width) {
  // Made with new because the constructor is protected, which std::make_shared cannot reach.
  std::shared_ptr<CityUITableViewCell> cell(new CityUITableViewCell(std::move(reuseIdentifier)));
  cell->setUp();
  // Registered on first use, so callers need not call registerCityCellNib beforehand.
  if (!ui::Nib::exists(kNibName)) registerCityCellNib();
  CellNibOwner owner{cell.get(), isPad, width};
  const double height = isPad ? kPadHeight : kPhoneHeight;
  cell->setFrame(ui::Rect::make(0, 0, width, height));
  // No background colour, so the plate's translucent fill shows over the table.
  cell->setBackgroundColor(std::nullopt);
  for (auto& view : ui::Nib::instantiate(kNibName, &owner)) {
    // Each nib view is stretched to the content view's bounds, which follow the frame set above.
    view->setFrame(cell->contentView()->bounds());
    cell->contentView()->addSubview(view);
  }
  // Fonts change only after instantiate, since the outlets are empty before it.
  cell->setupFonts();
  return cell;
}

void CityUITableViewCell::setupFonts() {
  for (const auto* outlet :
       {&labelTitle, &labelSubtitle, &labelTemperature, &labelTime, &labelRange}) {
    // Keeps each label's own point size, so the pad's larger sizes survive.
    if (auto label = outlet->lock()) {
      label->setFont(
          ui::Font::namedOrSystem(GlobalConfig::pixelFontName, label->font().pointSize()));
    }
  }
}

}  // namespace corvane::app
