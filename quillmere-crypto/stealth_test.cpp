#include "quillmere-crypto/stealth.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/random.hpp"
#include "quillmere-crypto/rangeproof.hpp"
#include "quillmere-crypto/test_stealth_fixture.hpp"

using namespace quillmere::crypto;
using quillmere::types::as_bytes;
using quillmere::types::Bytes;
using quillmere::types::ByteView;
using quillmere::types::to_hex;

namespace {

const ByteView kChain = as_bytes(labels::CHAIN_DEVNET);

struct FailingRandomSource {
  FailingRandomSource() { quillmere::crypto::testing::fail_random_source(true); }
  ~FailingRandomSource() { quillmere::crypto::testing::fail_random_source(false); }
};

WalletKeys wallet(std::uint8_t n) {
  Bytes32 seed;
  seed.fill(n);
  return WalletKeys::from_seed(seed);
}

Bytes memo_bytes(std::string_view s) {
  const auto v = as_bytes(s);
  return Bytes(v.begin(), v.end());
}

ScanCandidate candidate_of(const Output& o) {
  return {o.commit, o.ephemeral_pk, o.output_pk, o.view_tag, o.payload};
}

// The payload plaintext as the recipient reads it: value, blind bytes, 64 memo
// bytes.
Bytes plaintext(std::uint64_t value, const Bytes32& blind, const Bytes& memo) {
  Bytes pt(104, 0);
  const auto v = quillmere::types::u64_le(value);
  std::copy(v.begin(), v.end(), pt.begin());
  std::copy(blind.begin(), blind.end(), pt.begin() + 8);
  std::copy_n(memo.begin(), std::min<std::size_t>(memo.size(), 64), pt.begin() + 40);
  return pt;
}

// Encrypts `pt` as the payload of `c` under the keys that `vk` derives for it,
// so a test can put any plaintext behind a tag that authenticates.
Bytes reseal(const ViewKey& vk, const ScanCandidate& c, const Bytes& pt) {
  const auto R = Point::decompress(std::span<const std::uint8_t, 32>(c.ephemeral_pk));
  EXPECT_TRUE(R);
  const Bytes32 shared = hash_multi(labels::STEALTH_SHARED, {(vk.scan_secret * *R).compress()});
  const Bytes32 key = hash_multi(labels::STEALTH_AEAD, {shared});
  const Bytes32 nonce = hash_multi(labels::STEALTH_NONCE, {shared});
  Bytes out(pt.size() + 16);
  unsigned long long n = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), &n, pt.data(), pt.size(), nullptr, 0, nullptr,
                                             nonce.data(), key.data());
  return out;
}

class StealthOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    alice_ = new WalletKeys(wallet(1));
    auto made = stealth::create_output(alice_->address(), 123'456'789, memo_bytes("lunch money"), kChain);
    ASSERT_TRUE(made.ok());
    made_ = new stealth::CreatedOutput(std::move(made.value()));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete alice_;
  }
  static const Output& out() { return made_->output; }
  static ViewKey alice_view() { return alice_->view_key(); }
  static Bytes32 alice_blind() { return made_->blind.to_bytes(); }

  static WalletKeys* alice_;
  static stealth::CreatedOutput* made_;
};
WalletKeys* StealthOutput::alice_ = nullptr;
stealth::CreatedOutput* StealthOutput::made_ = nullptr;

}  // namespace

TEST_F(StealthOutput, HasTheFixedLayoutAndValidProofAndSignature) {
  EXPECT_EQ(made_->value, 123'456'789u);
  EXPECT_EQ(out().features, Features::Plain);
  EXPECT_EQ(out().range_proof.size(), 672u);
  EXPECT_EQ(out().payload.size(), 120u);
  EXPECT_EQ(out().commit, Commitment::new_(123'456'789, made_->blind));

  // 1 + 32 + 32 + 32 + 1 fixed bytes, then the proof and the payload.
  const Bytes cb = out().commitment_bytes();
  ASSERT_EQ(cb.size(), 890u);
  EXPECT_EQ(cb[0], 0);
  EXPECT_TRUE(std::equal(out().commit.begin(), out().commit.end(), cb.begin() + 1));
  EXPECT_TRUE(std::equal(out().ephemeral_pk.begin(), out().ephemeral_pk.end(), cb.begin() + 33));
  EXPECT_TRUE(std::equal(out().output_pk.begin(), out().output_pk.end(), cb.begin() + 65));
  EXPECT_EQ(cb[97], out().view_tag);
  EXPECT_TRUE(std::equal(out().range_proof.begin(), out().range_proof.end(), cb.begin() + 98));
  EXPECT_TRUE(std::equal(out().payload.begin(), out().payload.end(), cb.begin() + 770));
  EXPECT_EQ(out().signing_message(), hash_multi(labels::OUTPUT_SIG, {cb}));

  EXPECT_TRUE(rangeproof::verify(out().range_proof, out().commit, kChain));
  EXPECT_TRUE(schnorr::verify(out().sender_sig, Point::base(), out().ephemeral_pk, out().signing_message()));
}

