// A small result type: a value or an error, never both. Failures are values here,
// not exceptions across module lines.
#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace support {

template <class E>
struct Failure {
  E error;
};

// fail("text") builds the error side of any Result whose error type accepts it.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return Failure<std::decay_t<E>>{std::forward<E>(error)};
}
inline Failure<std::string> fail(const char* error) {
  return Failure<std::string>{error};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F> failure) : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return checked_value(); }
  const T& value() const& { return const_cast<Result*>(this)->checked_value(); }
  T&& value() && { return std::move(checked_value()); }
  T* operator->() { return &checked_value(); }
  const T* operator->() const { return &const_cast<Result*>(this)->checked_value(); }
  T& operator*() & { return checked_value(); }
  const T& operator*() const& { return const_cast<Result*>(this)->checked_value(); }

  const E& error() const& {
    if (ok()) std::abort();  // asking a success for its error is a programming fault
    return std::get<1>(data_);
  }
  E&& error() && {
    if (ok()) std::abort();
    return std::move(std::get<1>(data_));
  }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(data_) : T(std::forward<U>(fallback));
  }

 private:
  T& checked_value() {
    if (!ok()) std::abort();  // reading the value of a failure is a programming fault
    return std::get<0>(data_);
  }
  std::variant<T, E> data_;
};

// A result with no value: success or an error.
using Unit = std::monostate;
template <class E = std::string>
using Status = Result<Unit, E>;
inline Status<> ok_status() {
  return Unit{};
}

}  // namespace support
