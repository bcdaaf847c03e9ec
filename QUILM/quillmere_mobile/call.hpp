#pragma once

// The path every call into the wallet library takes: the entry guard with its one-time interface
// check, a zeroed CallStatus, the export, and the handling of the status it comes back with.
//
// Calls come in two forms. The throwing form hands the library's failure to the caller as a
// MobileError (and faults of the boundary as a BridgeError). The non-throwing form serves the
// calls that cannot fail in the library and the boundary's own housekeeping: any failure there
// means the two halves disagree, and the process stops.

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "QUILM/quillmere_mobile/fatal.hpp"
#include "QUILM/quillmere_mobile/wire_buffer.hpp"
#include "quillmere_mobile.h"

namespace quillmere::app {

enum class ContractCheckResult : std::uint8_t {
  passed = 0,
  versionDiffers = 1,
  checksumDiffers = 2,
};

struct LibraryExports;

// Compares the library's contract version and its checksums, in the interface's order, with the
// ones this app was built with; stops at the first difference.
ContractCheckResult checkApiContract(const LibraryExports& exports);

// The check of the library in use, run once per process; later callers get the stored result.
ContractCheckResult checkApiContract();

// The first step of every boundary entry: a library that does not match the app stops the process
// before any of its operations runs.
void entryGuard();

// Turns the error buffer of status code 1 into the error to throw.
using ErrorHandler = std::exception_ptr (*)(WireBuffer errorBuffer);

// Returns when the status says success, otherwise throws (or, for code 3, stops the process). The
// error buffer, if any, is released.
void handleCallStatus(CallStatus& status, ErrorHandler errorHandler);

// The error handler of every throwing call: the buffer lifted as a MobileError.
std::exception_ptr liftMobileError(WireBuffer errorBuffer);

// Calls an export that declares MobileError as its error; the throwing form.
template <class Export, class... Args>
auto callWithMobileError(Export exportFunction, Args... args) {
  CallStatus status{};
  if constexpr (std::is_void_v<decltype(exportFunction(args..., &status))>) {
    exportFunction(args..., &status);
    handleCallStatus(status, &liftMobileError);
  } else {
    auto result = exportFunction(args..., &status);
    handleCallStatus(status, &liftMobileError);
    return result;
  }
}

// Calls an export that declares no error.
template <class Export, class... Args>
auto callWithoutError(Export exportFunction, Args... args) {
  CallStatus status{};
  if constexpr (std::is_void_v<decltype(exportFunction(args..., &status))>) {
    exportFunction(args..., &status);
    handleCallStatus(status, nullptr);
  } else {
    auto result = exportFunction(args..., &status);
    handleCallStatus(status, nullptr);
    return result;
  }
}

[[noreturn]] void stopOnUnexpectedError(const std::string& description);

// The non-throwing form: whatever `body` throws stops the process.
template <class Body>
auto nonThrowing(Body&& body) -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    stopOnUnexpectedError(e.what());
  } catch (...) {
    stopOnUnexpectedError("an error of unknown kind");
  }
}

}  // namespace quillmere::app
