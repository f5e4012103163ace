#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::ui {

// The look of what the system lays over the app (alerts, the share sheet, the mail composer):
// the window dimmed, a panel of the night sky with a light edge, texts in the system's pixel
// face and dark-blue keys, so that they sit with the app's pixel art. Its texts are the
// system's own, in the language the app runs in. Main thread only.
class SystemSheet {
 public:
  static constexpr double kCornerRadius = 8;
  static constexpr double kBorderWidth = 2;
  static constexpr double kKeyHeight = 44;

  static Color dimColor();
  static Color panelColor();
  static Color edgeColor();
  static Color textColor();
  static Color dimTextColor();
  static Color keyColor();

  // The system's pixel face (the plain system font where it is not installed).
  static Font font(double pointSize);

  // The bounds of the key window (a phone's screen when there is none): a sheet's view covers
  // the window.
  static Rect windowBounds();

  // A panel: the sheet's fill, corners and edge; it keeps touches from what lies below.
  static std::shared_ptr<View> makePanel(Rect frame);
  static std::shared_ptr<Label> makeLabel(std::string text, double pointSize, Color color,
                                          TextAlignment alignment, int lines = 1);
  // A key with a title; `image` (optional) shows at its left.
  static std::shared_ptr<Button> makeKey(std::string title, Rect frame,
                                         std::string_view image = {});
  // The height a label needs for its text at its width.
  static double heightFor(const Label& label);

  // A text of the system ("Cancel", "OK", "Copy Link", "Open in Browser", "Share",
  // "Opening the mail program..."), in the language in use; the key itself when there is none.
  static std::string text(std::string_view key);
};

}  // namespace corvane::ui
