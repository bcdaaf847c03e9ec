#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

#include "QUILM/quillmere_mobile/call.hpp"
#include "QUILM/quillmere_mobile/converters.hpp"
#include "QUILM/quillmere_mobile/library_exports.hpp"

namespace quillmere::app {

MobileWallet::~MobileWallet() {
  nonThrowing([&] {
    entryGuard();
    callWithoutError(libraryExports().freeMobileWallet, pointer_);
  });
}

std::shared_ptr<MobileWallet> MobileWallet::open(std::string_view datadir, std::string_view network) {
  entryGuard();
  const WireBuffer datadirArg = lowerText(datadir);
  const WireBuffer networkArg = lowerText(network);
  return MobileWalletConverter::lift(
      callWithMobileError(libraryExports().fn_constructor_mobilewallet_open, datadirArg, networkArg));
}

std::shared_ptr<MobileWallet> MobileWallet::create(std::string_view datadir, std::string_view network,
                                                   std::uint64_t birthHeight) {
  entryGuard();
  const WireBuffer datadirArg = lowerText(datadir);
  const WireBuffer networkArg = lowerText(network);
  return MobileWalletConverter::lift(callWithMobileError(libraryExports().fn_constructor_mobilewallet_create,
                                                         datadirArg, networkArg, birthHeight));
}

std::shared_ptr<MobileWallet> MobileWallet::restore(std::string_view datadir, std::string_view network,
                                                    std::string_view phrase, std::uint64_t birthHeight) {
  entryGuard();
  const WireBuffer datadirArg = lowerText(datadir);
  const WireBuffer networkArg = lowerText(network);
  const WireBuffer phraseArg = lowerText(phrase);
  return MobileWalletConverter::lift(callWithMobileError(libraryExports().fn_constructor_mobilewallet_restore,
                                                         datadirArg, networkArg, phraseArg, birthHeight));
}

void* MobileWallet::clonePointer() const {
  return nonThrowing([&] {
    entryGuard();
    return callWithoutError(libraryExports().cloneMobileWallet, pointer_);
  });
}

std::string MobileWallet::address() const {
  entryGuard();
  void* const handle = clonePointer();
  return liftText(callWithMobileError(libraryExports().fn_method_mobilewallet_address, handle));
}

BalanceView MobileWallet::balance(std::string_view node) const {
  entryGuard();
  void* const handle = clonePointer();
  const WireBuffer nodeArg = lowerText(node);
  return BalanceViewConverter::lift(
      callWithMobileError(libraryExports().fn_method_mobilewallet_balance, handle, nodeArg));
}

std::uint64_t MobileWallet::fetchTip(std::string_view node) const {
  entryGuard();
  void* const handle = clonePointer();
  const WireBuffer nodeArg = lowerText(node);
  return callWithMobileError(libraryExports().fn_method_mobilewallet_fetch_tip, handle, nodeArg);
}

std::vector<HistoryView> MobileWallet::history() const {
  entryGuard();
  void* const handle = clonePointer();
  return HistoryViewSequenceConverter::lift(
      callWithMobileError(libraryExports().fn_method_mobilewallet_history, handle));
}

WalletInfo MobileWallet::info() const {
  entryGuard();
  void* const handle = clonePointer();
  return WalletInfoConverter::lift(callWithMobileError(libraryExports().fn_method_mobilewallet_info, handle));
}

std::string MobileWallet::recoveryPhrase() const {
  entryGuard();
  void* const handle = clonePointer();
  return liftText(callWithMobileError(libraryExports().fn_method_mobilewallet_recovery_phrase, handle));
}

void MobileWallet::resetScan() const {
  entryGuard();
  void* const handle = clonePointer();
  callWithMobileError(libraryExports().fn_method_mobilewallet_reset_scan, handle);
}

std::string MobileWallet::send(std::string_view node, std::string_view to, std::string_view amount,
                               std::string_view memo) const {
  entryGuard();
  void* const handle = clonePointer();
  const WireBuffer nodeArg = lowerText(node);
  const WireBuffer toArg = lowerText(to);
  const WireBuffer amountArg = lowerText(amount);
  const WireBuffer memoArg = lowerText(memo);
  return liftText(callWithMobileError(libraryExports().fn_method_mobilewallet_send, handle, nodeArg, toArg,
                                      amountArg, memoArg));
}

std::uint32_t MobileWallet::sync(std::string_view node) const {
  entryGuard();
  void* const handle = clonePointer();
  const WireBuffer nodeArg = lowerText(node);
  return callWithMobileError(libraryExports().fn_method_mobilewallet_sync, handle, nodeArg);
}

std::string MobileWallet::viewKey() const {
  entryGuard();
  void* const handle = clonePointer();
  return liftText(callWithMobileError(libraryExports().fn_method_mobilewallet_view_key, handle));
}

std::shared_ptr<MobileWallet> MobileWalletConverter::lift(void* pointer) {
  return std::make_shared<MobileWallet>(MobileWallet::UnsafeFromRawPointer{}, pointer);
}

void* MobileWalletConverter::lower(const MobileWallet& wallet) {
  return wallet.clonePointer();
}

}  // namespace quillmere::app
