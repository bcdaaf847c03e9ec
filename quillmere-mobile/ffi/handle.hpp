#pragma once

// The wallet handle: one block of library memory holding a MobileWallet and its atomic strong
// count. The handle is the block's address; the app never looks inside.

#include <cstdint>
#include <memory>

#include "quillmere-mobile/mobile_wallet.hpp"

namespace quillmere::mobile::ffi {

// A new block with a count of 1.
void* make_handle(std::shared_ptr<MobileWallet> wallet);

// Adds a reference; no ordering is needed to take one more.
void clone_handle(void* handle);

// Gives up a reference; the last one destroys the wallet and frees the block.
void release_handle(void* handle);

// The reference that a method call consumes, given up when the call has lowered its result.
class HandleRef {
 public:
  explicit HandleRef(void* handle);
  ~HandleRef();
  HandleRef(const HandleRef&) = delete;
  HandleRef& operator=(const HandleRef&) = delete;

  MobileWallet& wallet() const;

 private:
  void* handle_;
};

// For tests: the current count, and a watcher that expires when the wallet is destroyed.
std::uint64_t strong_count(void* handle);
std::weak_ptr<MobileWallet> watch(void* handle);

}  // namespace quillmere::mobile::ffi
