/*
 * Turns SecureCoding objects into JSON archives and back. KeyedArchiver writes a JSON object
 * tagged with its class name under "$class", and KeyedUnarchiver reads such objects after bounding
 * and parsing the text. A process-wide registry maps class names to decoders. decodeAnyObject
 * decodes a nested object only after checking, in order, that it is present, is shaped as an
 * archive, is named in the caller's allow-list, and is registered with secure coding.
 */
#include "platform/intents/KeyedCoding.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/foundation/JsonLimits.h"

namespace corvane::intents {

using foundation::Error;
using foundation::ErrorKind;
using foundation::Result;

namespace {

struct Registration {
  bool supportsSecureCoding = false;
  ClassRegistry::Decoder decoder;
};

struct Registry {
  std::mutex mutex;
  // std::less<> lets lookups take a string_view without building a std::string key.
  std::map<std::string, Registration, std::less<>> classes;
};

Registry& registry() {
  // A function-local static is built on first use, and the language serializes that first use, so
  // the first registration or lookup from any thread builds it exactly once.
  static Registry r;
  return r;
}

}  // namespace

// ---- KeyedArchiver ------------------------------------------------------------------------

KeyedArchiver::KeyedArchiver(std::string_view className) : object_(json::Value::object()) {
  object_.set(kClassKey, className);
}

void KeyedArchiver::encode(std::string_view key, std::string_view value) {
  object_.set(key, value);
}

void KeyedArchiver::encode(std::string_view key, std::int64_t value) {
  object_.set(key, value);
}

void KeyedArchiver::encodeObject(std::string_view key, const SecureCoding& object) {
  // The nested archiver starts with the object's own className(), so the child carries its own
  // "$class" that decodeAnyObject later checks.
  KeyedArchiver nested(object.className());
  object.encode(nested);
  object_.set(key, nested.encoded());
}

void KeyedArchiver::encodeContainer(std::string_view key, const KeyedArchiver& container) {
  object_.set(key, container.encoded());
}

Result<std::string> KeyedArchiver::archivedText(const SecureCoding& root) {
  // Refused before anything is encoded, so a class without secure coding never yields archive
  // text.
  if (!root.supportsSecureCoding()) {
    return Error{ErrorKind::InvalidInput,
                 std::string(root.className()) + " does not support secure coding"};
  }
  KeyedArchiver coder(root.className());
  root.encode(coder);
  return coder.encoded().renderCompact();
}

// ---- ClassRegistry ------------------------------------------------------------------------

void ClassRegistry::registerClass(std::string name, bool supportsSecureCoding, Decoder decoder) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Registering a name again replaces the earlier registration.
  r.classes[std::move(name)] = Registration{supportsSecureCoding, std::move(decoder)};
}

bool ClassRegistry::isRegistered(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.classes.find(name) != r.classes.end();
}

ClassRegistry::Decoder ClassRegistry::secureDecoder(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.classes.find(name);
  if (found == r.classes.end() || !found->second.supportsSecureCoding) return nullptr;
  // The decoder is returned by value, so the caller runs it after the lock is released.
  return found->second.decoder;
}

// ---- KeyedUnarchiver ----------------------------------------------------------------------

Result<KeyedUnarchiver> KeyedUnarchiver::fromValue(const json::Value& value) {
  if (!value.isObject() || !value[kClassKey].isString()) {
    return Error{ErrorKind::Parse, "not an archived object"};
  }
  return KeyedUnarchiver(value, value[kClassKey].asText());
}

Result<KeyedUnarchiver> KeyedUnarchiver::open(std::string_view archive) {
  // Limits are checked on the raw text before parsing, so an archive over 64 KiB or deeper than 16
  // levels is refused unparsed.
  if (auto bounded = kArchiveLimits.check(archive); !bounded) {
    return Error{ErrorKind::Parse, "archive refused: " + bounded.error().message};
  }
  auto parsed = json::tryParse(archive);
  if (!parsed.ok()) return Error{ErrorKind::Parse, "archive is not readable"};
  return fromValue(*parsed);
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) const {
  const json::Value value = object_[key];
  if (!value.isString()) return std::nullopt;
  return value.asText();
}

std::optional<std::int64_t> KeyedUnarchiver::decodeInt(std::string_view key) const {
  const json::Value value = object_[key];
  if (!value.isInteger()) return std::nullopt;
  return value.asInt64();
}

std::vector<std::string> KeyedUnarchiver::keys() const {
  std::vector<std::string> names = object_.keys();
  // Dropping "$class" leaves only the values the object encoded, with their order kept.
  names.erase(std::remove(names.begin(), names.end(), kClassKey), names.end());
  return names;
}

Result<KeyedUnarchiver> KeyedUnarchiver::decodeContainer(std::string_view key) const {
  return fromValue(object_[key]);
}

Result<std::shared_ptr<const SecureCoding>> KeyedUnarchiver::decodeAnyObject(
    std::string_view key, const std::vector<std::string>& allowedClasses) const {
  if (!object_.contains(key)) return Error{ErrorKind::NotFound, "no archived object"};
  auto nested = fromValue(object_[key]);
  if (!nested.ok()) return nested.error();
  const std::string& name = nested->className();
  // The allow-list is checked before the registry, so a registered class is still refused where
  // the caller did not name it. With allowedClasses {"Place"}, an archived "$class":"Other" fails
  // here.
  if (std::find(allowedClasses.begin(), allowedClasses.end(), name) == allowedClasses.end()) {
    return Error{ErrorKind::Parse, "archived class " + name + " is not allowed here"};
  }
  auto decoder = ClassRegistry::secureDecoder(name);
  if (!decoder) {
    return Error{ErrorKind::Parse, "archived class " + name + " cannot be decoded securely"};
  }
  return decoder(*nested);
}

}  // namespace corvane::intents
