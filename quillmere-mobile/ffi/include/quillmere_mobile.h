/*
 * The Quillmere wallet library's C interface: the only way into the library.
 *
 * Structured values cross as WireBuffer values in a big-endian byte format; integers and the
 * wallet handle cross as they are. Every buffer is allocated and freed by the library: a buffer
 * passed as an argument is consumed by the call, a buffer returned (or left in a CallStatus) is
 * the caller's to free, exactly once, with ffi_quillmere_mobile_buffer_free.
 *
 * Every export with a CallStatus takes it last. The caller zeroes it before the call; the library
 * writes it only on failure (code 1, with the serialized MobileError in `error`), and the result
 * is then a placeholder: 0, a null handle, or a buffer with null `data`.
 *
 * A wallet handle carries references: a constructor returns one, clone adds one, and every method
 * call and every free consumes one.
 */
#ifndef QUILLMERE_MOBILE_H
#define QUILLMERE_MOBILE_H

#include <stdint.h>

#ifdef __cplusplus
#define QUILLMERE_MOBILE_NOEXCEPT noexcept
extern "C" {
#else
#define QUILLMERE_MOBILE_NOEXCEPT
#endif

typedef struct WireBuffer {
  uint64_t capacity;
  uint64_t len;
  uint8_t* data;
} WireBuffer;

typedef struct ByteSpan {
  int32_t len;
  const uint8_t* data;
} ByteSpan;

typedef struct CallStatus {
  int8_t code;
  WireBuffer error;
} CallStatus;

/* Interface identity: checked by the app before any other call. */
uint32_t ffi_quillmere_mobile_contract_version(void) QUILLMERE_MOBILE_NOEXCEPT;

uint16_t quillmere_mobile_checksum_func_default_fee(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_func_default_node(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_func_node_tip(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_func_privacy_warning(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_func_wallet_exists(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_func_wipe_wallet(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_address(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_balance(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_fetch_tip(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_history(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_info(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_recovery_phrase(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_reset_scan(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_send(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_sync(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_method_mobilewallet_view_key(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_constructor_mobilewallet_create(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_constructor_mobilewallet_open(void) QUILLMERE_MOBILE_NOEXCEPT;
uint16_t quillmere_mobile_checksum_constructor_mobilewallet_restore(void) QUILLMERE_MOBILE_NOEXCEPT;

/* Buffers. */
WireBuffer ffi_quillmere_mobile_buffer_from_bytes(ByteSpan bytes,
                                                  CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void ffi_quillmere_mobile_buffer_free(WireBuffer buf, CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;

/* The wallet handle's references. */
void* quillmere_mobile_fn_clone_mobilewallet(void* handle, CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void quillmere_mobile_fn_free_mobilewallet(void* handle, CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;

/* Free functions. Text arguments and results are buffers holding the bare UTF-8 text. */
int8_t quillmere_mobile_fn_func_wallet_exists(WireBuffer datadir,
                                              CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void quillmere_mobile_fn_func_wipe_wallet(WireBuffer datadir, CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
uint64_t quillmere_mobile_fn_func_node_tip(WireBuffer node, CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
WireBuffer quillmere_mobile_fn_func_default_node(CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
WireBuffer quillmere_mobile_fn_func_default_fee(CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
WireBuffer quillmere_mobile_fn_func_privacy_warning(CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;

/* Constructors: a new handle with one reference, or null on failure. */
void* quillmere_mobile_fn_constructor_mobilewallet_open(WireBuffer datadir, WireBuffer network,
                                                        CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void* quillmere_mobile_fn_constructor_mobilewallet_create(WireBuffer datadir, WireBuffer network,
                                                          uint64_t birth_height,
                                                          CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void* quillmere_mobile_fn_constructor_mobilewallet_restore(WireBuffer datadir, WireBuffer network,
                                                           WireBuffer phrase, uint64_t birth_height,
                                                           CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;

/* Methods: each consumes the reference that comes with `handle`. */
WireBuffer quillmere_mobile_fn_method_mobilewallet_address(void* handle,
                                                           CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
WireBuffer quillmere_mobile_fn_method_mobilewallet_recovery_phrase(void* handle, CallStatus* status)
    QUILLMERE_MOBILE_NOEXCEPT;
WireBuffer quillmere_mobile_fn_method_mobilewallet_view_key(void* handle,
                                                            CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
/* A WalletInfo record. */
WireBuffer quillmere_mobile_fn_method_mobilewallet_info(void* handle,
                                                        CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
void quillmere_mobile_fn_method_mobilewallet_reset_scan(void* handle,
                                                        CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
uint64_t quillmere_mobile_fn_method_mobilewallet_fetch_tip(void* handle, WireBuffer node,
                                                           CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
uint32_t quillmere_mobile_fn_method_mobilewallet_sync(void* handle, WireBuffer node,
                                                      CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
/* A BalanceView record. */
WireBuffer quillmere_mobile_fn_method_mobilewallet_balance(void* handle, WireBuffer node,
                                                           CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
/* A sequence of HistoryView records. */
WireBuffer quillmere_mobile_fn_method_mobilewallet_history(void* handle,
                                                           CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;
/* The node's transaction id. */
WireBuffer quillmere_mobile_fn_method_mobilewallet_send(void* handle, WireBuffer node, WireBuffer to,
                                                        WireBuffer amount, WireBuffer memo,
                                                        CallStatus* status) QUILLMERE_MOBILE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUILLMERE_MOBILE_H */
