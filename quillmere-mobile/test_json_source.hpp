#pragma once

// A reply body for the streaming reader, handed out in pieces. Test code only.

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"

namespace quillmere::mobile::testing {

// Built with a sanitizer, whose bookkeeping makes the program many times slower and larger and
// whose allocator the C library's heap figures do not see.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Bytes the C library's allocator has handed out and not had back.
inline std::uint64_t heap_in_use() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

// head, `count` copies of one byte, then tail, made piece by piece as the reader asks and never
// held whole; notes the most heap in use above the start at any piece, which is what the reader
// holds of the body.
class RunSource final : public json::Source {
 public:
  RunSource(std::string head, char byte, std::uint64_t count, std::string tail)
      : head_(std::move(head)),
        block_(65536, byte),
        left_(count),
        tail_(std::move(tail)),
        start_(heap_in_use()) {}
  types::Result<std::string_view, json::ReadError> next() override {
    note();
    if (!head_sent_) {
      head_sent_ = true;
      return std::string_view(head_);
    }
    if (left_ > 0) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, block_.size()));
      left_ -= n;
      return std::string_view(block_).substr(0, n);
    }
    if (!tail_sent_) {
      tail_sent_ = true;
      return std::string_view(tail_);
    }
    return std::string_view();
  }
  // The most heap in use above the start, when the reader last asked for more.
  std::uint64_t peak_growth() {
    note();
    return peak_ - std::min(peak_, start_);
  }

 private:
  void note() { peak_ = std::max(peak_, heap_in_use()); }

  std::string head_, block_;
  std::uint64_t left_;
  std::string tail_;
  bool head_sent_ = false, tail_sent_ = false;
  std::uint64_t start_, peak_ = 0;
};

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
