#include "quillmere-ledger/builder.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof.hpp"

using namespace quillmere::ledger;
namespace qc = quillmere::crypto;
using quillmere::types::as_bytes;
using quillmere::types::Bytes;

namespace {

constexpr std::string_view kChain = qc::labels::CHAIN_TESTNET;

qc::WalletKeys wallet(std::uint8_t n) {
  Bytes32 seed;
  seed.fill(n);
  return qc::WalletKeys::from_seed(seed);
}

qc::ScanCandidate candidate_of(const Output& o) {
  return {o.commit, o.ephemeral_pk, o.output_pk, o.view_tag, o.payload};
}

// A coin of `owner` as the wallet engine would hand it over: made on the chain,
// then found.
struct Coin {
  Spendable spendable;
  Bytes32 output_pk;
};

Coin coin_for(const qc::WalletKeys& owner, std::uint64_t value) {
  auto made = qc::stealth::create_output(owner.address(), value, {}, as_bytes(kChain));
  EXPECT_TRUE(made.ok());
  const auto found = qc::stealth::scan_candidate(owner.view_key(), candidate_of(made->output));
  EXPECT_TRUE(found);
  return {{found->commit, found->blind, owner.spend_secret + found->key_offset, found->value},
          found->output_pk};
}

// A coin whose commitment is never looked at: enough for the checks that
// precede any output.
Spendable fake_coin(std::uint64_t value) {
  return {Bytes32{}, Scalar{}, Scalar::from_u64(1), value};
}

Bytes32 sum_of_commitments(const std::vector<Bytes32>& plus, const std::vector<Bytes32>& minus,
                           std::uint64_t fee) {
  qc::Point acc = qc::Point::mul_base(Scalar::from_u64(fee));
  for (const auto& c : plus) acc += *qc::Point::decompress(std::span<const std::uint8_t, 32>(c));
  for (const auto& c : minus) acc -= *qc::Point::decompress(std::span<const std::uint8_t, 32>(c));
  return acc.compress();
}

class Transfer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    alice_ = new qc::WalletKeys(wallet(1));
    bob_ = new qc::WalletKeys(wallet(2));
    coins_ = new std::vector<Coin>{coin_for(*alice_, 1'000), coin_for(*alice_, 500)};
    auto tx = builder::build_transfer({(*coins_)[0].spendable, (*coins_)[1].spendable},
                                      {{as_bytes_vec("for bob"), bob_->address(), 1'200}}, 100,
                                      alice_->address(), 77, kChain);
    ASSERT_TRUE(tx.ok()) << tx.error().to_string();
    tx_ = new Transaction(std::move(tx.value()));
  }
  static void TearDownTestSuite() {
    delete tx_;
    delete coins_;
    delete bob_;
    delete alice_;
  }
  static Bytes as_bytes_vec(std::string_view s) {
    const auto v = as_bytes(s);
    return Bytes(v.begin(), v.end());
  }

  static qc::WalletKeys* alice_;
  static qc::WalletKeys* bob_;
  static std::vector<Coin>* coins_;
  static Transaction* tx_;
};
qc::WalletKeys* Transfer::alice_ = nullptr;
qc::WalletKeys* Transfer::bob_ = nullptr;
std::vector<Coin>* Transfer::coins_ = nullptr;
Transaction* Transfer::tx_ = nullptr;

}  // namespace

TEST_F(Transfer, HasTheFixedShape) {
  const Transaction& tx = *tx_;
  EXPECT_EQ(tx.version, 2u);
  ASSERT_EQ(tx.inputs.size(), 2u);
  EXPECT_EQ(tx.inputs[0].commit, (*coins_)[0].spendable.commit);
  EXPECT_EQ(tx.inputs[1].commit, (*coins_)[1].spendable.commit);
  ASSERT_EQ(tx.outputs.size(), 2u);
  ASSERT_EQ(tx.kernels.size(), 1u);
  EXPECT_EQ(tx.kernels[0].feature, qc::Features::Plain);
  EXPECT_EQ(tx.kernels[0].reward_motes, 0u);
  EXPECT_EQ(tx.kernels[0].lock_height, 77u);
  EXPECT_EQ(tx.total_fee(), 100u);
}

TEST_F(Transfer, BalancesAndEverySignatureAndProofVerifies) {
  const Transaction& tx = *tx_;
  std::vector<Bytes32> outs, ins;
  for (const auto& o : tx.outputs) outs.push_back(o.commit);
  for (const auto& i : tx.inputs) ins.push_back(i.commit);
  // Σ outputs − Σ inputs + fee·G is the kernel's excess.
  EXPECT_EQ(sum_of_commitments(outs, ins, tx.total_fee()), tx.kernels[0].excess);

  for (const auto& o : tx.outputs) {
    EXPECT_TRUE(qc::rangeproof::verify(o.range_proof, o.commit, as_bytes(kChain)));
    EXPECT_TRUE(qc::schnorr::verify(o.sender_sig, qc::Point::base(), o.ephemeral_pk, o.signing_message()));
  }
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const Bytes32 msg = qc::hash_multi(qc::labels::INPUT, {tx.inputs[i].commit});
    EXPECT_TRUE(qc::schnorr::verify(tx.inputs[i].sig, qc::Point::base(), (*coins_)[i].output_pk, msg)) << i;
  }
  const auto& k = tx.kernels[0];
  EXPECT_TRUE(qc::schnorr::verify(k.excess_sig, qc::commit::generator_h(), k.excess, k.signing_message()));
}

TEST_F(Transfer, RecipientFindsThePaymentAndSenderTheChange) {
  const Transaction& tx = *tx_;
  const auto paid = qc::stealth::scan_candidate(bob_->view_key(), candidate_of(tx.outputs[0]));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->value, 1'200u);
  EXPECT_EQ(paid->memo, "for bob");
  const auto change = qc::stealth::scan_candidate(alice_->view_key(), candidate_of(tx.outputs[1]));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->value, 200u);
  EXPECT_EQ(change->memo, "");
  EXPECT_FALSE(qc::stealth::scan_candidate(bob_->view_key(), candidate_of(tx.outputs[1])));
}

