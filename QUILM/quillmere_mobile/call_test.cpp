#include "QUILM/quillmere_mobile/call.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/test_support.hpp"

namespace quillmere::app {
namespace {

using test::ByteBuilder;

// ---- a library that misbehaves on demand ----

// What the fake exports leave in the status.
struct FakeOutcome {
  std::int8_t code = 0;
  std::optional<test::Bytes> error;  // the error buffer's bytes; none leaves it all zero
};
FakeOutcome fakeOutcome;

void fillStatus(CallStatus* status) {
  status->code = fakeOutcome.code;
  if (fakeOutcome.error) {
    CallStatus ignored{};
    const auto& b = *fakeOutcome.error;
    status->error =
        ffi_quillmere_mobile_buffer_from_bytes({static_cast<std::int32_t>(b.size()), b.data()}, &ignored);
  }
}

void consume(::WireBuffer argument) {
  CallStatus ignored{};
  ffi_quillmere_mobile_buffer_free(argument, &ignored);
}

std::uint64_t fakeNodeTip(::WireBuffer node, CallStatus* status) noexcept {
  consume(node);
  fillStatus(status);
  return 0;
}

std::int8_t fakeWalletExists(::WireBuffer datadir, CallStatus* status) noexcept {
  consume(datadir);
  fillStatus(status);
  return 0;
}

LibraryExports withFakeNodeTip(FakeOutcome outcome) {
  fakeOutcome = std::move(outcome);
  LibraryExports exports;
  exports.fn_func_node_tip = &fakeNodeTip;
  return exports;
}

// The interface functions as called, in order; a checksum named in `differing` is off by one.
std::mutex callsMutex;
std::vector<std::string> interfaceCalls;
std::uint32_t fakeVersion = 0;
std::string differing;

void record(std::string name) {
  const std::lock_guard lock(callsMutex);
  interfaceCalls.push_back(std::move(name));
}

LibraryExports recordingInterface(std::uint32_t version, std::string differingChecksum = {}) {
  interfaceCalls.clear();
  fakeVersion = version;
  differing = std::move(differingChecksum);
  LibraryExports exports;
  exports.contractVersion = []() noexcept {
    record("version");
    return fakeVersion;
  };
#define QM_RECORDED(ending, name)                                            \
  exports.checksum_##ending = []() noexcept {                                \
    record(#name);                                                           \
    const std::uint16_t real = quillmere_mobile_checksum_##ending();         \
    return differing == #name ? static_cast<std::uint16_t>(real + 1) : real; \
  };
#define QM_FUNC(name, result, error, args) QM_RECORDED(func_##name, name)
#define QM_CONSTRUCTOR(object, name, error, args) QM_RECORDED(constructor_##object##_##name, name)
#define QM_METHOD(object, name, result, error, args) QM_RECORDED(method_##object##_##name, name)
#include "quillmere-mobile/ffi/interface.def"
#undef QM_RECORDED
  return exports;
}

const std::vector<std::string> checkOrder = {"version",         "default_fee",   "default_node", "node_tip",
                                             "privacy_warning", "wallet_exists", "wipe_wallet",  "address",
                                             "balance",         "fetch_tip",     "history",      "info",
                                             "recovery_phrase", "reset_scan",    "send",         "sync",
                                             "view_key",        "create",        "open",         "restore"};

// ---- the interface check ----

TEST(ContractCheck, PassesAgainstTheRealLibrary) {
  EXPECT_EQ(checkApiContract(LibraryExports{}), ContractCheckResult::passed);
  EXPECT_EQ(checkApiContract(recordingInterface(26)), ContractCheckResult::passed);
  EXPECT_EQ(interfaceCalls, checkOrder);
  EXPECT_EQ(checkApiContract(), ContractCheckResult::passed);
}

TEST(ContractCheck, StopsAtTheFirstDifference) {
  EXPECT_EQ(checkApiContract(recordingInterface(25)), ContractCheckResult::versionDiffers);
  EXPECT_EQ(interfaceCalls, std::vector<std::string>{"version"});

  EXPECT_EQ(checkApiContract(recordingInterface(26, "history")), ContractCheckResult::checksumDiffers);
  const std::vector<std::string> upToHistory(checkOrder.begin(), checkOrder.begin() + 11);
  EXPECT_EQ(interfaceCalls, upToHistory);

  EXPECT_EQ(checkApiContract(recordingInterface(26, "restore")), ContractCheckResult::checksumDiffers);
  EXPECT_EQ(interfaceCalls, checkOrder);
}

// These run in a fresh process each: the check runs once per process.
TEST(ContractCheckDeathTest, MismatchedLibraryStopsTheFirstCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const ScopedLibraryExports fake(recordingInterface(27));
        defaultFee();
      },
      "Fatal error: .*contract version does not match.*Clean and rebuild");
  EXPECT_DEATH(
      {
        const ScopedLibraryExports fake(recordingInterface(26, "sync"));
        walletExists("/nowhere");
      },
      "Fatal error: .*checksum .*does not match.*Clean and rebuild");
}

