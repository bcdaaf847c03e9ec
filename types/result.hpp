#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

namespace quillmere::types {

// A value or an error value. Reading the wrong side is a broken invariant and ends the process.
template <typename E>
struct Err {
  E error;
};
template <typename E>
Err(E) -> Err<E>;

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
  Result(Err<F> e) : v_(std::in_place_index<1>, std::move(e.error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(checked(true)); }
  const T& value() const& { return std::get<0>(checked(true)); }
  T&& value() && { return std::get<0>(std::move(checked(true))); }
  const E& error() const { return std::get<1>(checked(false)); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, E>& checked(bool want_value) {
    if (ok() != want_value) fatal();
    return v_;
  }
  const std::variant<T, E>& checked(bool want_value) const {
    if (ok() != want_value) fatal();
    return v_;
  }
  [[noreturn]] static void fatal() {
    std::fputs("quillmere: Result accessed on the wrong side\n", stderr);
    std::abort();
  }
  std::variant<T, E> v_;
};

// A success without a value.
struct Unit {};

}  // namespace quillmere::types
