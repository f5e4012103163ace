/*
 * Tests MailComposeViewController, which turns a draft into one mailto URL and hands it to the
 * Application URL handler instead of sending mail itself. installMailProgram installs an open
 * handler that records each URL it receives, and a canOpen check that accepts mailto only when a
 * program is present. Application is reset on both sides of each test. Presenting the controller
 * hands the URL over on a later loop turn; the delegate then hears saved, or failed with an error,
 * and dismisses the controller.
 */
#include "platform/ui/MailComposeViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class RecordingMailDelegate : public MailComposeViewControllerDelegate {
 public:
  void mailComposeControllerDidFinish(MailComposeViewController& controller,
                                      MailComposeResult result,
                                      const std::optional<foundation::Error>& error) override {
    results.push_back(result);
    hadError.push_back(error.has_value());
    controller.dismiss(true);
  }
  std::vector<MailComposeResult> results;
  std::vector<bool> hadError;
};

class MailComposeViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::shared().resetForTesting(); }
  void TearDown() override { Application::shared().resetForTesting(); }

  // A mail program that takes the link (or not), as the desktop's URL opening reports it.
  void installMailProgram(bool present, bool accepts = true) {
    Application::shared().setURLHandler(
        [this, accepts](const std::string& url) {
          handed.push_back(url);
          return accepts;
        },
        [present](const std::string& url) { return present && url.starts_with("mailto:"); });
  }
  std::shared_ptr<MailComposeViewController> feedbackMail() {
    auto mail = std::make_shared<MailComposeViewController>();
    mail->setMailComposeDelegate(delegate);
    mail->setToRecipients({"feedback+app@corvane.example"});
    mail->setSubject("Corvane - 意见反馈");
    mail->setMessageBody("\n\n\n\n\n\nCorvane,Version 1.0.0,desktop,12", false);
    return mail;
  }

  testing::TestEnvironment env;
  std::shared_ptr<RecordingMailDelegate> delegate = std::make_shared<RecordingMailDelegate>();
  std::vector<std::string> handed;
};

TEST_F(MailComposeViewControllerTest, canSendOnlyWhereTheDesktopHasAMailProgram) {
  // With no URL handler installed, mail cannot be sent.
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  installMailProgram(false);
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  installMailProgram(true);
  EXPECT_TRUE(MailComposeViewController::canSendMail());
}

TEST_F(MailComposeViewControllerTest, theDraftBecomesOneSafelyEncodedMailtoLink) {
  // '+' becomes %2B, spaces %20, the UTF-8 subject is percent-encoded byte by byte, each newline
  // in the body becomes %0D%0A and commas become %2C.
  EXPECT_EQ(feedbackMail()->mailtoURL(),
            "mailto:feedback%2Bapp@corvane.example?subject=Corvane%20-%20%E6%84%8F%E8%A7%81%E5%8F"
            "%8D%E9%A6%88&body=%0D%0A%0D%0A%0D%0A%0D%0A%0D%0A%0D%0ACorvane%2CVersion%201.0.0%2C"
            "desktop%2C12");
  MailComposeViewController bare;
  bare.setToRecipients({"a@b.example", "c@d.example"});
  // Several recipients are joined with a plain comma, and no query part is added when there is no
  // subject or body.
  EXPECT_EQ(bare.mailtoURL(), "mailto:a@b.example,c@d.example");
  // Characters that could end the address part or start a new field are encoded.
  bare.setToRecipients({"x@y.example?cc=z@evil.example&body=hi"});
  EXPECT_EQ(bare.mailtoURL(), "mailto:x@y.example%3Fcc%3Dz@evil.example%26body%3Dhi");
}

TEST_F(MailComposeViewControllerTest, presentingHandsTheDraftOverAndTheDelegateHearsLater) {
  struct Case {
    bool accepts;
    MailComposeResult result;
  };
  for (const Case& c :
       {Case{true, MailComposeResult::saved}, Case{false, MailComposeResult::failed}}) {
    SCOPED_TRACE(c.accepts);
    installMailProgram(true, c.accepts);
    handed.clear();
    delegate->results.clear();
    delegate->hadError.clear();
    auto screen = std::make_shared<ViewController>();
    auto mail = feedbackMail();
    screen->present(mail, true);
    // Nothing is handed over during present itself, only on a later loop turn.
    EXPECT_TRUE(handed.empty());
    env.runUntilIdle();
    EXPECT_EQ(handed, std::vector<std::string>{mail->mailtoURL()});
    EXPECT_EQ(delegate->results, std::vector<MailComposeResult>{c.result});
    EXPECT_EQ(delegate->hadError, std::vector<bool>{!c.accepts});
    // The delegate's dismiss in mailComposeControllerDidFinish clears the presentation.
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "the delegate dismissed it";
  }
}

}  // namespace
}  // namespace corvane::ui
