#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"
#include "quillmere-mobile/ffi/log.hpp"
#include "quillmere-mobile/ffi/test_buffers.hpp"

namespace fs = std::filesystem;
namespace qlog = quillmere::mobile::ffi::log;

using quillmere::mobile::ffi::test::drop;
using quillmere::mobile::ffi::test::text;

namespace {

std::vector<qlog::Record> seen;

void capture(const qlog::Record& r) {
  seen.push_back(r);
}

std::string take_text(WireBuffer b) {
  std::string out(reinterpret_cast<const char*>(b.data), b.len);
  drop(b);
  return out;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qm-ffi-log-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string str() const { return path.string(); }
};

constexpr std::string_view UNREACHABLE = "http://127.0.0.1:1";

}  // namespace

TEST(DebugLog, EachOperationExportEmitsOneRecordWithItsName) {
  // Nothing is installed by default, so nothing would be built.
  EXPECT_FALSE(qlog::enabled(qlog::Level::Debug));

  TempDir dir, other, empty;
  std::vector<std::pair<std::string, std::function<void()>>> calls;
  void* wallet = nullptr;
  CallStatus st{};
  auto status = [&] {
    if (st.code != 0) drop(st.error);
    st = CallStatus{};
    return &st;
  };
  auto clone = [&] { return quillmere_mobile_fn_clone_mobilewallet(wallet, status()); };
  std::string phrase;

  calls = {
      {"create",
       [&] {
         wallet = quillmere_mobile_fn_constructor_mobilewallet_create(text(dir.str()), text("devnet"), 0,
                                                                      status());
       }},
      {"open",
       [&] {
         quillmere_mobile_fn_free_mobilewallet(
             quillmere_mobile_fn_constructor_mobilewallet_open(text(dir.str()), text("devnet"), status()),
             status());
       }},
      {"recovery_phrase",
       [&] {
         phrase = take_text(quillmere_mobile_fn_method_mobilewallet_recovery_phrase(clone(), status()));
       }},
      {"restore",
       [&] {
         quillmere_mobile_fn_free_mobilewallet(
             quillmere_mobile_fn_constructor_mobilewallet_restore(text(other.str()), text("devnet"),
                                                                  text(phrase), 0, status()),
             status());
       }},
      {"default_fee", [&] { drop(quillmere_mobile_fn_func_default_fee(status())); }},
      {"default_node", [&] { drop(quillmere_mobile_fn_func_default_node(status())); }},
      {"node_tip", [&] { quillmere_mobile_fn_func_node_tip(text(UNREACHABLE), status()); }},
      {"privacy_warning", [&] { drop(quillmere_mobile_fn_func_privacy_warning(status())); }},
      {"wallet_exists", [&] { quillmere_mobile_fn_func_wallet_exists(text(dir.str()), status()); }},
      {"wipe_wallet", [&] { quillmere_mobile_fn_func_wipe_wallet(text(empty.str()), status()); }},
      {"address", [&] { drop(quillmere_mobile_fn_method_mobilewallet_address(clone(), status())); }},
      {"balance",
       [&] { drop(quillmere_mobile_fn_method_mobilewallet_balance(clone(), text(UNREACHABLE), status())); }},
      {"fetch_tip",
       [&] { quillmere_mobile_fn_method_mobilewallet_fetch_tip(clone(), text(UNREACHABLE), status()); }},
      {"history", [&] { drop(quillmere_mobile_fn_method_mobilewallet_history(clone(), status())); }},
      {"info", [&] { drop(quillmere_mobile_fn_method_mobilewallet_info(clone(), status())); }},
      {"reset_scan", [&] { quillmere_mobile_fn_method_mobilewallet_reset_scan(clone(), status()); }},
      {"send",
       [&] {
         drop(quillmere_mobile_fn_method_mobilewallet_send(clone(), text(UNREACHABLE), text("qm1bad"),
                                                           text("1"), text(""), status()));
       }},
      {"sync", [&] { quillmere_mobile_fn_method_mobilewallet_sync(clone(), text(UNREACHABLE), status()); }},
      {"view_key", [&] { drop(quillmere_mobile_fn_method_mobilewallet_view_key(clone(), status())); }},
  };

  qlog::set_logger(capture);
  qlog::set_max_level(qlog::Level::Debug);
  std::vector<std::string> expected;
  for (auto& [name, call] : calls) {
    call();
    if (name == "create") {
      ASSERT_NE(wallet, nullptr);
    }
    expected.push_back(name);
  }
  // Housekeeping exports are not operations and stay silent.
  quillmere_mobile_fn_free_mobilewallet(wallet, status());
  status();
  qlog::set_max_level(qlog::Level::Off);
  qlog::set_logger(nullptr);

  std::vector<std::string> messages;
  for (const qlog::Record& r : seen) {
    messages.emplace_back(r.message);
    EXPECT_EQ(r.level, qlog::Level::Debug);
    EXPECT_EQ(r.target, "quillmere_mobile");
    EXPECT_EQ(r.module, "quillmere_mobile");
    EXPECT_TRUE(r.file.ends_with("exports.cpp")) << r.file;
  }
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(expected.size(), 19u);
}

TEST(DebugLog, AnInstalledLoggerStillNeedsTheLevel) {
  seen.clear();
  qlog::set_logger(capture);
  CallStatus st{};
  ffi_quillmere_mobile_buffer_free(quillmere_mobile_fn_func_default_fee(&st), &st);
  qlog::set_logger(nullptr);
  EXPECT_TRUE(seen.empty());
}
