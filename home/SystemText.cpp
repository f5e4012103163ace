/*
 * Translates the system's own captions and writes day headings in the device's language, which
 * each call reads afresh from the main bundle's first preferred localization. systemText looks the
 * English caption up in a fixed table, and systemDateText formats a day from a template in the
 * current time zone.
 */
#include "home/SystemText.h"

#include <array>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::home {

namespace {

std::string deviceLanguage() {
  return foundation::Bundle::main().preferredLocalizations().front();
}

struct Caption {
  std::string_view english;
  std::string_view simplified;
  std::string_view traditional;
};

constexpr std::array kCaptions{
    Caption{"Today", "今天", "今天"},
    Caption{"Show more", "显示更多", "顯示更多"},
    Caption{"Show less", "显示更少", "顯示更少"},
    Caption{"Choose a Place", "选择地点", "選擇地點"},
    Caption{"No saved places in the app", "App 中没有保存的地点", "App 中沒有儲存的地點"},
    Caption{"Cancel", "取消", "取消"},
};

}  // namespace

std::string systemText(std::string_view english) {
  const std::string language = deviceLanguage();
  for (const auto& caption : kCaptions) {
    if (caption.english != english) continue;
    // Only the exact tags match: "zh-Hans-CN" or "fr" reaches the break and gets the English
    // caption back, as does a caption not in the table.
    if (language == "zh-Hans") return std::string(caption.simplified);
    if (language == "zh-Hant") return std::string(caption.traditional);
    break;
  }
  return std::string(english);
}

std::string systemDateText(double seconds) {
  const std::string locale = foundation::DateFormatter::localeForLanguage(deviceLanguage());
  return foundation::DateFormatter::withTemplate("MMMMEEEEd", locale,
                                                 foundation::TimeZoneInfo::currentIdentifier())
      .string(seconds);
}

}  // namespace corvane::home
