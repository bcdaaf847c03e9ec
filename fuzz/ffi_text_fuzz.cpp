// Arbitrary bytes as the text arguments of the library's exports, lowered into buffers the way
// the app lowers its texts. Nothing may crash, and every buffer must be freed exactly once.
//
// Effects stay inside a scratch directory: data directories are paths below it (inputs naming a
// parent directory are skipped), and node addresses point at a closed local port, so the URL text
// is parsed but nothing leaves the machine.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"

namespace fs = std::filesystem;

namespace {

// Never destroyed, so that the exit handler that removes it can still name it.
const std::string& scratch() {
  static const std::string& dir = *[] {
    std::string tmpl = (fs::temp_directory_path() / "qm-ffi-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch(), ignored);
    });
    return new std::string(std::move(tmpl));
  }();
  return dir;
}

WireBuffer lower(std::string_view text) {
  CallStatus st{};
  return ffi_quillmere_mobile_buffer_from_bytes(
      {static_cast<std::int32_t>(text.size()), reinterpret_cast<const std::uint8_t*>(text.data())}, &st);
}

void release(WireBuffer b) {
  CallStatus st{};
  ffi_quillmere_mobile_buffer_free(b, &st);
}

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Frees what a call left in its status; only code 1 with a MobileError may come back: case 1,
// then a message whose length prefix accounts for exactly the rest of the buffer.
void settle(CallStatus& st) {
  if (st.code == 0) return;
  if (st.code != 1 || st.error.data == nullptr || st.error.len < 8) abort();
  if (be32(st.error.data) != 1 || be32(st.error.data + 4) != st.error.len - 8) abort();
  release(st.error);
  st = CallStatus{};
}

void free_handle(void* h) {
  if (h == nullptr) return;
  CallStatus st{};
  quillmere_mobile_fn_free_mobilewallet(h, &st);
}

std::string node_from(std::string_view text) {
  return "http://127.0.0.1:1/" + std::string(text);
}

bool contained(std::string_view text) {
  return text.find("..") == std::string_view::npos;
}

std::string datadir_from(std::string_view text) {
  return scratch() + "/d/" + std::string(text);
}

// One wallet for the method calls, made on first use.
void* shared_wallet() {
  static void* handle = [] {
    CallStatus st{};
    void* h = quillmere_mobile_fn_constructor_mobilewallet_create(lower(scratch() + "/shared"),
                                                                  lower("devnet"), 0, &st);
    if (h == nullptr) abort();
    return h;
  }();
  CallStatus st{};
  return quillmere_mobile_fn_clone_mobilewallet(handle, &st);
}

void wipe(const std::string& dir) {
  CallStatus st{};
  quillmere_mobile_fn_func_wipe_wallet(lower(dir), &st);
  settle(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int op = in.ConsumeIntegralInRange(0, 9);
  const std::string a = in.ConsumeRandomLengthString(512);
  const std::string b = in.ConsumeRandomLengthString(512);
  const std::string c = in.ConsumeRandomLengthString(512);
  const std::uint64_t height = in.ConsumeIntegral<std::uint64_t>();
  CallStatus st{};

  switch (op) {
    case 0:
      quillmere_mobile_fn_func_wallet_exists(lower(a), &st);
      break;
    case 1:
      if (!contained(a)) return 0;
      quillmere_mobile_fn_func_wipe_wallet(lower(datadir_from(a)), &st);
      break;
    case 2:
      quillmere_mobile_fn_func_node_tip(lower(node_from(a)), &st);
      break;
    case 3:
      if (!contained(a)) return 0;
      // Opening a directory without a wallet makes one.
      free_handle(quillmere_mobile_fn_constructor_mobilewallet_open(lower(datadir_from(a)), lower(b), &st));
      settle(st);
      wipe(datadir_from(a));
      break;
    case 4:
      if (!contained(a)) return 0;
      free_handle(
          quillmere_mobile_fn_constructor_mobilewallet_create(lower(datadir_from(a)), lower(b), height, &st));
      settle(st);
      wipe(datadir_from(a));
      break;
    case 5: {
      const std::string dir = scratch() + "/restore";
      free_handle(
          quillmere_mobile_fn_constructor_mobilewallet_restore(lower(dir), lower(b), lower(a), height, &st));
      settle(st);
      wipe(dir);
      break;
    }
    case 6:
      release(quillmere_mobile_fn_method_mobilewallet_balance(shared_wallet(), lower(node_from(a)), &st));
      break;
    case 7:
      quillmere_mobile_fn_method_mobilewallet_fetch_tip(shared_wallet(), lower(node_from(a)), &st);
      break;
    case 8:
      quillmere_mobile_fn_method_mobilewallet_sync(shared_wallet(), lower(node_from(a)), &st);
      break;
    case 9:
      release(quillmere_mobile_fn_method_mobilewallet_send(shared_wallet(), lower(node_from("")), lower(a),
                                                           lower(b), lower(c), &st));
      break;
  }
  settle(st);
  return 0;
}
