// The library as an app sees it: only the public header and the interface description, and only
// the exported C functions of the shared library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quillmere-mobile/ffi/include/quillmere_mobile.h"
#include "quillmere-mobile/ffi/interface.hpp"
#include "tools/devnode/devnode_rpc.hpp"

extern "C" int quillmere_abi_c_check(void);

namespace fs = std::filesystem;
namespace desc = quillmere::mobile::ffi;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view UNREACHABLE = "http://127.0.0.1:1";

// ---- the app's half of a call, in miniature ----

WireBuffer lower(std::string_view text) {
  CallStatus st{};
  const WireBuffer b = ffi_quillmere_mobile_buffer_from_bytes(
      {static_cast<std::int32_t>(text.size()), reinterpret_cast<const std::uint8_t*>(text.data())}, &st);
  EXPECT_EQ(st.code, 0);
  return b;
}

void release(WireBuffer b) {
  CallStatus st{};
  ffi_quillmere_mobile_buffer_free(b, &st);
  EXPECT_EQ(st.code, 0);
}

Bytes take(WireBuffer b) {
  Bytes out;
  if (b.data != nullptr) out.assign(b.data, b.data + b.len);
  release(b);
  return out;
}

std::string take_text(WireBuffer b) {
  const Bytes bytes = take(b);
  return {bytes.begin(), bytes.end()};
}

bool all_zero(const CallStatus& st) {
  return st.code == 0 && st.error.capacity == 0 && st.error.len == 0 && st.error.data == nullptr;
}

// Reads a buffer's bytes front to back; a read past the end marks the reader failed.
class Reader {
 public:
  explicit Reader(const Bytes& b) : b_(b) {}

