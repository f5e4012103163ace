#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/ExtensionMessage.h"
#include "platform/extensions/ExtensionService.h"
#include "platform/intents/ConfigurationOptionsProvider.h"

namespace corvane::extensions {

// An intents extension's answers while a widget's configuration is edited, the "intents"
// service:
//
//   options  {"configuration": archived intent or "", "parameter"}
//            -> {"options": [{"identifier"?, "displayString"}, ...]}
//
// A reply holds the options in the provider's order as far as kMaxOptionsBytes of their JSON
// go, so that a list of any length answers with the first of it rather than a message past
// the bound (one console line counts what was left out). Lives in the extension's process;
// main thread.
class IntentsService final : public ExtensionService {
 public:
  static constexpr std::string_view kServiceName = "intents";
  // A message's bound, less room for the reply's own members: about 18,000 places of ten
  // letters.
  static constexpr std::size_t kMaxOptionsBytes = kMaxHeaderBytes - 4096;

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
