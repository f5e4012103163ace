/*
 * Connects a placed widget's stored configuration to the intents extension. load reads which
 * intent parameter has dynamic options, and options forwards a widget's archive to the provider.
 * choose writes the user's pick into the archive, checks that it reads back, stores it and reloads
 * the timeline. withParameter edits the archive as JSON, so parameters this process has no class
 * for pass through untouched.
 */
#include "platform/intents/WidgetConfigurationService.h"

#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/intents/KeyedCoding.h"

namespace corvane::intents {

using foundation::Error;
using foundation::ErrorKind;
using foundation::Result;

namespace {

constexpr std::string_view kParametersClass = "INParameters";

// An object archived under the class the definition names, whatever class it came as.
class NamedObject final : public INObject {
 public:
  // Keeps the three values of the copied object and reports the given class name instead of its
  // own.
  NamedObject(const INObject& object, std::string className)
      : INObject(object), className_(std::move(className)) {}
  std::string_view className() const override { return className_; }

 private:
  std::string className_;
};

}  // namespace

Result<ConfigurationDefinition> ConfigurationDefinition::load(const std::filesystem::path& file) {
  const auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) return Error{ErrorKind::NotFound, "no intent definition " + file.filename().string()};
  const json::Value document = json::parse(*text);
  ConfigurationDefinition definition;
  definition.intentClass = document["className"].asText();
  for (const json::Value& parameter : document["parameters"].asArray()) {
    // Only the first parameter with dynamicOptions true is used; the break below stops at it.
    if (!parameter["dynamicOptions"].asBool()) continue;
    definition.parameter = parameter["name"].asText();
    const std::string type = parameter["type"].asText();
    definition.parameterClass = type;
    // The type name is the class unless a declared type of that name gives a className. With type
    // "PlaceType" and a declared {"name":"PlaceType","className":"Place"}, the class becomes
    // "Place". When several match, the last one wins.
    for (const json::Value& declared : document["types"].asArray()) {
      if (declared["name"].asText() == type)
        definition.parameterClass = declared["className"].asText();
    }
    break;
  }
  if (definition.intentClass.empty() || definition.parameter.empty() ||
      definition.parameterClass.empty()) {
    return Error{ErrorKind::InvalidInput,
                 file.filename().string() + " names no parameter with dynamic options"};
  }
  return definition;
}

WidgetConfigurationService::WidgetConfigurationService(
    std::shared_ptr<ConfigurationOptionsProvider> provider, ConfigurationDefinition definition,
    Placement placement)
    : provider_(std::move(provider)),
      definition_(std::move(definition)),
      placement_(std::move(placement)) {}

void WidgetConfigurationService::options(std::string_view widget,
                                         ConfigurationOptionsProvider::OptionsCompletion done) {
  const auto archive = placement_.configuration(widget);
  if (!archive) {
    // The error is posted to the main loop instead of being called here, so on this path done runs
    // after options() returns.
    foundation::MainLoop::main().async([done = std::move(done)] {
      done(Error{ErrorKind::NotFound, "no such placed widget"});
    });
    return;
  }
  provider_->provideOptions(*archive, definition_.parameter, std::move(done));
}

foundation::Status WidgetConfigurationService::choose(std::string_view widget,
                                                      const INObject& chosen) {
  const auto archive = placement_.configuration(widget);
  if (!archive) return Error{ErrorKind::NotFound, "no such placed widget"};
  auto updated = withParameter(*archive, definition_, chosen);
  if (!updated.ok()) return updated.error();
  // Never stored when the widget's own reader would refuse it (a place's name past the bound
  // of a text): the widget keeps the place it had.
  if (auto readable = KeyedUnarchiver::open(*updated); !readable.ok())
    return Error{ErrorKind::InvalidInput,
                 "the configuration would not be read back (" + readable.error().message + ")"};
  // Storing comes after the read-back check and before the reload, so a failed store returns here
  // and the timeline is not asked for again.
  if (auto stored = placement_.store(widget, std::move(updated).value()); !stored.ok()) {
    return stored;
  }
  if (placement_.reloadTimeline) placement_.reloadTimeline(widget);
  return foundation::ok();
}

Result<std::string> WidgetConfigurationService::withParameter(
    std::string_view archive, const ConfigurationDefinition& definition, const INObject& chosen) {
  // The archive is worked on as it is stored, so parameters this process has no class for
  // are kept as they were.
  json::Value root = archive.empty() ? json::Value() : json::parse(archive);
  // A root that is not an object, or that holds another intent class, is replaced by a bare one
  // and loses whatever it held.
  if (!root.isObject() || root[kClassKey].asText() != definition.intentClass) {
    root = json::Value::object({{std::string(kClassKey), definition.intentClass}});
  }
  json::Value parameters = root[kParametersKey];
  if (!parameters.isObject()) {
    parameters = json::Value::object({{std::string(kClassKey), std::string(kParametersClass)}});
  }
  // The archiver is tagged with the definition's class, so the stored "$class" is that class
  // whatever class chosen came as.
  KeyedArchiver object(definition.parameterClass);
  NamedObject(chosen, definition.parameterClass).encode(object);
  // Only the definition's parameter key is replaced; the other members of parameters, and its
  // "$class", stay as they were.
  parameters.set(definition.parameter, object.encoded());
  root.set(kParametersKey, parameters);
  return root.renderCompact();
}

}  // namespace corvane::intents
