#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "QUILM/quillmere_mobile/bridge_error.hpp"
#include "QUILM/quillmere_mobile/free_functions.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"
#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/test_support.hpp"

namespace quillmere::app {
namespace {

using test::TempDir;

constexpr std::string_view refusedNode = "http://127.0.0.1:1";

// The message of the MobileError that `call` throws; fails the test when it throws none.
std::string failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const MobileError& e) {
    return e.msg();
  }
  ADD_FAILURE() << "no MobileError thrown";
  return {};
}

TEST(FreeFunctions, FixedTexts) {
  EXPECT_EQ(defaultFee(), "0.00100000");
  const std::string node = defaultNode();
  EXPECT_TRUE(node.starts_with("http://")) << node;
  EXPECT_TRUE(node.ends_with(":17888")) << node;
  const std::string warning = privacyWarning();
  EXPECT_TRUE(warning.starts_with("This phone trusts a node")) << warning;
  EXPECT_EQ(privacyWarning(), warning);
}

TEST(FreeFunctions, WalletExistsAndWipe) {
  TempDir dir;
  EXPECT_FALSE(walletExists(dir.str()));
  MobileWallet::create(dir.str(), "devnet", 0);
  EXPECT_TRUE(walletExists(dir.str()));
  wipeWallet(dir.str());
  EXPECT_FALSE(walletExists(dir.str()));
}

TEST(FreeFunctions, NodeTipOfARefusedNodeThrowsTheLibrarysText) {
  try {
    nodeTip(refusedNode);
    FAIL() << "no error";
  } catch (const MobileError& e) {
    EXPECT_TRUE(e.msg().starts_with("node: ")) << e.msg();
    EXPECT_TRUE(e.localizedDescription().starts_with("QUILM.MobileError.Failed(msg: \"node: "))
        << e.localizedDescription();
  }
}

TEST(MobileWallet, ConstructorsThatFailMakeNoProxy) {
  TempDir dir;
  EXPECT_EQ(failure([&] { MobileWallet::create(dir.str(), "Mainnet", 0); }), "unknown network Mainnet");
  EXPECT_FALSE(walletExists(dir.str()));

  // A data directory that cannot be made: a file holds its name.
  const std::string blocked = dir.str() + "/plain-file";
  std::fclose(std::fopen(blocked.c_str(), "w"));
  EXPECT_FALSE(failure([&] { MobileWallet::open(blocked, ""); }).empty());

  EXPECT_FALSE(failure([&] { MobileWallet::restore(dir.str(), "devnet", "not a phrase", 0); }).empty());
}

TEST(MobileWallet, CreateOpenAndRestoreAgree) {
  TempDir first, second;
  const auto created = MobileWallet::create(first.str(), "devnet", 42);
  const std::string address = created->address();
  const std::string phrase = created->recoveryPhrase();
  const std::string viewKey = created->viewKey();
  EXPECT_EQ(address.size(), 139u);
  EXPECT_TRUE(address.starts_with("qm1"));
  EXPECT_EQ(std::count(phrase.begin(), phrase.end(), ' '), 23);
  EXPECT_TRUE(viewKey.starts_with("qmview1"));

  const auto opened = MobileWallet::open(first.str(), "devnet");
  const WalletInfo info = opened->info();
  EXPECT_EQ(info.address, address);
  EXPECT_EQ(info.birthHeight, 42u);
  EXPECT_EQ(info.outputs, 0u);

  const auto restored = MobileWallet::restore(second.str(), "devnet", phrase, 7);
  EXPECT_EQ(restored->address(), address);
  EXPECT_EQ(restored->viewKey(), viewKey);
  EXPECT_EQ(restored->info().birthHeight, 7u);
}

TEST(MobileWallet, OfflineMethods) {
  TempDir dir;
  const auto wallet = MobileWallet::create(dir.str(), "devnet", 0);
  EXPECT_TRUE(wallet->history().empty());
  const BalanceView zero{"0.00000000", "0.00000000", "0.00000000", "0.00000000", 0, wallet->info().scannedTo};
  EXPECT_EQ(wallet->balance(refusedNode), zero);
  wallet->resetScan();
  EXPECT_TRUE(failure([&] { wallet->fetchTip(refusedNode); }).starts_with("node: "));
  EXPECT_TRUE(failure([&] { wallet->sync(refusedNode); }).starts_with("node: "));
  EXPECT_TRUE(failure([&] { wallet->send(refusedNode, "qm1nope", "1", ""); }).starts_with("address: "));
  // A method that throws leaves the proxy usable.
  EXPECT_EQ(wallet->address().size(), 139u);
}

// ---- the handle's references ----

std::atomic<int> clones{0};
std::atomic<int> frees{0};

void* countedClone(void* handle, CallStatus* status) noexcept {
  ++clones;
  return quillmere_mobile_fn_clone_mobilewallet(handle, status);
}

void countedFree(void* handle, CallStatus* status) noexcept {
  ++frees;
  quillmere_mobile_fn_free_mobilewallet(handle, status);
}

LibraryExports countingReferences() {
  clones = 0;
  frees = 0;
  LibraryExports exports;
  exports.cloneMobileWallet = &countedClone;
  exports.freeMobileWallet = &countedFree;
  return exports;
}

TEST(MobileWallet, EveryCallClonesAndTheLastHolderFreesOnce) {
  const ScopedLibraryExports counting(countingReferences());
  TempDir dir;
  auto wallet = MobileWallet::create(dir.str(), "devnet", 0);
  {
    const auto copy = wallet;  // copies share the one proxy
    copy->address();
    copy->info();
    copy->history();
    EXPECT_THROW(copy->fetchTip(refusedNode), MobileError);  // the failed call spent its clone too
  }
  EXPECT_EQ(clones, 4);
  EXPECT_EQ(frees, 0);

  // A background job keeps the proxy alive after the screen lets go; the job's drop frees it.
  std::thread job([held = wallet] { EXPECT_EQ(held->recoveryPhrase().empty(), false); });
  wallet.reset();
  job.join();
  EXPECT_EQ(clones, 5);
  EXPECT_EQ(frees, 1);
}

TEST(MobileWalletConverter, LiftTakesOverAndLowerClones) {
  const ScopedLibraryExports counting(countingReferences());
  TempDir dir;
  const auto wallet = MobileWallet::create(dir.str(), "devnet", 0);
  void* clone = MobileWalletConverter::lower(*wallet);
  EXPECT_EQ(clones, 1);
  { const auto second = MobileWalletConverter::lift(clone); }  // the lifted proxy frees the clone
  EXPECT_EQ(clones, 1);
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(wallet->address().size(), 139u);
}

}  // namespace
}  // namespace quillmere::app
