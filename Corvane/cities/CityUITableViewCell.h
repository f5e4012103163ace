#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace corvane::app {

// A row of the city list: the city's name and country, its local time, the last temperature
// and daily range with the weather icon, and the marks of the device's own place and of the
// current city. Its views come from the nib "CityUITableViewCell" (registerCityCellNib), whose
// sizes the pixel font keeps (setupFonts). `weatherId` is the row the cell shows now; it
// changes when the cell is reused for another row. Main thread.
class CityUITableViewCell : public ui::TableViewCell {
 public:
  static constexpr std::string_view kNibName = "CityUITableViewCell";
  static constexpr double kPhoneHeight = 92;
  static constexpr double kPadHeight = 120;

  // A cell from the nib for a table `width` points wide, fonts set.
  static std::shared_ptr<CityUITableViewCell> make(std::string reuseIdentifier, bool isPad,
                                                   double width);

  std::weak_ptr<ui::Label> labelTitle;
  std::weak_ptr<ui::Label> labelSubtitle;
  std::weak_ptr<ui::Label> labelTime;
  std::weak_ptr<ui::Label> labelTemperature;
  std::weak_ptr<ui::ImageView> imageIsCurrentLocation;
  std::weak_ptr<ui::ImageView> imageIsShowCurrent;
  std::weak_ptr<ui::ImageView> imageIcon;
  std::weak_ptr<ui::Label> labelRange;
  std::int64_t weatherId = 0;

  // The pixel font at each label's own size.
  virtual void setupFonts();

 protected:
  explicit CityUITableViewCell(std::string reuseIdentifier);
};

// Registers the nib "CityUITableViewCell": the row's views, for phone or pad, connected to the
// cell that owns them. Repeating it is harmless.
void registerCityCellNib();

}  // namespace corvane::app