TEST_F(StealthOutput, CoinbaseFeatureIsTheFirstCommittedByte) {
  Output o = out();
  o.features = Features::Coinbase;
  EXPECT_EQ(o.commitment_bytes()[0], 1);
  EXPECT_NE(o.signing_message(), out().signing_message());
}

TEST_F(StealthOutput, IsFoundByTheRecipientsViewKey) {
  const auto found = stealth::scan_candidate(alice_view(), candidate_of(out()));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value, 123'456'789u);
  EXPECT_EQ(found->blind, made_->blind);
  EXPECT_EQ(found->memo, "lunch money");
  EXPECT_EQ(found->commit, out().commit);
  EXPECT_EQ(found->output_pk, out().output_pk);
  const auto B = Point::decompress(std::span<const std::uint8_t, 32>(alice_->address().spend_pk));
  EXPECT_EQ((Point::mul_base(found->key_offset) + *B).compress(), out().output_pk);
  // The owner's one-time secret opens the output key.
  EXPECT_EQ(Point::mul_base(alice_->spend_secret + found->key_offset).compress(), out().output_pk);
}

TEST_F(StealthOutput, IsNotFoundByOtherWallets) {
  for (std::uint8_t n = 2; n < 8; ++n) {
    EXPECT_FALSE(stealth::scan_candidate(wallet(n).view_key(), candidate_of(out()))) << int(n);
  }
  // Alice's scan secret with someone else's spend key fails at the output key.
  ViewKey mixed = alice_view();
  mixed.spend_pk = wallet(2).address().spend_pk;
  EXPECT_FALSE(stealth::scan_candidate(mixed, candidate_of(out())));
  mixed.spend_pk.fill(0xff);  // not a point
  EXPECT_FALSE(stealth::scan_candidate(mixed, candidate_of(out())));
}

TEST_F(StealthOutput, AnySingleFieldTamperHidesIt) {
  const std::pair<const char*, std::function<void(ScanCandidate&)>> tampers[] = {
      {"payload first byte", [](ScanCandidate& c) { c.payload[0] ^= 1; }},
      {"payload memo byte", [](ScanCandidate& c) { c.payload[60] ^= 0x80; }},
      {"payload tag byte", [](ScanCandidate& c) { c.payload.back() ^= 1; }},
      {"payload truncated", [](ScanCandidate& c) { c.payload.pop_back(); }},
      {"payload extended", [](ScanCandidate& c) { c.payload.push_back(0); }},
      {"commit", [](ScanCandidate& c) { c.commit[5] ^= 1; }},
      {"ephemeral_pk", [](ScanCandidate& c) { c.ephemeral_pk[0] ^= 2; }},
      {"ephemeral_pk high bit", [](ScanCandidate& c) { c.ephemeral_pk[31] ^= 0x80; }},
      {"output_pk", [](ScanCandidate& c) { c.output_pk[17] ^= 1; }},
      {"view_tag", [](ScanCandidate& c) { c.view_tag ^= 1; }},
  };
  ASSERT_TRUE(stealth::scan_candidate(alice_view(), candidate_of(out())));
  for (const auto& [name, tamper] : tampers) {
    ScanCandidate c = candidate_of(out());
    tamper(c);
    EXPECT_FALSE(stealth::scan_candidate(alice_view(), c)) << name;
  }
}

