#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "quillmere-mobile/ffi/interface.hpp"

using namespace quillmere::mobile::ffi;

namespace {

template <class... Ops>
std::vector<std::string> endings(OperationList<Ops...>) {
  return {std::string(Ops::ending)...};
}

template <class... Ops>
std::set<std::uint16_t> checksums(OperationList<Ops...>) {
  return {checksum<Ops>...};
}

std::uint64_t fnv(std::string_view text) {
  Fnv1a64 h;
  h << text;
  return h.state;
}

}  // namespace

TEST(InterfaceChecksum, HashIsFnv1a64) {
  // Published FNV-1a 64-bit test vectors.
  EXPECT_EQ(fnv(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv("foobar"), 0x85944171f73967e8ULL);
}

TEST(InterfaceChecksum, SignatureTextSpellsOutArgumentsResultAndError) {
  EXPECT_EQ(signature_text<op::func_wallet_exists>(), "func wallet_exists(datadir:text,)->i8 throws none");
  EXPECT_EQ(signature_text<op::method_mobilewallet_info>(),
            "method mobilewallet.info()->record WalletInfo{address:text;birthHeight:u64;scannedTo:u64;"
            "outputs:u32;} throws error MobileError{Failed(msg:text;);}");
  SignatureText text;
  op::method_mobilewallet_info::describe(text);
  EXPECT_EQ(checksum<op::method_mobilewallet_info>, fold16(fnv(text.text)));
}

TEST(InterfaceChecksum, EveryOperationHasItsOwnValue) {
  EXPECT_EQ(checksums(Operations{}).size(), Operations::size);
}

TEST(InterfaceDescription, OperationsComeInTheOrderOfTheInterfaceCheck) {
  const std::vector<std::string> expected = {
      "func_default_fee",
      "func_default_node",
      "func_node_tip",
      "func_privacy_warning",
      "func_wallet_exists",
      "func_wipe_wallet",
      "method_mobilewallet_address",
      "method_mobilewallet_balance",
      "method_mobilewallet_fetch_tip",
      "method_mobilewallet_history",
      "method_mobilewallet_info",
      "method_mobilewallet_recovery_phrase",
      "method_mobilewallet_reset_scan",
      "method_mobilewallet_send",
      "method_mobilewallet_sync",
      "method_mobilewallet_view_key",
      "constructor_mobilewallet_create",
      "constructor_mobilewallet_open",
      "constructor_mobilewallet_restore",
  };
  EXPECT_EQ(endings(Operations{}), expected);
  EXPECT_EQ(op::method_mobilewallet_send::export_symbol, "quillmere_mobile_fn_method_mobilewallet_send");
  EXPECT_EQ(op::method_mobilewallet_send::checksum_symbol,
            "quillmere_mobile_checksum_method_mobilewallet_send");
}
