#pragma once

// A reply body for the streaming reader, handed out in pieces. Test code only.

#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"

namespace quillmere::mobile::testing {

// Hands the text out in pieces of `step` bytes, then ends or fails.
class PiecesSource final : public json::Source {
 public:
  PiecesSource(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  PiecesSource(std::string_view text, std::size_t step, json::ReadError failure)
      : text_(text), step_(step), fails_(true), failure_(std::move(failure)) {}
  types::Result<std::string_view, json::ReadError> next() override {
    if (text_.empty()) {
      if (fails_) return types::Err{failure_};
      return std::string_view();
    }
    auto piece = text_.substr(0, step_);
    text_.remove_prefix(piece.size());
    return piece;
  }

 private:
  std::string_view text_;
  std::size_t step_;
  bool fails_ = false;
  json::ReadError failure_;
};

}  // namespace quillmere::mobile::testing
