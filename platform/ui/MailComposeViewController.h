#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

enum class MailComposeResult { cancelled, saved, sent, failed };

class MailComposeViewController;

// Hears how composing ended, on the main thread; it usually dismisses the composer.
class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  virtual void mailComposeControllerDidFinish(MailComposeViewController& controller,
                                              MailComposeResult result,
                                              const std::optional<foundation::Error>& error) = 0;
};

// A mail to write and send. On the desktop the draft goes to the desktop's mail program as a
// mailto: link (through the application's URL opening) once the composer is on screen; the
// user sends it from there. The delegate then hears `saved` (the draft is with the mail
// program) or `failed` (the link could not be handed over), on a later main-loop turn.
//
// canSendMail() is whether the application can open mailto: links, that is whether the
// desktop has a mail program. The delegate is held weakly. Main thread only.
class MailComposeViewController : public ViewController {
 public:
  static bool canSendMail();

  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const {
    return delegate_.lock();
  }
  void setToRecipients(std::vector<std::string> recipients) { to_ = std::move(recipients); }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  // The desktop's mail link carries plain text; an HTML body goes as its source text.
  void setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
  }
  const std::vector<std::string>& toRecipients() const { return to_; }
  const std::string& subject() const { return subject_; }
  const std::string& messageBody() const { return body_; }
  bool isBodyHTML() const { return isHTML_; }

  // "mailto:a@b.c?subject=...&body=...", every part percent-encoded, line breaks as CR LF.
  std::string mailtoURL() const;

  // A sheet with the draft's recipients and subject while the mail program takes it.
  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
  std::vector<std::string> to_;
  std::string subject_;
  std::string body_;
  bool isHTML_ = false;
  bool handedOver_ = false;
};

}  // namespace corvane::ui
