#include "quillmere-mobile/ffi/handle.hpp"

#include <atomic>
#include <limits>
#include <utility>

#include "quillmere-mobile/ffi/fatal.hpp"

namespace quillmere::mobile::ffi {
namespace {

struct WalletBlock {
  std::atomic<std::uint64_t> strong;
  std::shared_ptr<MobileWallet> wallet;
};

WalletBlock* block_of(void* handle) {
  if (handle == nullptr) broken_invariant("null wallet handle");
  return static_cast<WalletBlock*>(handle);
}

constexpr std::uint64_t MAX_STRONG = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

void* make_handle(std::shared_ptr<MobileWallet> wallet) {
  if (!wallet) broken_invariant("constructor returned no wallet");
  return new WalletBlock{{1}, std::move(wallet)};
}

void clone_handle(void* handle) {
  auto* block = static_cast<WalletBlock*>(handle);
  if (block->strong.fetch_add(1, std::memory_order_relaxed) >= MAX_STRONG) {
    broken_invariant("wallet handle reference count overflow");
  }
}

void release_handle(void* handle) {
  WalletBlock* block = block_of(handle);
  if (block->strong.fetch_sub(1, std::memory_order_release) != 1) return;
  // Every other holder's use of the wallet happens before its release; see them all before dropping it.
  std::atomic_thread_fence(std::memory_order_acquire);
  delete block;
}

HandleRef::HandleRef(void* handle) : handle_(block_of(handle)) {}

HandleRef::~HandleRef() {
  release_handle(handle_);
}

MobileWallet& HandleRef::wallet() const {
  return *static_cast<WalletBlock*>(handle_)->wallet;
}

std::uint64_t strong_count(void* handle) {
  return block_of(handle)->strong.load(std::memory_order_relaxed);
}

std::weak_ptr<MobileWallet> watch(void* handle) {
  return block_of(handle)->wallet;
}

}  // namespace quillmere::mobile::ffi