TEST_F(Transfer, ExactAmountStillMakesAZeroChangeOutputLast) {
  auto tx = builder::build_transfer({(*coins_)[1].spendable}, {{{}, bob_->address(), 400}}, 100,
                                    alice_->address(), 0, kChain);
  ASSERT_TRUE(tx.ok());
  ASSERT_EQ(tx->outputs.size(), 2u);
  const auto change = qc::stealth::scan_candidate(alice_->view_key(), candidate_of(tx->outputs[1]));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->value, 0u);
}

TEST_F(Transfer, NoRequestsGivesOnlyTheChange) {
  auto tx = builder::build_transfer({(*coins_)[1].spendable}, {}, 100, alice_->address(), 0, kChain);
  ASSERT_TRUE(tx.ok());
  ASSERT_EQ(tx->outputs.size(), 1u);
  const auto change = qc::stealth::scan_candidate(alice_->view_key(), candidate_of(tx->outputs[0]));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->value, 400u);
  std::vector<Bytes32> outs = {tx->outputs[0].commit}, ins = {tx->inputs[0].commit};
  EXPECT_EQ(sum_of_commitments(outs, ins, 100), tx->kernels[0].excess);
}

TEST_F(Transfer, TxidIgnoresInputOrderSignaturesAndVersion) {
  const Transaction& tx = *tx_;
  const auto id = tx.txid();

  Transaction swapped_inputs = tx;
  std::swap(swapped_inputs.inputs[0], swapped_inputs.inputs[1]);
  EXPECT_EQ(swapped_inputs.txid(), id);

  Transaction resigned = tx;
  resigned.inputs[0].sig.s[0] ^= 1;
  resigned.outputs[0].sender_sig.r[0] ^= 1;
  resigned.kernels[0].excess_sig.s[3] ^= 1;
  resigned.version = 9;
  EXPECT_EQ(resigned.txid(), id);
}

TEST_F(Transfer, TxidFollowsOutputsAndKernels) {
  const Transaction& tx = *tx_;
  const auto id = tx.txid();
  const std::pair<const char*, std::function<void(Transaction&)>> changes[] = {
      {"outputs swapped", [](Transaction& t) { std::swap(t.outputs[0], t.outputs[1]); }},
      {"range proof byte", [](Transaction& t) { t.outputs[1].range_proof[300] ^= 1; }},
      {"payload byte", [](Transaction& t) { t.outputs[0].payload[0] ^= 1; }},
      {"view tag", [](Transaction& t) { t.outputs[0].view_tag ^= 1; }},
      {"input commit", [](Transaction& t) { t.inputs[0].commit[0] ^= 1; }},
      {"kernel fee", [](Transaction& t) { t.kernels[0].fee_motes += 1; }},
  };
  for (const auto& [name, change] : changes) {
    Transaction t = tx;
    change(t);
    EXPECT_NE(t.txid(), id) << name;
  }
}

