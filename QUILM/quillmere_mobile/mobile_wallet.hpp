#pragma once

// The app's proxy of the library's wallet object. A proxy owns one reference of the library
// object; every call works on a fresh clone of the handle, which the library consumes, so the
// object stays alive while a call runs even if the proxy goes meanwhile.
//
// Proxies are shared through std::shared_ptr: whoever holds the last pointer (a screen, a
// background job) frees the proxy's reference, exactly once, on whatever thread lets go.
//
// Every operation throws MobileError with the library's message when the library reports a
// failure, and BridgeError when the boundary itself fails.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QUILM/quillmere_mobile/records.hpp"

namespace quillmere::app {

class MobileWalletProtocol {
 public:
  virtual ~MobileWalletProtocol() = default;

  virtual std::string address() const = 0;
  virtual BalanceView balance(std::string_view node) const = 0;
  virtual std::uint64_t fetchTip(std::string_view node) const = 0;
  virtual std::vector<HistoryView> history() const = 0;
  virtual WalletInfo info() const = 0;
  virtual std::string recoveryPhrase() const = 0;
  virtual void resetScan() const = 0;
  // Returns the node's transaction id. The amount is the user's text; the library parses it.
  virtual std::string send(std::string_view node, std::string_view to, std::string_view amount,
                           std::string_view memo) const = 0;
  // Returns the number of new outputs found.
  virtual std::uint32_t sync(std::string_view node) const = 0;
  virtual std::string viewKey() const = 0;
};

class MobileWallet : public MobileWalletProtocol {
 public:
  struct UnsafeFromRawPointer {};

  // Takes over the reference that comes with `pointer`, a handle the library returned.
  MobileWallet(UnsafeFromRawPointer, void* pointer) : pointer_(pointer) {}
  ~MobileWallet() override;
  MobileWallet(const MobileWallet&) = delete;
  MobileWallet& operator=(const MobileWallet&) = delete;

  // No proxy is made when these throw. Texts pass unchanged.
  static std::shared_ptr<MobileWallet> open(std::string_view datadir, std::string_view network);
  static std::shared_ptr<MobileWallet> create(std::string_view datadir, std::string_view network,
                                              std::uint64_t birthHeight);
  static std::shared_ptr<MobileWallet> restore(std::string_view datadir, std::string_view network,
                                               std::string_view phrase, std::uint64_t birthHeight);

  // A further reference to the library object, for the caller to hand to an export that takes it.
  virtual void* clonePointer() const;

  std::string address() const override;
  BalanceView balance(std::string_view node) const override;
  std::uint64_t fetchTip(std::string_view node) const override;
  std::vector<HistoryView> history() const override;
  WalletInfo info() const override;
  std::string recoveryPhrase() const override;
  void resetScan() const override;
  std::string send(std::string_view node, std::string_view to, std::string_view amount,
                   std::string_view memo) const override;
  std::uint32_t sync(std::string_view node) const override;
  std::string viewKey() const override;

 private:
  void* const pointer_;
};

// A wallet handle crossing the boundary: a returned one becomes a new proxy (no clone); a proxy
// passed on goes as a fresh clone.
struct MobileWalletConverter {
  static std::shared_ptr<MobileWallet> lift(void* pointer);
  static void* lower(const MobileWallet& wallet);
};

}  // namespace quillmere::app
