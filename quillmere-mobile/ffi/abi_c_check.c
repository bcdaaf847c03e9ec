/* The public header as a C program sees it: compiled as C11 and called from the ABI tests. */
#include <stddef.h>
#include <string.h>

#include "quillmere_mobile.h"

int quillmere_abi_c_check(void);

static int status_is_zero(const CallStatus* s) {
  return s->code == 0 && s->error.capacity == 0 && s->error.len == 0 && s->error.data == NULL;
}

/* 0 when every check holds, otherwise the line of the first that failed. */
int quillmere_abi_c_check(void) {
  CallStatus status;
  memset(&status, 0, sizeof status);

  if (ffi_quillmere_mobile_contract_version() != 26) return __LINE__;

  static const uint8_t bytes[] = {'q', 'm'};
  ByteSpan span = {2, bytes};
  WireBuffer copy = ffi_quillmere_mobile_buffer_from_bytes(span, &status);
  if (copy.len != 2 || copy.capacity != 2 || copy.data == bytes || memcmp(copy.data, "qm", 2) != 0)
    return __LINE__;
  ffi_quillmere_mobile_buffer_free(copy, &status);

  WireBuffer fee = quillmere_mobile_fn_func_default_fee(&status);
  if (fee.len != 10 || memcmp(fee.data, "0.00100000", 10) != 0) return __LINE__;
  ffi_quillmere_mobile_buffer_free(fee, &status);

  span.len = 0;
  span.data = NULL;
  WireBuffer nowhere = ffi_quillmere_mobile_buffer_from_bytes(span, &status);
  if (quillmere_mobile_fn_func_wallet_exists(nowhere, &status) != 0) return __LINE__;

  if (!status_is_zero(&status)) return __LINE__;
  return 0;
}
