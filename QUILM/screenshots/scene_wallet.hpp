#pragma once

// The wallet behind the home screen's scenes: answers as the scene sets it, from the GUI thread,
// while the screen's background tasks read it. A sync can be held open to show "syncing…".

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QUILM/quillmere_mobile/mobile_error.hpp"
#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

namespace quillmere::app::screens {

class SceneWallet : public MobileWalletProtocol {
 public:
  struct Script {
    std::string address;
    std::string phrase;
    std::string viewKey;
    std::uint32_t found = 0;
    std::optional<std::string> syncError;
    std::optional<std::string> sendError;
    BalanceView balance;
    std::vector<HistoryView> history;
  };

  explicit SceneWallet(Script script) : script_(std::move(script)) {}

  template <class Fn>
  void edit(Fn change) {
    std::lock_guard lock(mu_);
    change(script_);
  }

  // While held, every sync waits; releasing lets them finish.
  void holdSyncs(bool hold) {
    {
      std::lock_guard lock(mu_);
      held_ = hold;
    }
    released_.notify_all();
  }

  std::string address() const override { return read().address; }
  BalanceView balance(std::string_view) const override { return read().balance; }
  std::uint64_t fetchTip(std::string_view) const override { return read().balance.tipHeight; }
  std::vector<HistoryView> history() const override { return read().history; }
  WalletInfo info() const override {
    const Script s = read();
    return WalletInfo{s.address, 1200000, s.balance.scannedTo, static_cast<std::uint32_t>(s.history.size())};
  }
  std::string recoveryPhrase() const override { return read().phrase; }
  void resetScan() const override {}
  // How many sends were asked for.
  std::size_t sends() const {
    std::lock_guard lock(mu_);
    return sends_;
  }

  std::string send(std::string_view, std::string_view, std::string_view, std::string_view) const override {
    {
      std::lock_guard lock(mu_);
      ++sends_;
    }
    const Script s = read();
    if (s.sendError) throw MobileError::Failed(*s.sendError);
    return "9f1c";
  }
  std::uint32_t sync(std::string_view) const override {
    std::unique_lock lock(mu_);
    released_.wait(lock, [this] { return !held_; });
    if (script_.syncError) throw MobileError::Failed(*script_.syncError);
    return script_.found;
  }
  std::string viewKey() const override { return read().viewKey; }

 private:
  Script read() const {
    std::lock_guard lock(mu_);
    return script_;
  }

  mutable std::mutex mu_;
  mutable std::condition_variable released_;
  Script script_;
  bool held_ = false;
  mutable std::size_t sends_ = 0;
};

}  // namespace quillmere::app::screens
