#pragma once

namespace quillmere::mobile::ffi {

// A broken invariant of the boundary: nothing sensible can be returned, so the process ends.
[[noreturn]] void broken_invariant(const char* what) noexcept;

}  // namespace quillmere::mobile::ffi
