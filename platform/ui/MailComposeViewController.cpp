/*
 * Turns the draft's recipients, subject and body into a mailto: link and hands it to the
 * application's URL opening. loadView shows a sheet with the draft while this happens. On the
 * first viewDidAppear the link is opened, and the outcome goes to the delegate: opened maps to
 * saved, and anything else to failed with an error. handedOver_ makes sure the link is handed over
 * once, however often the composer reappears.
 */
#include "platform/ui/MailComposeViewController.h"

#include <cstdio>

#include "platform/ui/Application.h"
#include "platform/ui/SheetView.h"
#include "platform/ui/SystemSheet.h"

namespace corvane::ui {
namespace {

// Percent-encodes all but the unreserved characters (and `keep`).
std::string encoded(const std::string& text, std::string_view keep = {}) {
  std::string out;
  // Bytes are checked one by one, so each byte of a multi-byte UTF-8 character is escaped on its
  // own. A space becomes "%20".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos;
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // "%" and two hex digits plus the terminator fill exactly four chars.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

// Mail lines end in CR LF.
std::string withMailLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A bare LF gets a CR before it, and an existing CR LF is left alone. So "a\nb" becomes
    // "a\r\nb", which later encodes as "a%0D%0Ab".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

bool MailComposeViewController::canSendMail() {
  return Application::shared().canOpenURL("mailto:");
}

std::string MailComposeViewController::mailtoURL() const {
  std::string url = "mailto:";
  // Only recipients keep "@" unescaped. Recipients are joined by commas, and an empty list leaves
  // just "mailto:".
  for (std::size_t i = 0; i < to_.size(); ++i) url += (i ? "," : "") + encoded(to_[i], "@");
  // The first field present starts the query with '?' and any later one follows '&'. Empty subject
  // or body fields are left out entirely.
  char separator = '?';
  if (!subject_.empty()) {
    url += separator + std::string("subject=") + encoded(withMailLineBreaks(subject_));
    separator = '&';
  }
  if (!body_.empty()) url += separator + std::string("body=") + encoded(withMailLineBreaks(body_));
  return url;
}

void MailComposeViewController::loadView() {
  const Rect frame = SystemSheet::windowBounds();
  auto sheet = SheetView::make(frame, SheetView::Placement::centre, 340);
  sheet->addText(SystemSheet::makeLabel(SystemSheet::text("New Message"), 18,
                                        SystemSheet::textColor(), TextAlignment::left));
  std::string to;
  // For display the recipients are joined with ", ". Empty lines, meaning no recipients or no
  // subject, get no label.
  for (const auto& recipient : to_) to += (to.empty() ? "" : ", ") + recipient;
  for (const std::string& line : {to, subject_}) {
    if (line.empty()) continue;
    sheet->addText(
        SystemSheet::makeLabel(line, 14, SystemSheet::textColor(), TextAlignment::left, 2));
  }
  sheet->addText(SystemSheet::makeLabel(SystemSheet::text("Opening the mail program..."), 14,
                                        SystemSheet::dimTextColor(), TextAlignment::left, 2));
  setView(sheet);
}

void MailComposeViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Reappearing, for example after another screen covered the sheet, must not send the draft
  // again.
  if (handedOver_) return;
  handedOver_ = true;
  // The callback holds the controller weakly, so if the controller is gone by the time opening
  // finishes, nothing is reported.
  std::weak_ptr<ViewController> weak = weak_from_this();
  Application::shared().open(mailtoURL(), [weak](bool opened) {
    auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock());
    if (!self) return;
    auto delegate = self->mailComposeDelegate();
    // Without a live delegate the outcome is dropped.
    if (!delegate) return;
    std::optional<foundation::Error> error;
    if (!opened) {
      error = foundation::makeError(foundation::ErrorKind::Unavailable,
                                    "the mail program could not take the message");
    }
    delegate->mailComposeControllerDidFinish(
        *self, opened ? MailComposeResult::saved : MailComposeResult::failed, error);
  });
}

}  // namespace corvane::ui
