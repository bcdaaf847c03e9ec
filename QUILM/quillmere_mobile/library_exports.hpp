#pragma once

// The library's exported C functions as one table that every boundary call goes through. By
// default it holds the real exports of libquillmere_mobile; tests put fakes in place of single
// entries to produce what the library itself never does (other status codes, other checksums).

#include <cstdint>

#include "quillmere_mobile.h"

namespace quillmere::app {

using ChecksumFunction = std::uint16_t (*)() noexcept;

struct LibraryExports {
  decltype(&ffi_quillmere_mobile_contract_version) contractVersion = &ffi_quillmere_mobile_contract_version;
  decltype(&ffi_quillmere_mobile_buffer_from_bytes) bufferFromBytes = &ffi_quillmere_mobile_buffer_from_bytes;
  decltype(&ffi_quillmere_mobile_buffer_free) bufferFree = &ffi_quillmere_mobile_buffer_free;
  decltype(&quillmere_mobile_fn_clone_mobilewallet) cloneMobileWallet =
      &quillmere_mobile_fn_clone_mobilewallet;
  decltype(&quillmere_mobile_fn_free_mobilewallet) freeMobileWallet = &quillmere_mobile_fn_free_mobilewallet;

  // One operation export and one checksum function per operation of the interface description,
  // named by the ending they share: fn_func_node_tip, checksum_func_node_tip, ...
#define QM_EXPORT(ending)                                                              \
  decltype(&quillmere_mobile_fn_##ending) fn_##ending = &quillmere_mobile_fn_##ending; \
  ChecksumFunction checksum_##ending = &quillmere_mobile_checksum_##ending;
#define QM_FUNC(name, result, error, args) QM_EXPORT(func_##name)
#define QM_CONSTRUCTOR(object, name, error, args) QM_EXPORT(constructor_##object##_##name)
#define QM_METHOD(object, name, result, error, args) QM_EXPORT(method_##object##_##name)
#include "quillmere-mobile/ffi/interface.def"
#undef QM_EXPORT
};

// The table in use. Only tests ever change it, and only while no call is under way.
const LibraryExports& libraryExports();

// Puts a table in place for as long as it lives, then brings back the one it replaced.
class ScopedLibraryExports {
 public:
  explicit ScopedLibraryExports(const LibraryExports& replacement);
  ~ScopedLibraryExports();
  ScopedLibraryExports(const ScopedLibraryExports&) = delete;
  ScopedLibraryExports& operator=(const ScopedLibraryExports&) = delete;

 private:
  LibraryExports previous_;
};

}  // namespace quillmere::app