TEST_F(StealthOutput, PayloadMustAuthenticateAndHoldExactly104Bytes) {
  const ViewKey vk = alice_view();
  const ScanCandidate base = candidate_of(out());
  const Bytes good_pt = plaintext(123'456'789, alice_blind(), memo_bytes("resealed"));
  {
    // Control: the test's own sealing is the one the scanner opens.
    ScanCandidate c = base;
    c.payload = reseal(vk, c, good_pt);
    const auto found = stealth::scan_candidate(vk, c);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->memo, "resealed");
  }
  const std::pair<const char*, Bytes> payloads[] = {
      {"empty", Bytes{}},
      {"15 bytes", Bytes(15, 0)},
      {"16 bytes, not a tag", Bytes(16, 0)},
      {"tag of an empty plaintext", reseal(vk, base, Bytes{})},
      {"103-byte plaintext", reseal(vk, base, Bytes(good_pt.begin(), good_pt.end() - 1))},
      {"105-byte plaintext", reseal(vk, base,
                                    [&] {
                                      Bytes p = good_pt;
                                      p.push_back(0);
                                      return p;
                                    }())},
  };
  for (const auto& [name, payload] : payloads) {
    ScanCandidate c = base;
    c.payload = payload;
    EXPECT_FALSE(stealth::scan_candidate(vk, c)) << name;
  }
}

