#pragma once

// The one error the wallet library reports across the boundary, as the app throws and shows it.

#include <cstddef>
#include <exception>
#include <string>

namespace quillmere::app {

class MobileError : public std::exception {
 public:
  enum class Case { Failed };

  static MobileError Failed(std::string msg) { return MobileError(Case::Failed, std::move(msg)); }

  Case errorCase() const { return case_; }
  // The library's own message, unchanged.
  const std::string& msg() const { return msg_; }
  // What the screens show for the failure: the value's debug text, e.g.
  // QUILM.MobileError.Failed(msg: "enter a positive amount").
  std::string localizedDescription() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  // Equal when the messages are canonically equivalent texts (canonical_text.hpp).
  bool operator==(const MobileError& other) const;

 private:
  MobileError(Case errorCase, std::string msg);

  Case case_;
  std::string msg_;
  std::string description_;
};

// A text as a quoted literal: double quotes around it, with quotes, backslashes and control
// characters escaped.
std::string quotedLiteral(const std::string& text);

}  // namespace quillmere::app

template <>
struct std::hash<quillmere::app::MobileError> {
  std::size_t operator()(const quillmere::app::MobileError& error) const noexcept;
};
