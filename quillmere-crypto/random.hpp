#pragma once

#include <cstdint>
#include <span>

namespace quillmere::crypto {

// Fills `out` from the operating system's random source. Returns false when the
// source fails; `out` is then left as it was.
bool try_fill_random(std::span<std::uint8_t> out);

// As try_fill_random, but a failure of the source ends the process.
void fill_random(std::span<std::uint8_t> out);

// libsodium must be initialised before use; safe to call from any thread, any number of times.
void ensure_sodium();

}  // namespace quillmere::crypto
