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

namespace testing {
// While set, try_fill_random reports a failure and writes nothing, so tests can
// reach the paths that a failing operating-system source would take.
void fail_random_source(bool fail);

// While set, every span that try_fill_random fills is passed to `observer` before
// it is returned, so the constant-time checks can mark random bytes as secret where
// they enter. Nothing by default; pass nullptr to stop.
using RandomObserver = void (*)(std::span<std::uint8_t> filled);
void observe_random_bytes(RandomObserver observer);
}  // namespace testing

}  // namespace quillmere::crypto
