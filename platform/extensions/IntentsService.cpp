/*
 * Carries configuration options both ways. `IntentsService`, in the extension, asks its provider
 * and turns the INObjects into JSON entries. `RemoteOptionsProvider`, in the host, sends the same
 * "options" request over a channel and turns the JSON back into INObjects.
 */
#include "platform/extensions/IntentsService.h"

#include <string>

#include "platform/foundation/Console.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;

void IntentsService::handle(std::string_view method, const json::Value& arguments,
                            ReplyCallback reply) {
  // Any method but "options" answers NotFound.
  if (method != "options") return reply(makeError(ErrorKind::NotFound, "no such method"));
  const std::string configuration = arguments["configuration"].asText();
  const std::string parameter = arguments["parameter"].asText();
  provider_->provideOptions(
      configuration, parameter, [reply](foundation::Result<std::vector<intents::INObject>> found) {
        if (!found) return reply(found.error());
        json::Value options = json::Value::array();
        // `bytes` grows for every option, kept or not, so once the bound is passed all later
        // options are left out and the reply keeps a prefix. Example: with a bound of 100 and
        // entries of 40 bytes, the sums 41, 82 and 123 keep two and drop the third.
        std::size_t bytes = 0;
        std::size_t leftOut = 0;
        for (const auto& option : *found) {
          json::Value entry = json::Value::object({{"displayString", option.displayString()}});
          if (option.identifier()) entry.set("identifier", *option.identifier());
          // Lenient, as the message itself is written: a text that is not UTF-8 still counts.
          const auto text = entry.render({.indent = -1, .sortedKeys = false, .lenient = true});
          // A failed render counts as one byte, for its comma.
          bytes += text.valueOr("").size() + 1;  // and its comma
          if (bytes > kMaxOptionsBytes) {
            ++leftOut;
            continue;
          }
          options.append(std::move(entry));
        }
        if (leftOut > 0) {
          foundation::Console::print("intents: " + std::to_string(leftOut) +
                                     " options left out, past what one reply holds");
        }
        Reply answer;
        answer.result = json::Value::object({{"options", std::move(options)}});
        reply(std::move(answer));
      });
}

void RemoteOptionsProvider::provideOptions(std::string_view intentArchive,
                                           std::string_view parameter,
                                           OptionsCompletion completion) {
  channel_->request(
      IntentsService::kServiceName, "options",
      json::Value::object(
          {{"configuration", std::string(intentArchive)}, {"parameter", std::string(parameter)}}),
      [completion = std::move(completion)](ReplyResult answer) {
        if (!answer) return completion(answer.error());
        const json::Value options = answer->result["options"];
        if (!options.isArray()) return completion(makeError(ErrorKind::Parse, "no options"));
        std::vector<intents::INObject> found;
        for (const json::Value& option : options.asArray()) {
          // One option without a string `displayString` fails the whole answer; an identifier that
          // is not a string is dropped.
          if (!option["displayString"].isString()) {
            return completion(makeError(ErrorKind::Parse, "an option without a name"));
          }
          std::optional<std::string> identifier;
          if (option["identifier"].isString()) identifier = option["identifier"].asText();
          found.emplace_back(identifier, option["displayString"].asText());
        }
        completion(std::move(found));
      });
}

}  // namespace corvane::extensions
