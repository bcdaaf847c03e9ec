// The library's exported C functions: each takes its arguments over, calls one operation of the
// wallet service and lowers the result, or the MobileError into the caller's status. Nothing here
// throws; an internal fault ends the process (the exports are noexcept).

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)
#include "quillmere-mobile/ffi/include/quillmere_mobile.h"
#pragma GCC visibility pop

#include "quillmere-mobile/ffi/fatal.hpp"
#include "quillmere-mobile/ffi/handle.hpp"
#include "quillmere-mobile/ffi/interface.hpp"
#include "quillmere-mobile/ffi/log.hpp"
#include "quillmere-mobile/ffi/records.hpp"
#include "quillmere-mobile/ffi/wire.hpp"
#include "quillmere-mobile/mobile_wallet.hpp"

namespace quillmere::mobile::ffi {
namespace {

// The C type in which each kind crosses the boundary.
template <class Kind>
struct CTypeOf {
  using type = WireBuffer;  // texts, records, sequences
};
template <>
struct CTypeOf<kind::none> {
  using type = void;
};
template <>
struct CTypeOf<kind::i8> {
  using type = std::int8_t;
};
template <>
struct CTypeOf<kind::u32> {
  using type = std::uint32_t;
};
template <>
struct CTypeOf<kind::u64> {
  using type = std::uint64_t;
};
template <>
struct CTypeOf<kind::handle> {
  using type = void*;
};
template <class Kind>
using CType = typename CTypeOf<Kind>::type;

// `void args` in the checks below expands to `void, T1, T2, ...`; the leading void only keeps the
// list well-formed when an operation takes no arguments.
template <class R, class Placeholder, class... Args>
using FreeFn = R (*)(Args..., CallStatus*) noexcept;
template <class R, class Placeholder, class... Args>
using MethodFn = R (*)(void*, Args..., CallStatus*) noexcept;
using ChecksumFn = std::uint16_t (*)() noexcept;

// The public header must declare every operation exactly as the interface description does.
#define QM_ARG(aname, akind) , CType<kind::akind>
#define QM_FUNC(name, result, error, args)                                                                 \
  static_assert(                                                                                           \
      std::is_same_v<decltype(&quillmere_mobile_fn_func_##name), FreeFn<CType<kind::result>, void args>>); \
  static_assert(std::is_same_v<decltype(&quillmere_mobile_checksum_func_##name), ChecksumFn>);
#define QM_CONSTRUCTOR(object, name, error, args)                                            \
  static_assert(std::is_same_v<decltype(&quillmere_mobile_fn_constructor_##object##_##name), \
                               FreeFn<void*, void args>>);                                   \
  static_assert(                                                                             \
      std::is_same_v<decltype(&quillmere_mobile_checksum_constructor_##object##_##name), ChecksumFn>);
#define QM_METHOD(object, name, result, error, args)                                    \
  static_assert(std::is_same_v<decltype(&quillmere_mobile_fn_method_##object##_##name), \
                               MethodFn<CType<kind::result>, void args>>);              \
  static_assert(std::is_same_v<decltype(&quillmere_mobile_checksum_method_##object##_##name), ChecksumFn>);
#include "quillmere-mobile/ffi/interface.def"

template <class Op>
void log_call() {
  QM_LOG_DEBUG("quillmere_mobile", Op::name);
}

void fail(CallStatus* status, const MobileError& error) {
  if (status == nullptr) broken_invariant("call without a status");
  status->code = 1;
  status->error = lower(error);
}

template <class T>
T value_or_fail(MobileResult<T>&& result, CallStatus* status) {
  if (result.ok()) return std::move(result).value();
  fail(status, result.error());
  return T{};
}

WireBuffer text_or_fail(MobileResult<std::string>&& result, CallStatus* status) {
  if (result.ok()) return text_buffer(result.value());
  fail(status, result.error());
  return null_buffer();
}

void* handle_or_fail(MobileResult<std::shared_ptr<MobileWallet>>&& result, CallStatus* status) {
  if (result.ok()) return make_handle(std::move(result).value());
  fail(status, result.error());
  return nullptr;
}

void unit_or_fail(MobileResult<types::Unit>&& result, CallStatus* status) {
  if (!result.ok()) fail(status, result.error());
}

}  // namespace
}  // namespace quillmere::mobile::ffi

using namespace quillmere::mobile;
using namespace quillmere::mobile::ffi;

extern "C" {

std::uint32_t ffi_quillmere_mobile_contract_version() noexcept {
  return contract_version;
}

#define QM_FUNC(name, result, error, args)                         \
  std::uint16_t quillmere_mobile_checksum_func_##name() noexcept { \
    return checksum<op::func_##name>;                              \
  }
#define QM_CONSTRUCTOR(object, name, error, args)                                    \
  std::uint16_t quillmere_mobile_checksum_constructor_##object##_##name() noexcept { \
    return checksum<op::constructor_##object##_##name>;                              \
  }
#define QM_METHOD(object, name, result, error, args)                            \
  std::uint16_t quillmere_mobile_checksum_method_##object##_##name() noexcept { \
    return checksum<op::method_##object##_##name>;                              \
  }
#include "quillmere-mobile/ffi/interface.def"

WireBuffer ffi_quillmere_mobile_buffer_from_bytes(ByteSpan bytes, CallStatus*) noexcept {
  return buffer_from_bytes(bytes);
}

void ffi_quillmere_mobile_buffer_free(WireBuffer buf, CallStatus*) noexcept {
  release_buffer(buf);
}

void* quillmere_mobile_fn_clone_mobilewallet(void* handle, CallStatus*) noexcept {
  clone_handle(handle);
  return handle;
}

void quillmere_mobile_fn_free_mobilewallet(void* handle, CallStatus*) noexcept {
  release_handle(handle);
}

std::int8_t quillmere_mobile_fn_func_wallet_exists(WireBuffer datadir, CallStatus*) noexcept {
  log_call<op::func_wallet_exists>();
  const OwnedBytes dir(datadir);
  return wallet_exists(dir.text()) ? 1 : 0;
}

void quillmere_mobile_fn_func_wipe_wallet(WireBuffer datadir, CallStatus* status) noexcept {
  log_call<op::func_wipe_wallet>();
  const OwnedBytes dir(datadir);
  unit_or_fail(wipe_wallet(dir.text()), status);
}

std::uint64_t quillmere_mobile_fn_func_node_tip(WireBuffer node, CallStatus* status) noexcept {
  log_call<op::func_node_tip>();
  const OwnedBytes url(node);
  return value_or_fail(node_tip(url.text()), status);
}

WireBuffer quillmere_mobile_fn_func_default_node(CallStatus*) noexcept {
  log_call<op::func_default_node>();
  return text_buffer(default_node());
}

WireBuffer quillmere_mobile_fn_func_default_fee(CallStatus*) noexcept {
  log_call<op::func_default_fee>();
  return text_buffer(default_fee());
}

WireBuffer quillmere_mobile_fn_func_privacy_warning(CallStatus*) noexcept {
  log_call<op::func_privacy_warning>();
  return text_buffer(privacy_warning());
}

void* quillmere_mobile_fn_constructor_mobilewallet_open(WireBuffer datadir, WireBuffer network,
                                                        CallStatus* status) noexcept {
  log_call<op::constructor_mobilewallet_open>();
  const OwnedBytes dir(datadir);
  const OwnedBytes net(network);
  return handle_or_fail(MobileWallet::open(dir.text(), net.text()), status);
}

void* quillmere_mobile_fn_constructor_mobilewallet_create(WireBuffer datadir, WireBuffer network,
                                                          std::uint64_t birth_height,
                                                          CallStatus* status) noexcept {
  log_call<op::constructor_mobilewallet_create>();
  const OwnedBytes dir(datadir);
  const OwnedBytes net(network);
  return handle_or_fail(MobileWallet::create(dir.text(), net.text(), birth_height), status);
}

void* quillmere_mobile_fn_constructor_mobilewallet_restore(WireBuffer datadir, WireBuffer network,
                                                           WireBuffer phrase, std::uint64_t birth_height,
                                                           CallStatus* status) noexcept {
  log_call<op::constructor_mobilewallet_restore>();
  const OwnedBytes dir(datadir);
  const OwnedBytes net(network);
  const OwnedBytes words(phrase);
  return handle_or_fail(MobileWallet::restore(dir.text(), net.text(), words.text(), birth_height), status);
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_address(void* handle, CallStatus*) noexcept {
  log_call<op::method_mobilewallet_address>();
  const HandleRef self(handle);
  return text_buffer(self.wallet().address());
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_recovery_phrase(void* handle, CallStatus*) noexcept {
  log_call<op::method_mobilewallet_recovery_phrase>();
  const HandleRef self(handle);
  return text_buffer(self.wallet().recovery_phrase());
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_view_key(void* handle, CallStatus*) noexcept {
  log_call<op::method_mobilewallet_view_key>();
  const HandleRef self(handle);
  return text_buffer(self.wallet().view_key());
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_info(void* handle, CallStatus*) noexcept {
  log_call<op::method_mobilewallet_info>();
  const HandleRef self(handle);
  return lower(self.wallet().info());
}

void quillmere_mobile_fn_method_mobilewallet_reset_scan(void* handle, CallStatus* status) noexcept {
  log_call<op::method_mobilewallet_reset_scan>();
  const HandleRef self(handle);
  unit_or_fail(self.wallet().reset_scan(), status);
}

std::uint64_t quillmere_mobile_fn_method_mobilewallet_fetch_tip(void* handle, WireBuffer node,
                                                                CallStatus* status) noexcept {
  log_call<op::method_mobilewallet_fetch_tip>();
  const HandleRef self(handle);
  const OwnedBytes url(node);
  return value_or_fail(self.wallet().fetch_tip(url.text()), status);
}

std::uint32_t quillmere_mobile_fn_method_mobilewallet_sync(void* handle, WireBuffer node,
                                                           CallStatus* status) noexcept {
  log_call<op::method_mobilewallet_sync>();
  const HandleRef self(handle);
  const OwnedBytes url(node);
  return value_or_fail(self.wallet().sync(url.text()), status);
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_balance(void* handle, WireBuffer node,
                                                           CallStatus*) noexcept {
  log_call<op::method_mobilewallet_balance>();
  const HandleRef self(handle);
  const OwnedBytes url(node);
  return lower(self.wallet().balance(url.text()));
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_history(void* handle, CallStatus*) noexcept {
  log_call<op::method_mobilewallet_history>();
  const HandleRef self(handle);
  return lower(self.wallet().history());
}

WireBuffer quillmere_mobile_fn_method_mobilewallet_send(void* handle, WireBuffer node, WireBuffer to,
                                                        WireBuffer amount, WireBuffer memo,
                                                        CallStatus* status) noexcept {
  log_call<op::method_mobilewallet_send>();
  const HandleRef self(handle);
  const OwnedBytes url(node);
  const OwnedBytes dest(to);
  const OwnedBytes value(amount);
  const OwnedBytes note(memo);
  return text_or_fail(self.wallet().send(url.text(), dest.text(), value.text(), note.text()), status);
}

}  // extern "C"
