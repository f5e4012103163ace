#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/intents/INObject.h"
#include "platform/intents/KeyedCoding.h"

namespace corvane::intents {

// An opaque activity a response can hand on to the app (only its type is kept).
struct UserActivity {
  std::string activityType;
  bool operator==(const UserActivity&) const = default;
};

// A request the system passes between processes: parameters held by name, each an object of
// the app's own type or absent. Subclasses name their intent and read and write their
// parameters through the accessors below; they add no fields. Archived with secure coding:
// each parameter is decoded only into the classes the subclass allows. A value type (copies
// share the parameter objects, which never change); any thread.
class INIntent : public SecureCoding {
 public:
  static constexpr bool kSupportsSecureCoding = true;

  INIntent() = default;
  // Decoded: every parameter whose object is of an allowed class; a parameter that does not
  // decode is left absent.
  INIntent(const KeyedUnarchiver& coder, const std::vector<std::string>& allowedClasses);

  std::shared_ptr<const INObject> parameterValue(std::string_view name) const;
  // nullptr removes the parameter.
  void setParameterValue(std::string_view name, std::shared_ptr<const INObject> value);
  std::vector<std::string> parameterNames() const;

  bool supportsSecureCoding() const override { return kSupportsSecureCoding; }
  void encode(KeyedArchiver& coder) const override;

 private:
  std::map<std::string, std::shared_ptr<const INObject>, std::less<>> parameters_;
};

// What an intent's handler answers. Subclasses add their response code.
class INIntentResponse : public SecureCoding {
 public:
  static constexpr bool kSupportsSecureCoding = true;

  INIntentResponse() = default;
  explicit INIntentResponse(const KeyedUnarchiver& coder);

  const std::optional<UserActivity>& userActivity() const { return userActivity_; }
  void setUserActivity(std::optional<UserActivity> activity) {
    userActivity_ = std::move(activity);
  }

  bool supportsSecureCoding() const override { return kSupportsSecureCoding; }
  void encode(KeyedArchiver& coder) const override;

 private:
  std::optional<UserActivity> userActivity_;
};

// The principal object of an intents extension: the system asks it for the object that
// handles an intent. By default that is the extension itself.
class INExtension : public std::enable_shared_from_this<INExtension> {
 public:
  virtual ~INExtension() = default;
  virtual std::shared_ptr<void> handler(const INIntent& intent);
};

}  // namespace corvane::intents
