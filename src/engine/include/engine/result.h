// The result of anything that can fail: a value, or the error that says why
// there is none. Result<void, E> is a success that carries nothing.
//
// The names are those of std::expected, which the program can take once it
// builds as C++23: has_value() or a test as bool, value() or * and -> for
// the value, error() for the error, value_or() and error_or(). An error is
// made with Unexpected(reason), like std::unexpected. The error type is the
// reason as the code at hand keeps it: UTF-8 std::string in the engine (the
// default), QString in the canvas and the window, or a small struct where
// callers also branch on a kind of failure.
//
// Reading the value of an error, or the error of a value, is a fault in the
// caller: every build stops on it with a line on standard error (a release
// build too, which would otherwise read a value that is not there); no
// exception is thrown.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kresmar {

// The error of a result, on its way in: `return Unexpected(reason);`.
template <typename E>
class Unexpected {
 public:
  constexpr explicit Unexpected(E error) : error_(std::move(error)) {}

  constexpr E& error() & { return error_; }
  constexpr const E& error() const& { return error_; }
  constexpr E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <typename T, typename E = std::string>
class Result;

namespace result_detail {
template <typename U>
inline constexpr bool kIsUnexpected = false;
template <typename G>
inline constexpr bool kIsUnexpected<Unexpected<G>> = true;
template <typename U>
inline constexpr bool kIsResult = false;
template <typename T, typename E>
inline constexpr bool kIsResult<Result<T, E>> = true;

// Stops the program on a read of the wrong side of a result.
[[noreturn]] inline void WrongSide(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}
inline constexpr char kValueOfError[] = "the value of a result that is an error";
inline constexpr char kErrorOfValue[] = "the error of a result that is a value";
}  // namespace result_detail

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  // A default-made result holds a default-made value, as std::expected's.
  constexpr Result() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}

  template <typename U = T>
  requires(!result_detail::kIsResult<std::remove_cvref_t<U>> &&
           !result_detail::kIsUnexpected<std::remove_cvref_t<U>> &&
           std::is_constructible_v<T, U>) constexpr explicit(!std::is_convertible_v<U, T>)
      Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <typename G>
  requires std::is_constructible_v<E, const G&>
  constexpr Result(const Unexpected<G>& error) : state_(std::in_place_index<1>, error.error()) {}
  template <typename G>
  requires std::is_constructible_v<E, G>
  constexpr Result(Unexpected<G>&& error)
      : state_(std::in_place_index<1>, std::move(error).error()) {}

  constexpr bool has_value() const noexcept { return state_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  constexpr T& value() & { return *Value(this); }
  constexpr const T& value() const& { return *Value(this); }
  constexpr T&& value() && { return std::move(*Value(this)); }
  constexpr T& operator*() & { return *Value(this); }
  constexpr const T& operator*() const& { return *Value(this); }
  constexpr T&& operator*() && { return std::move(*Value(this)); }
  constexpr T* operator->() { return Value(this); }
  constexpr const T* operator->() const { return Value(this); }

  template <typename U = T>
  constexpr T value_or(U&& other) const& {
    return has_value() ? **this : static_cast<T>(std::forward<U>(other));
  }
  template <typename U = T>
  constexpr T value_or(U&& other) && {
    return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(other));
  }

  constexpr E& error() & { return *Error(this); }
  constexpr const E& error() const& { return *Error(this); }
  constexpr E&& error() && { return std::move(*Error(this)); }
  template <typename G = E>
  constexpr E error_or(G&& other) const& {
    return has_value() ? static_cast<E>(std::forward<G>(other)) : error();
  }

  // Equal when both are values and the values are equal, or both are errors
  // and the errors are equal.
  bool operator==(const Result&) const = default;

 private:
  template <typename Self>
  static constexpr auto Value(Self* self) {
    if (!self->has_value()) result_detail::WrongSide(result_detail::kValueOfError);
    return std::get_if<0>(&self->state_);
  }
  template <typename Self>
  static constexpr auto Error(Self* self) {
    if (self->has_value()) result_detail::WrongSide(result_detail::kErrorOfValue);
    return std::get_if<1>(&self->state_);
  }

  // By index, so that a value and an error of the same type stay apart.
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  // A default-made result is a success.
  constexpr Result() = default;

  template <typename G>
  requires std::is_constructible_v<E, const G&>
  constexpr Result(const Unexpected<G>& error) : error_(std::in_place, error.error()) {}
  template <typename G>
  requires std::is_constructible_v<E, G>
  constexpr Result(Unexpected<G>&& error) : error_(std::in_place, std::move(error).error()) {}

  constexpr bool has_value() const noexcept { return !error_.has_value(); }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  constexpr void value() const {
    if (!has_value()) result_detail::WrongSide(result_detail::kValueOfError);
  }
  constexpr void operator*() const { value(); }

  constexpr E& error() & { return *Error(this); }
  constexpr const E& error() const& { return *Error(this); }
  constexpr E&& error() && { return std::move(*Error(this)); }
  template <typename G = E>
  constexpr E error_or(G&& other) const& {
    return has_value() ? static_cast<E>(std::forward<G>(other)) : error();
  }

  bool operator==(const Result&) const = default;

 private:
  template <typename Self>
  static constexpr auto Error(Self* self) {
    if (self->has_value()) result_detail::WrongSide(result_detail::kErrorOfValue);
    return &*self->error_;
  }

  std::optional<E> error_;
};

}  // namespace kresmar