TEST(Txid, HashesSortedInputsThenOutputBytesThenKernelMessages) {
  Transaction empty;
  EXPECT_EQ(empty.txid().bytes, qc::hash_multi("quillmere:tx:v2", {}));
  EXPECT_EQ(empty.total_fee(), 0u);

  Transaction tx;
  Input high, low;
  high.commit.fill(0x80);  // sorts after 0x01 as an unsigned byte
  low.commit.fill(0x01);
  tx.inputs = {high, low};
  Output out;
  out.range_proof = {1, 2, 3};
  out.payload = {4};
  tx.outputs = {out};
  TxKernel k1, k2;
  k1.fee_motes = 3;
  k2.fee_motes = 4;
  tx.kernels = {k1, k2};
  const Bytes ob = out.commitment_bytes();
  EXPECT_EQ(tx.txid().bytes, qc::hash_multi("quillmere:tx:v2", {low.commit, high.commit, ob,
                                                                k1.signing_message(), k2.signing_message()}));
  EXPECT_EQ(tx.total_fee(), 7u);
}

TEST(BuildTransfer, RejectsBeforeMakingAnyOutput) {
  const auto bob = wallet(2).address();
  qc::Address not_points = bob;
  not_points.spend_pk.fill(0xff);
  const std::uint64_t max = UINT64_MAX;
  const struct {
    const char* name;
    std::vector<Spendable> inputs;
    std::vector<OutputSpec> outputs;
    std::uint64_t fee;
    qc::Address change;
    std::string debug;
  } cases[] = {
      {"no inputs, nothing else", {}, {}, 0, bob, "NoInputs"},
      {"no inputs with outputs", {}, {{{}, bob, 5}}, 1, bob, "NoInputs"},
      {"input values overflow", {fake_coin(max), fake_coin(1)}, {}, 0, bob, "AmountOverflow"},
      {"amounts overflow", {fake_coin(max)}, {{{}, bob, max}, {{}, bob, 1}}, 0, bob, "AmountOverflow"},
      {"fee overflows need", {fake_coin(max)}, {{{}, bob, max}}, 1, bob, "AmountOverflow"},
      {"short",
       {fake_coin(2), fake_coin(3)},
       {{{}, bob, 4}},
       3,
       bob,
       "InsufficientFunds { have: 5, need: 7 }"},
      {"bad request address", {fake_coin(10)}, {{{}, not_points, 1}}, 1, bob, "OutputFailed"},
      {"bad change address", {fake_coin(10)}, {}, 1, not_points, "OutputFailed"},
  };
  for (const auto& c : cases) {
    auto r = builder::build_transfer(c.inputs, c.outputs, c.fee, c.change, 0, kChain);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().debug_string(), c.debug) << c.name;
  }
}

TEST(BuildError, DisplayTextsAndDebugForms) {
  const struct {
    BuildError e;
    std::size_t index;
    const char* text;
    const char* debug;
  } cases[] = {
      {BuildError::NoInputs{}, 0, "no inputs selected", "NoInputs"},
      {BuildError::InsufficientFunds{5, 7}, 1, "insufficient funds: have 5 motes, need 7",
       "InsufficientFunds { have: 5, need: 7 }"},
      {BuildError::InsufficientFunds{0, UINT64_MAX}, 1,
       "insufficient funds: have 0 motes, need 18446744073709551615",
       "InsufficientFunds { have: 0, need: 18446744073709551615 }"},
      {BuildError::AmountOverflow{}, 2, "amount overflow", "AmountOverflow"},
      {BuildError::OutputFailed{}, 3, "could not build output", "OutputFailed"},
      {BuildError::Tx{TxError::UnbalancedTransaction}, 4, "transaction does not balance",
       "Tx(UnbalancedTransaction)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.index(), c.index);
    EXPECT_EQ(c.e.to_string(), c.text);
    EXPECT_EQ(c.e.debug_string(), c.debug);
  }
}

TEST(TxError, TextsAndNamesInVariantOrder) {
  const std::pair<const char*, const char*> expected[] = {
      {"too many inputs", "TooManyInputs"},
      {"too many outputs", "TooManyOutputs"},
      {"transaction has no outputs", "NoOutputs"},
      {"invalid kernel count", "BadKernelCount"},
      {"duplicate input within transaction", "DuplicateInput"},
      {"duplicate output commitment", "DuplicateOutput"},
      {"malformed commitment", "MalformedCommitment"},
      {"malformed one-time output key", "MalformedOutputKey"},
      {"more than one coinbase kernel", "MultipleCoinbaseKernels"},
      {"coinbase must not spend inputs", "CoinbaseWithInputs"},
      {"malformed kernel", "BadKernel"},
      {"invalid range proof", "BadRangeProof"},
      {"invalid kernel excess signature", "BadKernelSignature"},
      {"transaction does not balance", "UnbalancedTransaction"},
      {"invalid input signature", "BadInputSignature"},
      {"invalid output sender signature", "BadOutputSignature"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto e = static_cast<TxError>(i);
    EXPECT_EQ(to_string(e), expected[i].first) << i;
    EXPECT_EQ(debug_name(e), expected[i].second) << i;
    EXPECT_EQ(BuildError(BuildError::Tx{e}).to_string(), expected[i].first) << i;
  }
}
