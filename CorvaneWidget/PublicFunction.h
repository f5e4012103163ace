#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::ui {
class Label;
}

namespace corvane::today {

// The Today widget's small shared operations: its own weather icon table, the language code,
// response decryption, weekday names, label fonts and number reading. Static members only; no
// member keeps state between calls. Main thread for the label operations, any thread else.
class PublicFunction {
 public:
  // The bundle image of a service phrase: the exact phrases first (with case), then the first
  // keyword ("showers", "rain", "cloud", "thunder", ...) in the lower-cased phrase, else
  // "blank". Always one of 15 image names.
  static std::string weatherIconName(std::string_view phrase);

  // "en", "zhcn", "zhtw" or "cn" from the first preferred localisation (Turkish reads "en").
  static std::string currentLanguageCode();

  // The JSON text of an encrypted service answer, or "" on any failure.
  static std::string decryptResponse(std::string_view text);

  // The localised short name of an English weekday ("Monday" -> "Mon"); "" for other text.
  static std::string weekdayShortName(std::string_view englishWeekday);

  // Chooses the pixel font of `label` for `text`: "Zpix" at `size` when the text holds a Chinese
  // character, else "Minecraft" at the label's current size. An unknown family gives the
  // system font of that size.
  static void applyLabelFont(ui::Label& label, std::string_view text, double size);
  // Gives `label` the family at its current point size (system font when unknown).
  static void setLabelFamily(ui::Label& label, std::string_view family);

  // A whole text read as a finite decimal number ("31.2", "-0.5", "1e2"); nullopt for "",
  // blanks, "nan", "inf" or anything left over.
  static std::optional<double> decimalNumber(std::string_view text);
};

}  // namespace corvane::today
