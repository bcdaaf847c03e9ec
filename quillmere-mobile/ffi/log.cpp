#include "quillmere-mobile/ffi/log.hpp"

#include <atomic>

namespace quillmere::mobile::ffi::log {
namespace {

std::atomic<Logger> installed{nullptr};
std::atomic<Level> max_level{Level::Off};

}  // namespace

void set_logger(Logger logger) {
  installed.store(logger, std::memory_order_release);
}

void set_max_level(Level level) {
  max_level.store(level, std::memory_order_relaxed);
}

bool enabled(Level level) {
  return level != Level::Off && level <= max_level.load(std::memory_order_relaxed) &&
         installed.load(std::memory_order_acquire) != nullptr;
}

void emit(const Record& record) {
  if (Logger logger = installed.load(std::memory_order_acquire)) logger(record);
}

}  // namespace quillmere::mobile::ffi::log
