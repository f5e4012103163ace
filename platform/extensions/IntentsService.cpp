#include "platform/extensions/IntentsService.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;

void IntentsService::handle(std::string_view method, const nlohmann::json& arguments,
                            ReplyCallback reply) {
  if (method != "options") return reply(makeError(ErrorKind::NotFound, "no such method"));
  const std::string configuration = arguments.value("configuration", "");
  const std::string parameter = arguments.value("parameter", "");
  provider_->provideOptions(configuration, parameter,
                            [reply](foundation::Result<std::vector<intents::INObject>> found) {
                              if (!found) return reply(found.error());
                              nlohmann::json options = nlohmann::json::array();
                              for (const auto& option : *found) {
                                nlohmann::json entry = {{"displayString", option.displayString()}};
                                if (option.identifier()) entry["identifier"] = *option.identifier();
                                options.push_back(std::move(entry));
                              }
                              Reply answer;
                              answer.result = {{"options", std::move(options)}};
                              reply(std::move(answer));
                            });
}

void RemoteOptionsProvider::provideOptions(std::string_view intentArchive,
                                           std::string_view parameter,
                                           OptionsCompletion completion) {
  channel_->request(
      IntentsService::kServiceName, "options",
      {{"configuration", std::string(intentArchive)}, {"parameter", std::string(parameter)}},
      [completion = std::move(completion)](ReplyResult answer) {
        if (!answer) return completion(answer.error());
        const auto options = answer->result.value("options", nlohmann::json());
        if (!options.is_array()) return completion(makeError(ErrorKind::Parse, "no options"));
        std::vector<intents::INObject> found;
        for (const auto& option : options) {
          if (!option.is_object() || !option.value("displayString", nlohmann::json()).is_string()) {
            return completion(makeError(ErrorKind::Parse, "an option without a name"));
          }
          std::optional<std::string> identifier;
          if (option.contains("identifier") && option["identifier"].is_string()) {
            identifier = option["identifier"].get<std::string>();
          }
          found.emplace_back(identifier, option["displayString"].get<std::string>());
        }
        completion(std::move(found));
      });
}

}  // namespace corvane::extensions
