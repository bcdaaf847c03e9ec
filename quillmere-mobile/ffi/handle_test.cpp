#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "quillmere-mobile/ffi/handle.hpp"
#include "quillmere-mobile/ffi/include/quillmere_mobile.h"

namespace fs = std::filesystem;
using namespace quillmere::mobile::ffi;

namespace {

WireBuffer text(std::string_view t) {
  CallStatus st{};
  return ffi_quillmere_mobile_buffer_from_bytes(
      {static_cast<std::int32_t>(t.size()), reinterpret_cast<const std::uint8_t*>(t.data())}, &st);
}

void drop(WireBuffer b) {
  CallStatus st{};
  ffi_quillmere_mobile_buffer_free(b, &st);
}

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

using WalletHandleDeathTest = WalletHandle;

TEST_F(WalletHandleDeathTest, FreeingANullHandleEndsTheProcess) {
  CallStatus st{};
  EXPECT_DEATH(quillmere_mobile_fn_free_mobilewallet(nullptr, &st), "null wallet handle");
  free_holder();
}
