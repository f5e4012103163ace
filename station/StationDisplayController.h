#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "station/LedMatrix.h"

namespace corvane::station {

// The station's face in a small window: a dark housing, the LED matrix drawn LED by LED,
// the station's name and a status line underneath, in the app's pixel fonts. Main thread.
class StationDisplayController : public ui::ViewController {
 public:
  static constexpr double kWidth = 288;
  static constexpr double kHeight = 212;

  explicit StationDisplayController(std::string name) : name_(std::move(name)) {}

  void loadView() override;
  // Shows `matrix` and `status` ("linked, notifying" ...).
  void show(const LedMatrix& matrix, const std::string& status);

 private:
  std::string name_;
  std::weak_ptr<ui::ImageView> matrix_;
  std::weak_ptr<ui::Label> status_;
};

}  // namespace corvane::station