TEST_F(StealthOutput, PayloadMustOpenTheCommitmentWithACanonicalBlind) {
  const ViewKey vk = alice_view();
  ScanCandidate c = candidate_of(out());

  c.payload = reseal(vk, c, plaintext(123'456'790, alice_blind(), {}));
  EXPECT_FALSE(stealth::scan_candidate(vk, c)) << "value off by one";

  // blind + ℓ names the same scalar but is not its canonical form.
  const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                  0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                  0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  Bytes32 wide_blind = alice_blind();
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = wide_blind[i] + order[i] + carry;
    wide_blind[i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  ASSERT_EQ(carry, 0u);
  c.payload = reseal(vk, c, plaintext(123'456'789, wide_blind, {}));
  EXPECT_FALSE(stealth::scan_candidate(vk, c)) << "non-canonical blind";
}

TEST_F(StealthOutput, MemoBytesAreReadAsLossyUtf8AndTrailingNulsDropped) {
  const ViewKey vk = alice_view();
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<Bytes, std::string> cases[] = {
      {memo_bytes("plain"), "plain"},
      {Bytes(64, 'm'), std::string(64, 'm')},
      {{'a', 0, 'b'}, std::string("a\0b", 3)},
      {{0xE2, 0x82, 0xAC, 'x'},
       "\xE2\x82\xAC"
       "x"},
      {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {{0xFF, 'a'}, fffd + "a"},
      {{0xE2, 0x82, 'a'}, fffd + "a"},  // truncated sequence: one replacement
      {{0xF0, 0x9F, 0x98, 'a'}, fffd + "a"},
      {{0xE2, 0x82}, fffd},                                   // broken by the zero fill
      {{0xC0, 0x80}, fffd + fffd},                            // overlong lead
      {{0xE0, 0x80, 0x80}, fffd + fffd + fffd},               // overlong
      {{0xED, 0xA0, 0x80}, fffd + fffd + fffd},               // surrogate
      {{0xF4, 0x90, 0x80, 0x80}, fffd + fffd + fffd + fffd},  // above U+10FFFF
      {{0xF5, 'a'}, fffd + "a"},
      {{0x80, 0xBF}, fffd + fffd},
  };
  for (const auto& [memo, expected] : cases) {
    ScanCandidate c = candidate_of(out());
    c.payload = reseal(vk, c, plaintext(123'456'789, alice_blind(), memo));
    const auto found = stealth::scan_candidate(vk, c);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->memo, expected) << quillmere::types::to_hex(memo);
  }
}

namespace {

// Equal when both are nothing, or both found the same output.
::testing::AssertionResult same_scan(const std::optional<ScannedOutput>& a,
                                     const std::optional<ScannedOutput>& b) {
  if (a.has_value() != b.has_value())
    return ::testing::AssertionFailure() << "found " << a.has_value() << " vs " << b.has_value();
  if (!a) return ::testing::AssertionSuccess();
  if (a->memo != b->memo || a->value != b->value || !(a->blind == b->blind) ||
      !(a->key_offset == b->key_offset) || a->commit != b->commit || a->output_pk != b->output_pk)
    return ::testing::AssertionFailure() << "different outputs for " << quillmere::types::to_hex(a->commit);
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(StealthOutput, ScanningManyAtOnceEqualsScanningEachAlone) {
  // One pool of every kind of candidate a page may hold; batches are seeded
  // random draws from it, of sizes around the scanner's internal chunk.
  std::vector<ScanCandidate> pool;
  pool.push_back(candidate_of(out()));
  for (std::uint64_t v : {0ull, 7ull}) {
    auto own = stealth::create_output(alice_->address(), v, memo_bytes("own"), kChain);
    ASSERT_TRUE(own.ok());
    pool.push_back(candidate_of(own->output));
  }
  for (std::uint8_t n : {2, 3}) {
    auto foreign = stealth::create_output(wallet(n).address(), 5, {}, kChain);
    ASSERT_TRUE(foreign.ok());
    pool.push_back(candidate_of(foreign->output));
  }
  const std::function<void(ScanCandidate&)> tampers[] = {
      [](ScanCandidate& c) { c.ephemeral_pk.fill(0); },  // the identity
      [](ScanCandidate& c) { c.ephemeral_pk.fill(0xff); },
      [](ScanCandidate& c) { c.ephemeral_pk[31] ^= 0x80; },
      [](ScanCandidate& c) { c.ephemeral_pk[0] ^= 1; },  // negative: not canonical
      [](ScanCandidate& c) { c.output_pk[3] ^= 1; },
      [](ScanCandidate& c) { c.view_tag ^= 1; },
      [](ScanCandidate& c) { c.payload.resize(15); },
      [](ScanCandidate& c) { c.payload.back() ^= 1; },
      [](ScanCandidate& c) { c.commit[0] ^= 1; },
  };
  for (const auto& tamper : tampers) {
    ScanCandidate c = candidate_of(out());
    tamper(c);
    pool.push_back(c);
  }
  std::array<std::uint8_t, randombytes_SEEDBYTES> seed{};
  for (int i = 0; i < 8; ++i) {
    ScanCandidate c = candidate_of(out());
    seed[0] = static_cast<std::uint8_t>(i);
    randombytes_buf_deterministic(c.ephemeral_pk.data(), 32, seed.data());  // some decode, most do not
    pool.push_back(c);
  }

  ViewKey no_spend_point = alice_view();
  no_spend_point.spend_pk.fill(0xff);
  const ViewKey keys[] = {alice_view(), wallet(2).view_key(), no_spend_point};
  std::array<std::uint8_t, randombytes_SEEDBYTES> draw_seed{};
  draw_seed[0] = 0x5c;
  std::array<std::size_t, std::size(keys)> found{};
  for (const std::size_t size : {0, 1, 5, 64, 65, 130}) {
    std::vector<std::uint8_t> draws(size);
    ++draw_seed[1];
    if (size != 0) randombytes_buf_deterministic(draws.data(), draws.size(), draw_seed.data());
    std::vector<ScanCandidate> batch;
    for (const std::uint8_t d : draws) batch.push_back(pool[d % pool.size()]);
    for (std::size_t k = 0; k < std::size(keys); ++k) {
      std::vector<std::optional<ScannedOutput>> got(batch.size(), ScannedOutput{});
      stealth::scan_candidates(keys[k], batch, got);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        EXPECT_TRUE(same_scan(got[i], stealth::scan_candidate(keys[k], batch[i])))
            << "size " << size << ", at " << i;
        found[k] += got[i].has_value();
      }
    }
  }
  // The draws did hold outputs of both wallets; nothing is found without a spend point.
  EXPECT_GT(found[0], 0u);
  EXPECT_GT(found[1], 0u);
  EXPECT_EQ(found[2], 0u);
}

TEST(CreateOutput, MemoIsCutToSixtyFourBytesAndValueZeroWorks) {
  const WalletKeys bob = wallet(9);
  const std::string euro_cut = std::string(63, 'a') + "\xE2\x82\xAC";  // the 64th byte starts "€"
  const struct {
    const char* name;
    std::uint64_t value;
    Bytes memo;
    std::string expected;
  } cases[] = {
      {"70 bytes", 1, Bytes(70, 'z'), std::string(64, 'z')},
      {"empty, value 0", 0, {}, ""},
      {"cut inside a character", UINT64_MAX, memo_bytes(euro_cut), std::string(63, 'a') + "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto made = stealth::create_output(bob.address(), c.value, c.memo, kChain);
    ASSERT_TRUE(made.ok()) << c.name;
    const auto found = stealth::scan_candidate(bob.view_key(), candidate_of(made->output));
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->value, c.value) << c.name;
    EXPECT_EQ(found->blind, made->blind) << c.name;
    EXPECT_EQ(found->memo, c.expected) << c.name;
  }
}

TEST(CreateOutput, RejectsAddressKeysThatAreNotPoints) {
  const Address good = wallet(3).address();
  Bytes32 not_a_point;
  not_a_point.fill(0xff);
  Address bad_spend = good;
  bad_spend.spend_pk = not_a_point;
  Address bad_scan = good;
  bad_scan.scan_pk = not_a_point;
  for (const Address& a : {bad_spend, bad_scan}) {
    auto r = stealth::create_output(a, 1, {}, kChain);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), CryptoError::MalformedAddress);
  }
}

