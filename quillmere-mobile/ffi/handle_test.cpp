#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "quillmere-mobile/ffi/handle.hpp"
#include "quillmere-mobile/ffi/include/quillmere_mobile.h"
#include "quillmere-mobile/ffi/test_buffers.hpp"

namespace fs = std::filesystem;
using namespace quillmere::mobile::ffi;

using quillmere::mobile::ffi::test::drop;
using quillmere::mobile::ffi::test::text;

namespace {

class WalletHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qm-ffi-handle-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    CallStatus st{};
    handle_ =
        quillmere_mobile_fn_constructor_mobilewallet_create(text(dir_.string()), text("devnet"), 0, &st);
    ASSERT_EQ(st.code, 0);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void* clone() {
    CallStatus st{};
    return quillmere_mobile_fn_clone_mobilewallet(handle_, &st);
  }
  void free_holder() {
    CallStatus st{};
    quillmere_mobile_fn_free_mobilewallet(handle_, &st);
  }
  std::string address(void* h) {
    CallStatus st{};
    WireBuffer b = quillmere_mobile_fn_method_mobilewallet_address(h, &st);
    std::string out(reinterpret_cast<const char*>(b.data), b.len);
    drop(b);
    return out;
  }

  fs::path dir_;
  void* handle_ = nullptr;
};

}  // namespace

TEST_F(WalletHandle, TwoClonesSpentByTwoCallsLeaveOneReferenceForTheFree) {
  const auto alive = watch(handle_);
  EXPECT_EQ(strong_count(handle_), 1u);
  EXPECT_EQ(clone(), handle_);
  clone();
  EXPECT_EQ(strong_count(handle_), 3u);

  address(handle_);
  CallStatus st{};
  drop(quillmere_mobile_fn_method_mobilewallet_info(handle_, &st));
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(strong_count(handle_), 1u);
  EXPECT_FALSE(alive.expired());

  free_holder();
  EXPECT_TRUE(alive.expired());
}

TEST_F(WalletHandle, CallOnACloneOutlivesTheHoldersFree) {
  const auto alive = watch(handle_);
  void* call_ref = clone();
  free_holder();
  EXPECT_FALSE(alive.expired());
  EXPECT_EQ(address(call_ref).substr(0, 3), "qm1");
  EXPECT_TRUE(alive.expired());
}

TEST_F(WalletHandle, ConcurrentCallsAndTheLastFree) {
  const auto alive = watch(handle_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    void* mine = clone();
    threads.emplace_back([this, mine] {
      for (int i = 0; i < 25; ++i) address(clone());  // cloned from this thread's own reference
      address(mine);
    });
  }
  free_holder();  // the running calls keep the wallet alive...
  for (auto& t : threads) t.join();
  EXPECT_TRUE(alive.expired());  // ...and the last of them destroys it
}

TEST_F(WalletHandle, EveryMethodSpendsExactlyTheReferenceItIsGiven) {
  constexpr std::string_view unreachable = "http://127.0.0.1:1";
  struct Call {
    const char* name;
    bool fails;  // against a node that cannot be reached
    std::function<WireBuffer(void*, CallStatus*)> run;
  };
  const WireBuffer none{0, 0, nullptr};
  const std::vector<Call> calls = {
      {"address", false, quillmere_mobile_fn_method_mobilewallet_address},
      {"recovery_phrase", false, quillmere_mobile_fn_method_mobilewallet_recovery_phrase},
      {"view_key", false, quillmere_mobile_fn_method_mobilewallet_view_key},
      {"info", false, quillmere_mobile_fn_method_mobilewallet_info},
      {"history", false, quillmere_mobile_fn_method_mobilewallet_history},
      {"balance", false,
       [&](void* h, CallStatus* st) {
         return quillmere_mobile_fn_method_mobilewallet_balance(h, text(unreachable), st);
       }},
      {"reset_scan", false,
       [&](void* h, CallStatus* st) {
         quillmere_mobile_fn_method_mobilewallet_reset_scan(h, st);
         return none;
       }},
      {"fetch_tip", true,
       [&](void* h, CallStatus* st) {
         quillmere_mobile_fn_method_mobilewallet_fetch_tip(h, text(unreachable), st);
         return none;
       }},
      {"sync", true,
       [&](void* h, CallStatus* st) {
         quillmere_mobile_fn_method_mobilewallet_sync(h, text(unreachable), st);
         return none;
       }},
      {"send", true,
       [&](void* h, CallStatus* st) {
         return quillmere_mobile_fn_method_mobilewallet_send(h, text(unreachable), text("qm1nope"), text("1"),
                                                             text(""), st);
       }},
  };
  const auto alive = watch(handle_);
  for (const Call& call : calls) {
    CallStatus st{};
    drop(call.run(clone(), &st));
    EXPECT_EQ(st.code, call.fails ? 1 : 0) << call.name;
    if (st.code != 0) drop(st.error);
    EXPECT_EQ(strong_count(handle_), 1u) << call.name;
  }
  EXPECT_FALSE(alive.expired());
  free_holder();
  EXPECT_TRUE(alive.expired());
}

using WalletHandleDeathTest = WalletHandle;

TEST_F(WalletHandleDeathTest, FreeingANullHandleEndsTheProcess) {
  CallStatus st{};
  EXPECT_DEATH(quillmere_mobile_fn_free_mobilewallet(nullptr, &st), "null wallet handle");
  free_holder();
}
