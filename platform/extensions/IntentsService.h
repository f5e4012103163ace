#pragma once

#include <memory>
#include <string>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/ExtensionService.h"
#include "platform/intents/ConfigurationOptionsProvider.h"

namespace corvane::extensions {

// An intents extension's answers while a widget's configuration is edited, the "intents"
// service:
//
//   options  {"configuration": archived intent or "", "parameter"}
//            -> {"options": [{"identifier"?, "displayString"}, ...]}
//
// Lives in the extension's process; main thread.
class IntentsService final : public ExtensionService {
 public:
  static constexpr std::string_view kServiceName = "intents";

  explicit IntentsService(std::shared_ptr<intents::ConfigurationOptionsProvider> provider)
      : provider_(std::move(provider)) {}

  std::string name() const override { return std::string(kServiceName); }
  void handle(std::string_view method, const json::Value& arguments, ReplyCallback reply) override;

 private:
  std::shared_ptr<intents::ConfigurationOptionsProvider> provider_;
};

// The host's side: the options of an intents extension in another process, asked over a
// channel. Answers come once, later; a malformed answer is a Parse error. Main thread.
class RemoteOptionsProvider final : public intents::ConfigurationOptionsProvider {
 public:
  explicit RemoteOptionsProvider(std::shared_ptr<ExtensionChannel> channel)
      : channel_(std::move(channel)) {}
  void provideOptions(std::string_view intentArchive, std::string_view parameter,
                      OptionsCompletion completion) override;

 private:
  std::shared_ptr<ExtensionChannel> channel_;
};

}  // namespace corvane::extensions