TEST(CreateOutput, FailingRandomSourceIsEncryptionFailed) {
  FailingRandomSource failing;
  auto r = stealth::create_output(wallet(3).address(), 1, {}, kChain);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), CryptoError::EncryptionFailed);
}

TEST(CreateOutput, WithFeaturesKeepsTheKind) {
  const WalletKeys w = wallet(4);
  auto made = stealth::create_output_with_features(w.address(), 50, {}, kChain, Features::Coinbase);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->output.features, Features::Coinbase);
  EXPECT_TRUE(schnorr::verify(made->output.sender_sig, Point::base(), made->output.ephemeral_pk,
                              made->output.signing_message()));
  EXPECT_TRUE(stealth::scan_candidate(w.view_key(), candidate_of(made->output)));
}

TEST(TrimMemo, DropsTrailingNulsOnly) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"\0\0"s, ""}, {"abc\0\0"s, "abc"}, {"\0a\0b\0"s, "\0a\0b"s}, {"no nul", "no nul"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(stealth::trim_memo(in), out);
}

namespace {

// The stored output's ephemeral random bytes, put in place of the first bytes that the
// random source gives.
std::array<std::uint8_t, 64> g_ephemeral_random;
int g_random_draws = 0;

void replay_ephemeral_random(std::span<std::uint8_t> filled) {
  if (g_random_draws++ == 0 && filled.size() == g_ephemeral_random.size()) {
    std::copy(g_ephemeral_random.begin(), g_ephemeral_random.end(), filled.begin());
  }
}

}  // namespace

// What an earlier build made stays the wallet's: the scan of one candidate and the batched
// scan both find the stored output and open it to what it was made with.
TEST(StoredOutput, IsFoundAndOpened) {
  const auto f = quillmere::crypto::testing::read_stealth_fixture();
  ASSERT_TRUE(f);
  const ViewKey view = WalletKeys::from_seed(f->seed).view_key();
  const ScanCandidate candidate = candidate_of(f->output);
  std::array<std::optional<ScannedOutput>, 1> batch;
  stealth::scan_candidates(view, std::span(&candidate, 1), batch);
  for (const auto& found : {stealth::scan_candidate(view, candidate), batch[0]}) {
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, f->value);
    EXPECT_EQ(found->memo, std::string(f->memo.begin(), f->memo.end()));
    EXPECT_EQ(to_hex(found->blind.to_bytes()), to_hex(f->blind));
    EXPECT_EQ(to_hex(found->key_offset.to_bytes()), to_hex(f->key_offset));
    EXPECT_EQ(found->commit, f->output.commit);
    EXPECT_EQ(found->output_pk, f->output.output_pk);
  }
}

// From the same ephemeral secret the same output comes out: its keys, view tag, commitment
// and payload, so outputs made now are found by wallets built before.
TEST(StoredOutput, IsMadeAgainFromItsEphemeralSecret) {
  const auto f = quillmere::crypto::testing::read_stealth_fixture();
  ASSERT_TRUE(f);
  g_ephemeral_random = f->ephemeral_random;
  g_random_draws = 0;
  quillmere::crypto::testing::observe_random_bytes(replay_ephemeral_random);
  auto made =
      stealth::create_output(WalletKeys::from_seed(f->seed).address(), f->value, f->memo, as_bytes(f->chain));
  quillmere::crypto::testing::observe_random_bytes(nullptr);
  ASSERT_TRUE(made.ok());
  const Output& o = made->output;
  EXPECT_EQ(to_hex(o.ephemeral_pk), to_hex(f->output.ephemeral_pk));
  EXPECT_EQ(to_hex(o.output_pk), to_hex(f->output.output_pk));
  EXPECT_EQ(o.view_tag, f->output.view_tag);
  EXPECT_EQ(to_hex(made->blind.to_bytes()), to_hex(f->blind));
  EXPECT_EQ(to_hex(o.commit), to_hex(f->output.commit));
  EXPECT_EQ(to_hex(o.payload), to_hex(f->output.payload));
}
