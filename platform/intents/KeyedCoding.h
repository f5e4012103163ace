#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::intents {

// The keys of an archive: the class an object was archived as, and an intent's parameters.
inline constexpr std::string_view kClassKey = "$class";
inline constexpr std::string_view kParametersKey = "parameters";

class KeyedArchiver;
class KeyedUnarchiver;

// An object that can be archived by key. Secure coding means the object's class says it can
// be decoded safely, and whoever decodes names the classes it accepts, so an archive can only
// ever produce objects of those classes.
class SecureCoding {
 public:
  virtual ~SecureCoding() = default;
  // The plain name the class is archived and looked up under ("Place").
  virtual std::string_view className() const = 0;
  virtual bool supportsSecureCoding() const = 0;
  virtual void encode(KeyedArchiver& coder) const = 0;
};

// Writes one object's values by key. The archive is JSON text: an object holding the class
// name under "$class" and each encoded value under its key, nested objects alike:
//
//   {"$class":"Place","identifier":"Osaka","displayString":"Osaka"}
class KeyedArchiver {
 public:
  explicit KeyedArchiver(std::string_view className);

  void encode(std::string_view key, std::string_view value);
  void encode(std::string_view key, std::int64_t value);
  void encodeObject(std::string_view key, const SecureCoding& object);
  // A group of values of its own under `key` (read back with decodeContainer).
  void encodeContainer(std::string_view key, const KeyedArchiver& container);

  const json::Value& encoded() const { return object_; }

  // The archive of `root`. InvalidInput when the class does not support secure coding or a
  // text is not UTF-8.
  static foundation::Result<std::string> archivedText(const SecureCoding& root);

 private:
  json::Value object_;
};

// The plain names of the classes an archive may be decoded into, each with its decoder.
// Classes register once (a class's own registration function does it); lookups are
// thread-safe.
class ClassRegistry {
 public:
  using Decoder = std::function<std::shared_ptr<const SecureCoding>(const KeyedUnarchiver&)>;

  static void registerClass(std::string name, bool supportsSecureCoding, Decoder decoder);
  // Registers T under T::kClassName, decoded by T's constructor from a coder.
  template <class T>
  static void registerClass() {
    registerClass(std::string(T::kClassName), T::kSupportsSecureCoding,
                  [](const KeyedUnarchiver& coder) { return std::make_shared<const T>(coder); });
  }
  static bool isRegistered(std::string_view name);
  // The decoder of a registered class that supports secure coding; nullptr otherwise.
  static Decoder secureDecoder(std::string_view name);
};

// Reads one archived object's values by key. A value of another type reads as absent.
class KeyedUnarchiver {
 public:
  // What open() reads at most. An archive is a widget's configuration as another process
  // stored it: a few small objects, whose texts (a place's name, twice) stay within the
  // bound of one text.
  static constexpr foundation::JsonLimits kArchiveLimits{
      .maxBytes = 64 * 1024, .maxTextBytes = 4096, .maxDepth = 16, .maxListItems = 64};

  // The archive's root object; Parse error when the text is no archive.
  static foundation::Result<KeyedUnarchiver> open(std::string_view archive);

  const std::string& className() const { return className_; }
  bool containsValue(std::string_view key) const { return object_.contains(key); }
  std::optional<std::string> decodeString(std::string_view key) const;
  std::optional<std::int64_t> decodeInt(std::string_view key) const;
  // The keys of the values in the archive, in order ("$class" left out).
  std::vector<std::string> keys() const;
  // The group of values under `key`; Parse error when there is none.
  foundation::Result<KeyedUnarchiver> decodeContainer(std::string_view key) const;

  // The object under `key`, decoded only when its class is one of `allowedClasses`, is
  // registered and supports secure coding, and is a T. Parse error (naming the class, not the
  // content) otherwise; NotFound when there is no object under the key.
  template <class T>
  foundation::Result<std::shared_ptr<const T>> decodeObject(
      std::string_view key, const std::vector<std::string>& allowedClasses) const {
    auto object = decodeAnyObject(key, allowedClasses);
    if (!object.ok()) return object.error();
    auto typed = std::dynamic_pointer_cast<const T>(*object);
    if (!typed)
      return foundation::Error{foundation::ErrorKind::Parse, "archived object of another type"};
    return typed;
  }

  // Decodes a whole archive whose root is a T (T::kClassName, secure coding, T(coder)).
  template <class T>
  static foundation::Result<T> unarchivedObject(std::string_view archive) {
    static_assert(T::kSupportsSecureCoding, "only classes with secure coding are decoded");
    auto coder = open(archive);
    if (!coder.ok()) return coder.error();
    if (coder->className() != T::kClassName) {
      return foundation::Error{
          foundation::ErrorKind::Parse,
          "archive holds a " + coder->className() + ", not a " + std::string(T::kClassName)};
    }
    return T(*coder);
  }

 private:
  KeyedUnarchiver(json::Value object, std::string className)
      : object_(std::move(object)), className_(std::move(className)) {}
  foundation::Result<std::shared_ptr<const SecureCoding>> decodeAnyObject(
      std::string_view key, const std::vector<std::string>& allowedClasses) const;
  static foundation::Result<KeyedUnarchiver> fromValue(const json::Value& value);

  json::Value object_;
  std::string className_;
};

}  // namespace corvane::intents
