#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/base/Check.h"

namespace corvane::foundation {

// The kinds of failure the system expects and handles; programmer mistakes are not errors,
// they stop the program.
enum class ErrorKind {
  NotFound,
  InvalidInput,
  Io,
  Network,
  Timeout,
  Refused,
  Tls,
  HttpStatus,
  Parse,
  Crypto,
  Storage,
  Unavailable,
  Cancelled,
};

// A failure value: a small kind and a message. The message never holds a secret or a URL.
struct Error {
  ErrorKind kind = ErrorKind::InvalidInput;
  std::string message;
  int code = 0;  // e.g. the HTTP status for ErrorKind::HttpStatus
};

// A value or an error. Accessing the wrong alternative is a programmer's mistake and aborts.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return checked<0>(); }
  const T& value() const& { return checked<0>(); }
  T&& value() && { return std::move(checked<0>()); }
  const Error& error() const { return checked<1>(); }
  T valueOr(T fallback) const { return ok() ? std::get<0>(v_) : std::move(fallback); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

 private:
  template <std::size_t I>
  auto& checked() {
    CORVANE_CHECK(v_.index() == I, kWrongAlternative[I]);
    return std::get<I>(v_);
  }
  template <std::size_t I>
  const auto& checked() const {
    CORVANE_CHECK(v_.index() == I, kWrongAlternative[I]);
    return std::get<I>(v_);
  }
  static constexpr const char* kWrongAlternative[] = {"the value of a failed Result",
                                                      "the error of a successful Result"};
  std::variant<T, Error> v_;
};

// Result of an operation with no value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok() {
  return Unit{};
}

inline Error makeError(ErrorKind kind, std::string message, int code = 0) {
  return Error{kind, std::move(message), code};
}

}  // namespace corvane::foundation
