#include "QUILM/quillmere_mobile/call.hpp"

#include <array>
#include <mutex>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/converters.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"
#include "quillmere-mobile/ffi/interface.hpp"

namespace quillmere::app {

namespace {

namespace desc = quillmere::mobile::ffi;

struct ExpectedChecksum {
  ChecksumFunction LibraryExports::*function;
  std::uint16_t value;
};

// The checksums this app was built with, in the order they are checked.
constexpr auto expectedChecksums = std::to_array<ExpectedChecksum>({
#define QM_EXPECT(ending) {&LibraryExports::checksum_##ending, desc::checksum<desc::op::ending>},
#define QM_FUNC(name, result, error, args) QM_EXPECT(func_##name)
#define QM_CONSTRUCTOR(object, name, error, args) QM_EXPECT(constructor_##object##_##name)
#define QM_METHOD(object, name, result, error, args) QM_EXPECT(method_##object##_##name)
#include "quillmere-mobile/ffi/interface.def"
#undef QM_EXPECT
});
static_assert(expectedChecksums.size() == desc::Operations::size);

constexpr std::string_view defaultPanicMessage = "The wallet library failed unexpectedly";

}  // namespace

ContractCheckResult checkApiContract(const LibraryExports& exports) {
  if (exports.contractVersion() != desc::contract_version) return ContractCheckResult::versionDiffers;
  for (const ExpectedChecksum& expected : expectedChecksums) {
    if ((exports.*expected.function)() != expected.value) return ContractCheckResult::checksumDiffers;
  }
  return ContractCheckResult::passed;
}

ContractCheckResult checkApiContract() {
  static std::once_flag once;
  static ContractCheckResult result = ContractCheckResult::passed;
  std::call_once(once, [] { result = checkApiContract(libraryExports()); });
  return result;
}

void entryGuard() {
  switch (checkApiContract()) {
    case ContractCheckResult::passed:
      return;
    case ContractCheckResult::versionDiffers:
      fatalStop(
          "The wallet library's contract version does not match the app's. Clean and rebuild the "
          "project.");
    case ContractCheckResult::checksumDiffers:
      fatalStop(
          "An interface checksum of the wallet library does not match the app's. Clean and rebuild "
          "the project.");
  }
}

void handleCallStatus(CallStatus& status, ErrorHandler errorHandler) {
  const auto code = static_cast<std::uint8_t>(status.code);
  WireBuffer error(status.error);
  status.error = WireBuffer();
  switch (code) {
    case 0:
      return;
    case 1:
      if (errorHandler == nullptr) {
        error.release();
        throw BridgeError::unexpectedCallError();
      }
      std::rethrow_exception(errorHandler(error));
    case 2:
      if (error.len == 0) {
        error.release();
        throw BridgeError::libraryPanic(std::string(defaultPanicMessage));
      }
      throw BridgeError::libraryPanic(liftText(error));
    case 3:
      fatalStop("Cancellation not supported yet");
    default:
      // Not a code of this interface; the buffer is still ours to give back.
      error.release();
      throw BridgeError::unexpectedCallStatusCode();
  }
}

std::exception_ptr liftMobileError(WireBuffer errorBuffer) {
  return std::make_exception_ptr(MobileErrorConverter::lift(errorBuffer));
}

void stopOnUnexpectedError(const std::string& description) {
  fatalStop("unexpectedly raised an error: " + description);
}

}  // namespace quillmere::app
