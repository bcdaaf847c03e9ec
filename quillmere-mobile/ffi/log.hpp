#pragma once

// A minimal log facade. Records are made only when a logger is installed and the maximum level
// lets them through; the library itself does neither, so by default every record is skipped
// before it is built.

#include <cstdint>
#include <string_view>

namespace quillmere::mobile::ffi::log {

enum class Level : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

struct Record {
  Level level;
  std::string_view target;
  std::string_view module;
  std::string_view message;
  std::string_view file;
  std::uint32_t line;
};

using Logger = void (*)(const Record&);

void set_logger(Logger logger);
void set_max_level(Level level);
bool enabled(Level level);
void emit(const Record& record);

}  // namespace quillmere::mobile::ffi::log

#define QM_LOG_DEBUG(target, message)                                         \
  do {                                                                        \
    using ::quillmere::mobile::ffi::log::Level;                               \
    if (::quillmere::mobile::ffi::log::enabled(Level::Debug)) {               \
      ::quillmere::mobile::ffi::log::emit(                                    \
          {Level::Debug, (target), (target), (message), __FILE__, __LINE__}); \
    }                                                                         \
  } while (false)