// Two threads make the process's first boundary call at once; exits 0 when the interface was
// checked exactly once.
void twoFirstCalls() {
  const ScopedLibraryExports recording(recordingInterface(26));
  std::latch start(2);
  const auto firstCall = [&] {
    start.arrive_and_wait();
    (void)defaultFee();
  };
  std::thread a(firstCall);
  std::thread b(firstCall);
  a.join();
  b.join();
  (void)privacyWarning();
  std::exit(interfaceCalls == checkOrder ? 0 : 1);
}

TEST(ContractCheckDeathTest, ConcurrentFirstCallsCheckOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(twoFirstCalls(), testing::ExitedWithCode(0), "");
}

// ---- status handling ----

struct Outcome {
  std::optional<BridgeError> bridge;
  std::optional<MobileError> mobile;
};

Outcome handle(std::int8_t code, std::optional<test::Bytes> error, ErrorHandler handler) {
  CallStatus status{};
  status.code = code;
  if (error) status.error = ByteBuilder{*error}.buffer();
  try {
    handleCallStatus(status, handler);
  } catch (const BridgeError& e) {
    return {e, std::nullopt};
  } catch (const MobileError& e) {
    return {std::nullopt, e};
  }
  return {};
}

TEST(HandleCallStatus, EveryCode) {
  const test::Bytes failed = ByteBuilder().u32(1).text("node: refused").bytes;
  const test::Bytes boom = ByteBuilder().raw({'b', 'o', 'o', 'm'}).bytes;

  EXPECT_FALSE(handle(0, std::nullopt, &liftMobileError).bridge);
  EXPECT_EQ(handle(1, failed, &liftMobileError).mobile, MobileError::Failed("node: refused"));
  EXPECT_EQ(handle(1, ByteBuilder().u32(3).text("x").bytes, &liftMobileError).bridge,
            BridgeError::unexpectedEnumCase());
  EXPECT_EQ(handle(1, failed, nullptr).bridge, BridgeError::unexpectedCallError());
  EXPECT_EQ(handle(2, test::Bytes{}, nullptr).bridge,
            BridgeError::libraryPanic("The wallet library failed unexpectedly"));
  EXPECT_EQ(handle(2, std::nullopt, &liftMobileError).bridge,
            BridgeError::libraryPanic("The wallet library failed unexpectedly"));
  EXPECT_EQ(handle(2, boom, &liftMobileError).bridge, BridgeError::libraryPanic("boom"));
  EXPECT_EQ(handle(9, std::nullopt, &liftMobileError).bridge, BridgeError::unexpectedCallStatusCode());
  EXPECT_EQ(handle(-1, boom, nullptr).bridge, BridgeError::unexpectedCallStatusCode());  // 255
}

TEST(HandleCallStatus, ThroughAThrowingCall) {
  {
    const ScopedLibraryExports fake(withFakeNodeTip({2, ByteBuilder().raw({'b', 'a', 'd'}).bytes}));
    EXPECT_THROW(
        try { nodeTip("http://node"); } catch (const BridgeError& e) {
          EXPECT_EQ(e, BridgeError::libraryPanic("bad"));
          throw;
        },
        BridgeError);
  }
  {
    const ScopedLibraryExports fake(withFakeNodeTip({9, std::nullopt}));
    EXPECT_THROW(
        try { nodeTip("http://node"); } catch (const BridgeError& e) {
          EXPECT_EQ(e.kind(), BridgeError::Kind::unexpectedCallStatusCode);
          throw;
        },
        BridgeError);
  }
  {
    const ScopedLibraryExports fake(withFakeNodeTip({1, ByteBuilder().u32(1).text("x").u8(0).bytes}));
    EXPECT_THROW(
        try { nodeTip("http://node"); } catch (const BridgeError& e) {
          EXPECT_EQ(e.kind(), BridgeError::Kind::incompleteData);
          throw;
        },
        BridgeError);
  }
}

// walletExists declares no error: a library reporting one breaks the contract.
void walletExistsFailing() {
  fakeOutcome = {1, ByteBuilder().u32(1).text("no").bytes};
  LibraryExports exports;
  exports.fn_func_wallet_exists = &fakeWalletExists;
  const ScopedLibraryExports fake(exports);
  walletExists("/somewhere");
}

TEST(HandleCallStatusDeathTest, FatalCodes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(handle(3, std::nullopt, &liftMobileError), "Fatal error: Cancellation not supported yet");
  EXPECT_DEATH(walletExistsFailing(), "Fatal error: .*CALL_ERROR but no errorClass specified");
}

// ---- the fatal stop ----

struct Stopped {
  std::string title, message;
};

void throwingHandler(std::string_view title, std::string_view message) {
  throw Stopped{std::string(title), std::string(message)};
}

TEST(FatalStop, HandlerCanBeReplaced) {
  const FatalHandler previous = setFatalHandler(&throwingHandler);
  try {
    fatalStop("it is over");
    ADD_FAILURE() << "returned";
  } catch (const Stopped& s) {
    EXPECT_EQ(s.title, "Fatal error");
    EXPECT_EQ(s.message, "it is over");
  }
  EXPECT_EQ(setFatalHandler(previous), &throwingHandler);
}

}  // namespace
}  // namespace quillmere::app
