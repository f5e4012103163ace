/*
 * Builds the station window's views once and repaints the LED picture on each show call. loadView
 * lays out a background, a bordered housing, an image view for the matrix and two centred labels,
 * and keeps weak references to the image view and the status label. show rebuilds a bitmap from a
 * LedMatrix, turning each LED into a square, and swaps it into that image view. Before loadView,
 * or once those views are gone, show changes nothing.
 */
#include "station/StationDisplayController.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace corvane::station {

namespace {

// Each LED takes an 8 x 8 pixel cell, so the 32 x 16 matrix becomes a 256 x 128 image; adding the
// 16-pixel inset on both sides gives the 288-wide window.
constexpr int kLed = 8;   // pixels a LED, its gap included
constexpr int kLamp = 6;  // pixels of the lit square
constexpr double kInset = 16;

// Splits 0xRRGGBB into its three 8-bit channels.
ui::Color hex(unsigned rgb) {
  return ui::Color::rgba8(static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff),
                          static_cast<int>(rgb & 0xff));
}

}  // namespace

void StationDisplayController::loadView() {
  auto root = ui::View::make(ui::Rect::make(0, 0, kWidth, kHeight));
  root->setBackgroundColor(hex(0x0e1230));  // the night sky of the app

  // The housing around the matrix: a plate with a lighter rim.
  auto housing = ui::View::make(ui::Rect::make(8, 8, kWidth - 16, 152));
  housing->setBackgroundColor(hex(0x1c234f));
  housing->layer().borderWidth = 2;
  housing->layer().borderColor = hex(0x7f8ee0);
  housing->layer().cornerRadius = 4;
  root->addSubview(housing);

  auto matrix = ui::ImageView::make(
      ui::Rect::make(kInset, kInset, LedMatrix::kWidth * kLed, LedMatrix::kHeight * kLed));
  matrix->setBackgroundColor(hex(0x08060a));
  matrix_ = matrix;
  root->addSubview(matrix);

  auto name = ui::Label::make(ui::Rect::make(kInset, 166, kWidth - 2 * kInset, 20));
  name->setFont(ui::Font::namedOrSystem("Minecraft", 16));
  name->setTextColor(hex(0xffd866));
  name->setTextAlignment(ui::TextAlignment::center);
  name->setText(name_);
  root->addSubview(name);

  auto status = ui::Label::make(ui::Rect::make(kInset, 188, kWidth - 2 * kInset, 16));
  status->setFont(ui::Font::namedOrSystem("Minecraft", 10));
  status->setTextColor(hex(0xa8b2e0));
  status->setTextAlignment(ui::TextAlignment::center);
  status_ = status;
  root->addSubview(status);

  setView(root);
}

void StationDisplayController::show(const LedMatrix& matrix, const std::string& status) {
  if (auto view = matrix_.lock()) {
    // A new bitmap is built on every call; nothing from the previous picture is reused.
    auto bitmap = ui::Bitmap::rgba(LedMatrix::kWidth * kLed, LedMatrix::kHeight * kLed);
    for (int y = 0; y < LedMatrix::kHeight; ++y) {
      for (int x = 0; x < LedMatrix::kWidth; ++x) {
        // An LED that is off still shows as a dark dot, as on the real panel.
        const std::uint32_t colour = matrix.at(x, y) ? matrix.at(x, y) : 0x2a1c14;
        for (int py = 0; py < kLamp; ++py) {
          // The 6 x 6 lamp starts one pixel into its 8-pixel cell, which leaves two pixels between
          // neighbouring lamps. Rows are stepped by the bitmap's bytesPerRow.
          auto* row = bitmap.data.data() + (y * kLed + 1 + py) * bitmap.bytesPerRow;
          for (int px = 0; px < kLamp; ++px) {
            auto* pixel = row + (x * kLed + 1 + px) * 4;
            // Four bytes a pixel, in R, G, B, A order, fully opaque.
            pixel[0] = static_cast<std::uint8_t>(colour >> 16);
            pixel[1] = static_cast<std::uint8_t>(colour >> 8);
            pixel[2] = static_cast<std::uint8_t>(colour);
            pixel[3] = 0xff;
          }
        }
      }
    }
    view->setImage(ui::Image::fromBitmap(std::move(bitmap)));
  }
  if (auto label = status_.lock()) label->setText(status);
}

}  // namespace corvane::station