  std::uint8_t u8() { return static_cast<std::uint8_t>(be(1)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(be(4)); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() { return be(8); }
  std::string text() {
    const std::int32_t n = i32();
    if (n < 0 || !has(static_cast<std::size_t>(n))) return fail(), std::string();
    std::string s(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  b_.begin() + static_cast<std::ptrdiff_t>(pos_) + n);
    pos_ += static_cast<std::size_t>(n);
    return s;
  }
  std::optional<std::uint64_t> opt_u64() {
    const std::uint8_t tag = u8();
    if (tag == 0) return std::nullopt;
    if (tag != 1) fail();
    return u64();
  }
  bool done() const { return ok_ && pos_ == b_.size(); }

 private:
  bool has(std::size_t n) const { return ok_ && b_.size() - pos_ >= n; }
  void fail() { ok_ = false; }
  std::uint64_t be(std::size_t n) {
    if (!has(n)) return fail(), 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b_[pos_++];
    return v;
  }

  const Bytes& b_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

struct BalanceRec {
  std::string available, immature, pending_out, total;
  std::uint64_t tip_height = 0, scanned_to = 0;
};
struct HistoryRec {
  std::string direction, amount, fee, memo;
  std::optional<std::uint64_t> height;
  bool pending = false;
  std::uint64_t timestamp = 0;
  std::string txid;
};
struct InfoRec {
  std::string address;
  std::uint64_t birth_height = 0, scanned_to = 0;
  std::uint32_t outputs = 0;
};

BalanceRec read_balance(WireBuffer buf) {
  const Bytes b = take(buf);
  Reader r(b);
  BalanceRec v{r.text(), r.text(), r.text(), r.text(), r.u64(), r.u64()};
  EXPECT_TRUE(r.done());
  return v;
}

std::vector<HistoryRec> read_history(WireBuffer buf) {
  const Bytes b = take(buf);
  Reader r(b);
  std::vector<HistoryRec> out(r.u32());
  for (HistoryRec& h : out) {
    h.direction = r.text();
    h.amount = r.text();
    h.fee = r.text();
    h.memo = r.text();
    h.height = r.opt_u64();
    h.pending = r.u8() != 0;
    h.timestamp = r.u64();
    h.txid = r.text();
  }
  EXPECT_TRUE(r.done());
  return out;
}

InfoRec read_info(WireBuffer buf) {
  const Bytes b = take(buf);
  Reader r(b);
  InfoRec v{r.text(), r.u64(), r.u64(), r.u32()};
  EXPECT_TRUE(r.done());
  return v;
}

// The message of a code-1 status (which is then released), or nothing when the call succeeded.
std::optional<std::string> failure(CallStatus& st) {
  if (st.code == 0) {
    EXPECT_TRUE(all_zero(st));
    return std::nullopt;
  }
  EXPECT_EQ(st.code, 1);
  const Bytes b = take(st.error);
  st = CallStatus{};
  Reader r(b);
  EXPECT_EQ(r.i32(), 1);
  std::string msg = r.text();
  EXPECT_TRUE(r.done());
  return msg;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qm-abi-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string str() const { return path.string(); }
};

// A wallet handle owned by the test, as the app's proxy owns one.
class Wallet {
 public:
  explicit Wallet(void* handle) : h_(handle) {}
  ~Wallet() {
    if (h_ == nullptr) return;
    CallStatus st{};
    quillmere_mobile_fn_free_mobilewallet(h_, &st);
  }
  Wallet(const Wallet&) = delete;
  Wallet& operator=(const Wallet&) = delete;

  static Wallet create(const std::string& dir, std::uint64_t birth = 0) {
    CallStatus st{};
    void* h = quillmere_mobile_fn_constructor_mobilewallet_create(lower(dir), lower("devnet"), birth, &st);
    EXPECT_EQ(failure(st), std::nullopt);
    return Wallet(h);
  }

  void* clone() const {
    CallStatus st{};
    void* c = quillmere_mobile_fn_clone_mobilewallet(h_, &st);
    EXPECT_TRUE(all_zero(st));
    return c;
  }
  void* raw() const { return h_; }

  std::string address() const { return text_call(quillmere_mobile_fn_method_mobilewallet_address); }
  std::string phrase() const { return text_call(quillmere_mobile_fn_method_mobilewallet_recovery_phrase); }
  std::string view_key() const { return text_call(quillmere_mobile_fn_method_mobilewallet_view_key); }
  InfoRec info() const {
    CallStatus st{};
    InfoRec v = read_info(quillmere_mobile_fn_method_mobilewallet_info(clone(), &st));
    EXPECT_TRUE(all_zero(st));
    return v;
  }
  BalanceRec balance(std::string_view node) const {
    CallStatus st{};
    BalanceRec v = read_balance(quillmere_mobile_fn_method_mobilewallet_balance(clone(), lower(node), &st));
    EXPECT_TRUE(all_zero(st));
    return v;
  }
  std::vector<HistoryRec> history() const {
    CallStatus st{};
    auto v = read_history(quillmere_mobile_fn_method_mobilewallet_history(clone(), &st));
    EXPECT_TRUE(all_zero(st));
    return v;
  }

 private:
  std::string text_call(WireBuffer (*fn)(void*, CallStatus*)) const {
    CallStatus st{};
    std::string out = take_text(fn(clone(), &st));
    EXPECT_TRUE(all_zero(st));
    return out;
  }

  void* h_;
};

}  // namespace

// ---- the interface itself ----

TEST(Abi, ExportsExactlyTheInterface) {
  std::set<std::string> expected = {
      "ffi_quillmere_mobile_contract_version", "ffi_quillmere_mobile_buffer_from_bytes",
      "ffi_quillmere_mobile_buffer_free",      "quillmere_mobile_fn_clone_mobilewallet",
      "quillmere_mobile_fn_free_mobilewallet",
  };
  [&]<class... Ops>(desc::OperationList<Ops...>) {
    (expected.insert(std::string(Ops::export_symbol)), ...);
    (expected.insert(std::string(Ops::checksum_symbol)), ...);
  }(desc::Operations{});
  ASSERT_EQ(expected.size(), 43u);

  const std::string command = std::string(QM_NM) + " -D --defined-only '" + QM_MOBILE_LIBRARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string field, name;
    while (fields >> field) name = field;
    if (const auto at = name.find('@'); at != std::string::npos) name.resize(at);
    if (!name.empty()) exported.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(exported, expected);
}

TEST(Abi, ContractVersionAndChecksumsMatchTheDescription) {
  EXPECT_EQ(ffi_quillmere_mobile_contract_version(), 26u);
  EXPECT_EQ(ffi_quillmere_mobile_contract_version(), desc::contract_version);

  struct Check {
    std::uint16_t (*fn)();
    std::uint16_t expected;
    std::string_view ending;
  };
  // Built from the description as the app builds its interface check, in the app's order.
  const std::vector<Check> checks = {
#define QM_FUNC(name, result, error, args) \
  {&quillmere_mobile_checksum_func_##name, desc::checksum<desc::op::func_##name>, #name},
#define QM_CONSTRUCTOR(object, name, error, args)            \
  {&quillmere_mobile_checksum_constructor_##object##_##name, \
   desc::checksum<desc::op::constructor_##object##_##name>, #name},
#define QM_METHOD(object, name, result, error, args)                                                        \
  {&quillmere_mobile_checksum_method_##object##_##name, desc::checksum<desc::op::method_##object##_##name>, \
   #name},
#include "quillmere-mobile/ffi/interface.def"
  };
  ASSERT_EQ(checks.size(), 19u);
  for (const Check& c : checks) EXPECT_EQ(c.fn(), c.expected) << c.ending;
}

TEST(Abi, HeaderCompilesAndWorksAsC) {
  EXPECT_EQ(quillmere_abi_c_check(), 0);
}

// ---- buffers ----

TEST(AbiBuffers, FromBytesCopiesExactlyAndLeavesTheStatusAlone) {
  const std::string text("a\0\xff", 3);
  CallStatus st{};
  const WireBuffer b =
      ffi_quillmere_mobile_buffer_from_bytes({3, reinterpret_cast<const std::uint8_t*>(text.data())}, &st);
  EXPECT_TRUE(all_zero(st));
  EXPECT_EQ(b.capacity, 3u);
  EXPECT_EQ(b.len, 3u);
  ASSERT_NE(b.data, reinterpret_cast<const std::uint8_t*>(text.data()));
  EXPECT_EQ(std::memcmp(b.data, text.data(), 3), 0);
  ffi_quillmere_mobile_buffer_free(b, &st);
  EXPECT_TRUE(all_zero(st));
}

TEST(AbiBuffers, EmptySpanWithNullDataGivesAnEmptyFreeableBuffer) {
  CallStatus st{};
  const WireBuffer b = ffi_quillmere_mobile_buffer_from_bytes({0, nullptr}, &st);
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.len, 0u);
  EXPECT_NE(b.data, nullptr);
  ffi_quillmere_mobile_buffer_free(b, &st);
  ffi_quillmere_mobile_buffer_free(WireBuffer{0, 0, nullptr}, &st);
  EXPECT_TRUE(all_zero(st));
}

using AbiBuffersDeathTest = ::testing::Test;

TEST_F(AbiBuffersDeathTest, InconsistentBuffersEndTheProcess) {
  CallStatus st{};
  std::uint8_t byte = 0;
  EXPECT_DEATH(ffi_quillmere_mobile_buffer_from_bytes({-1, &byte}, &st), "");
  EXPECT_DEATH(ffi_quillmere_mobile_buffer_from_bytes({1, nullptr}, &st), "");
  EXPECT_DEATH(ffi_quillmere_mobile_buffer_free(WireBuffer{0, 1, nullptr}, &st), "");
  EXPECT_DEATH(ffi_quillmere_mobile_buffer_free(WireBuffer{1, 2, &byte}, &st), "");
  EXPECT_DEATH(quillmere_mobile_fn_func_wallet_exists(WireBuffer{5, 1, nullptr}, &st), "");
  EXPECT_DEATH(quillmere_mobile_fn_free_mobilewallet(nullptr, &st), "");
}

// ---- free functions ----

TEST(AbiFreeFunctions, FixedTextsComeFreshOnEveryCall) {
  CallStatus st{};
  EXPECT_EQ(take_text(quillmere_mobile_fn_func_default_fee(&st)), "0.00100000");
  const WireBuffer a = quillmere_mobile_fn_func_privacy_warning(&st);
  const WireBuffer b = quillmere_mobile_fn_func_privacy_warning(&st);
  EXPECT_NE(a.data, b.data);
  const std::string warning = take_text(a);
  EXPECT_EQ(take_text(b), warning);
  EXPECT_EQ(warning.size(), 247u);
  EXPECT_TRUE(warning.starts_with("This phone trusts a node"));
  EXPECT_NE(warning.find("coins \xE2\x80\x94 the seed"), std::string::npos);
  const std::string node = take_text(quillmere_mobile_fn_func_default_node(&st));
  EXPECT_TRUE(node.starts_with("http://")) << node;
  EXPECT_TRUE(node.ends_with(":17888")) << node;
  EXPECT_TRUE(all_zero(st));
}

TEST(AbiFreeFunctions, WalletExistsNeverWritesTheStatus) {
  TempDir dir;
  CallStatus st{};
  EXPECT_EQ(quillmere_mobile_fn_func_wallet_exists(lower(dir.str()), &st), 0);
  EXPECT_TRUE(all_zero(st));
  { const Wallet w = Wallet::create(dir.str()); }
  EXPECT_EQ(quillmere_mobile_fn_func_wallet_exists(lower(dir.str()), &st), 1);
  EXPECT_EQ(quillmere_mobile_fn_func_wallet_exists(lower(dir.str() + "/"), &st), 1);
  EXPECT_TRUE(all_zero(st));

  quillmere_mobile_fn_func_wipe_wallet(lower(dir.str()), &st);
  EXPECT_EQ(failure(st), std::nullopt);
  quillmere_mobile_fn_func_wipe_wallet(lower(dir.str()), &st);  // nothing left: still a success
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_EQ(quillmere_mobile_fn_func_wallet_exists(lower(dir.str()), &st), 0);
}

TEST(AbiFreeFunctions, ADataDirectoryWithANulNamesNoFile) {
  TempDir dir;
  const std::string victim = dir.str() + "/victim";
  { std::ofstream(victim) << "x"; }
  const std::string with_nul = victim + std::string(1, '\0');
  CallStatus st{};
  EXPECT_EQ(quillmere_mobile_fn_func_wallet_exists(lower(with_nul), &st), 0);
  quillmere_mobile_fn_func_wipe_wallet(lower(with_nul), &st);
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_EQ(quillmere_mobile_fn_constructor_mobilewallet_create(lower(with_nul), lower("devnet"), 0, &st),
            nullptr);
  EXPECT_EQ(failure(st), "Invalid argument (os error 22)");
  EXPECT_TRUE(fs::is_regular_file(victim));
}

TEST(AbiFreeFunctions, UnreachableNodeIsCodeOneWithANodeMessage) {
  CallStatus st{};
  EXPECT_EQ(quillmere_mobile_fn_func_node_tip(lower(UNREACHABLE), &st), 0u);
  const auto msg = failure(st);
  ASSERT_TRUE(msg);
  EXPECT_TRUE(msg->starts_with("node: ")) << *msg;
}

// ---- constructors ----

TEST(AbiConstructors, FailureReturnsNullWithTheSerializedError) {
  TempDir dir;
  CallStatus st{};
  EXPECT_EQ(quillmere_mobile_fn_constructor_mobilewallet_create(lower(dir.str()), lower("Mainnet"), 0, &st),
            nullptr);
  EXPECT_EQ(failure(st), "unknown network Mainnet");

  // A data directory that cannot be made: a file already holds its name.
  const std::string blocked = dir.str() + "/plain-file";
  {
    std::FILE* f = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(quillmere_mobile_fn_constructor_mobilewallet_open(lower(blocked), lower(""), &st), nullptr);
  EXPECT_TRUE(failure(st));

  EXPECT_EQ(quillmere_mobile_fn_constructor_mobilewallet_restore(lower(dir.str()), lower("devnet"),
                                                                 lower("not a phrase"), 0, &st),
            nullptr);
  EXPECT_TRUE(failure(st));
}

TEST(AbiConstructors, CreateOpenAndRestoreAgree) {
  TempDir first, second;
  std::string address, phrase, view_key;
  {
    const Wallet w = Wallet::create(first.str(), 42);
    address = w.address();
    phrase = w.phrase();
    view_key = w.view_key();
  }
  EXPECT_EQ(address.size(), 139u);
  EXPECT_TRUE(address.starts_with("qm1"));
  EXPECT_TRUE(view_key.starts_with("qmview1"));
  EXPECT_EQ(view_key.size(), 7u + 128u);
  EXPECT_EQ(std::count(phrase.begin(), phrase.end(), ' '), 23);

  CallStatus st{};
  const Wallet reopened(
      quillmere_mobile_fn_constructor_mobilewallet_open(lower(first.str()), lower("devnet"), &st));
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_EQ(reopened.address(), address);
  const InfoRec info = reopened.info();
  EXPECT_EQ(info.address, address);
  EXPECT_EQ(info.birth_height, 42u);
  EXPECT_EQ(info.outputs, 0u);

  const Wallet restored(quillmere_mobile_fn_constructor_mobilewallet_restore(
      lower(second.str()), lower("devnet"), lower(phrase), 7, &st));
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_EQ(restored.address(), address);
  EXPECT_EQ(restored.view_key(), view_key);
  EXPECT_EQ(restored.info().birth_height, 7u);
}

// ---- methods without a node ----

TEST(AbiMethods, OfflineWalletAnswersAndFailsCleanly) {
  TempDir dir;
  const Wallet w = Wallet::create(dir.str());

  CallStatus st{};
  EXPECT_EQ(take(quillmere_mobile_fn_method_mobilewallet_history(w.clone(), &st)), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(all_zero(st));

  const BalanceRec bal = w.balance(UNREACHABLE);
  EXPECT_EQ(bal.available, "0.00000000");
  EXPECT_EQ(bal.immature, "0.00000000");
  EXPECT_EQ(bal.pending_out, "0.00000000");
  EXPECT_EQ(bal.total, "0.00000000");
  EXPECT_EQ(bal.tip_height, 0u);

  quillmere_mobile_fn_method_mobilewallet_reset_scan(w.clone(), &st);
  EXPECT_EQ(failure(st), std::nullopt);

  EXPECT_EQ(quillmere_mobile_fn_method_mobilewallet_fetch_tip(w.clone(), lower(UNREACHABLE), &st), 0u);
  EXPECT_TRUE(failure(st).value_or("").starts_with("node: "));
  EXPECT_EQ(quillmere_mobile_fn_method_mobilewallet_sync(w.clone(), lower(UNREACHABLE), &st), 0u);
  EXPECT_TRUE(failure(st).value_or("").starts_with("node: "));

  const WireBuffer txid = quillmere_mobile_fn_method_mobilewallet_send(
      w.clone(), lower(UNREACHABLE), lower("qm1nope"), lower("1"), lower(""), &st);
  EXPECT_EQ(txid.data, nullptr);
  EXPECT_EQ(txid.capacity, 0u);
  EXPECT_EQ(txid.len, 0u);
  EXPECT_TRUE(failure(st).value_or("").starts_with("address: "));
}

TEST(AbiMethods, ClonesSpentByCallsLeaveTheHoldersReference) {
  TempDir dir;
  CallStatus st{};
  void* h = quillmere_mobile_fn_constructor_mobilewallet_create(lower(dir.str()), lower("devnet"), 0, &st);
  ASSERT_NE(h, nullptr);
  void* a = quillmere_mobile_fn_clone_mobilewallet(h, &st);
  void* b = quillmere_mobile_fn_clone_mobilewallet(h, &st);
  EXPECT_EQ(a, h);
  EXPECT_EQ(b, h);
  release(quillmere_mobile_fn_method_mobilewallet_address(a, &st));
  release(quillmere_mobile_fn_method_mobilewallet_info(b, &st));
  // One reference is left; this free destroys the wallet (a leak or a use after it is caught by ASan).
  quillmere_mobile_fn_free_mobilewallet(h, &st);
  EXPECT_TRUE(all_zero(st));
}

// ---- against the node stand-in ----

#ifdef QM_DEVNODE

namespace {

class DevNode {
 public:
  DevNode() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a test that crashed
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(QM_DEVNODE, QM_DEVNODE, "--port", "0", "--network", "devnet", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
      const std::string_view text(line);
      const auto start = text.find("http://");
      if (start != std::string_view::npos) {
        const auto end = text.find_first_of(" \n", start);
        url_ = std::string(text.substr(start, end - start));
      }
    }
    if (f != nullptr) fclose(f);
  }
  ~DevNode() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  const std::string& url() const { return url_; }

  // The stand-in's development method: `blocks` blocks, each paying a coinbase to `address` if given.
  std::uint64_t mine(std::uint64_t blocks, const std::string& address = "") {
    const auto reply = quillmere::devnode::mine(url_, blocks, address);
    EXPECT_TRUE(reply.has_value());
    const auto tip = quillmere::devnode::tip_height(reply.value_or(""));
    EXPECT_TRUE(tip.has_value()) << reply.value_or("");
    return tip.value_or(0);
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

std::string send(const Wallet& w, const std::string& node, const std::string& to, std::string_view amount,
                 std::string_view memo, CallStatus& st) {
  return take_text(quillmere_mobile_fn_method_mobilewallet_send(w.clone(), lower(node), lower(to),
                                                                lower(amount), lower(memo), &st));
}

}  // namespace

TEST(AbiEndToEnd, MineSyncSendAndSyncAgain) {
  DevNode node;
  ASSERT_FALSE(node.url().empty());
  TempDir dir_a, dir_b;
  const Wallet a = Wallet::create(dir_a.str());
  const Wallet b = Wallet::create(dir_b.str());
  const std::string addr_a = a.address(), addr_b = b.address();

  node.mine(1, addr_a);
  const std::uint64_t tip = node.mine(1440);  // the coinbase matures
  ASSERT_EQ(tip, 1441u);

  CallStatus st{};
  EXPECT_EQ(quillmere_mobile_fn_func_node_tip(lower(node.url()), &st), tip);
  EXPECT_EQ(quillmere_mobile_fn_method_mobilewallet_fetch_tip(a.clone(), lower(node.url()), &st), tip);
  EXPECT_EQ(quillmere_mobile_fn_method_mobilewallet_sync(a.clone(), lower(node.url()), &st), 1u);
  EXPECT_TRUE(all_zero(st));

  const BalanceRec bal = a.balance(node.url());
  EXPECT_EQ(bal.available, "50.00000000");
  EXPECT_EQ(bal.immature, "0.00000000");
  EXPECT_EQ(bal.total, "50.00000000");
  EXPECT_EQ(bal.tip_height, tip);
  EXPECT_EQ(bal.scanned_to, tip);
  const auto mined = a.history();
  ASSERT_EQ(mined.size(), 1u);
  EXPECT_EQ(mined[0].direction, "Mined");
  EXPECT_EQ(mined[0].height, std::optional<std::uint64_t>(1));
  EXPECT_FALSE(mined[0].pending);

  // Refused payments: the error crosses as case 1 with its message, the result as a null buffer.
  const WireBuffer refused = quillmere_mobile_fn_method_mobilewallet_send(
      a.clone(), lower(node.url()), lower(addr_a), lower("1"), lower(""), &st);
  EXPECT_EQ(refused.data, nullptr);
  ASSERT_EQ(st.code, 1);
  Bytes expected = {0, 0, 0, 1, 0, 0, 0, 0x18};
  for (char c : std::string_view("that is your own address"))
    expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(take(st.error), expected);
  st = CallStatus{};

  const std::string txid = send(a, node.url(), addr_b, "1.5", "rent", st);
  ASSERT_EQ(failure(st), std::nullopt);
  EXPECT_EQ(txid.size(), 64u);
  const auto after_send = a.history();
  ASSERT_EQ(after_send.size(), 2u);
  EXPECT_EQ(after_send[0].direction, "Sent");
  EXPECT_TRUE(after_send[0].pending);
  EXPECT_EQ(after_send[0].height, std::nullopt);
  EXPECT_EQ(after_send[0].memo, "rent");
  EXPECT_EQ(after_send[0].fee, "0.00100000");
  EXPECT_EQ(after_send[0].txid, txid);

  EXPECT_EQ(quillmere_mobile_fn_method_mobilewallet_sync(b.clone(), lower(node.url()), &st), 1u);
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_EQ(b.balance(node.url()).available, "1.50000000");
  const auto received = b.history();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].direction, "Received");
  EXPECT_EQ(received[0].amount, "1.50000000");

  quillmere_mobile_fn_method_mobilewallet_sync(a.clone(), lower(node.url()), &st);
  EXPECT_EQ(failure(st), std::nullopt);
  EXPECT_FALSE(a.history()[0].pending);
  EXPECT_EQ(a.info().scanned_to, tip + 1);
}

TEST(AbiEndToEnd, SyncOnACloneCompletesWhileTheHolderFrees) {
  DevNode node;
  ASSERT_FALSE(node.url().empty());
  node.mine(600);
  TempDir dir;
  CallStatus st{};
  void* holder =
      quillmere_mobile_fn_constructor_mobilewallet_create(lower(dir.str()), lower("devnet"), 0, &st);
  ASSERT_NE(holder, nullptr);
  void* call_ref = quillmere_mobile_fn_clone_mobilewallet(holder, &st);

  std::uint32_t found = 99;
  CallStatus sync_status{};
  std::thread sync([&] {
    found = quillmere_mobile_fn_method_mobilewallet_sync(call_ref, lower(node.url()), &sync_status);
  });
  quillmere_mobile_fn_free_mobilewallet(holder, &st);
  sync.join();
  EXPECT_EQ(found, 0u);
  EXPECT_TRUE(all_zero(sync_status));
  EXPECT_TRUE(all_zero(st));
}

#endif  // QM_DEVNODE
