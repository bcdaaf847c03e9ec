#include <gtest/gtest.h>

#include <functional>

#include "quillmere-crypto/labels.hpp"
#include "quillmere-ledger/builder.hpp"
#include "tools/devnode/chain.hpp"

namespace dn = quillmere::devnode;
namespace qc = quillmere::crypto;
namespace ql = quillmere::ledger;
using ql::TxError;

namespace {

constexpr std::uint64_t COIN = 100'000'000;
const std::string DEVNET(qc::labels::CHAIN_DEVNET);

qc::WalletKeys keys_from(std::uint8_t fill) {
  quillmere::types::Bytes32 seed;
  seed.fill(fill);
  return qc::WalletKeys::from_seed(seed);
}

// The coin that `keys` received in the block at `height`.
ql::Spendable spendable(const dn::Chain& chain, const qc::WalletKeys& keys, std::uint64_t height) {
  const qc::Output& o = chain.blocks().at(height).outputs.at(0);
  auto found = qc::stealth::scan_candidate(
      keys.view_key(), qc::ScanCandidate{o.commit, o.ephemeral_pk, o.output_pk, o.view_tag, o.payload});
  if (!found) std::abort();
  return ql::Spendable{o.commit, found->blind, keys.spend_secret + found->key_offset, found->value};
}

ql::Transaction transfer(std::vector<ql::Spendable> inputs, const qc::Address& to, std::uint64_t amount,
                         const qc::Address& change, std::string_view chain_id = DEVNET) {
  auto tx =
      ql::builder::build_transfer(inputs, {ql::OutputSpec{{}, to, amount}}, 100'000, change, 0, chain_id);
  if (!tx) std::abort();
  return std::move(*tx);
}

dn::Rejection rule(TxError e) {
  return dn::Rejection{e};
}

// A chain where `owner` has two mature coinbase coins (heights 1 and 2) and one valid transfer.
class VerifyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    owner_ = new qc::WalletKeys(keys_from(1));
    payee_ = new qc::WalletKeys(keys_from(2));
    chain_ = new dn::Chain(DEVNET);
    ASSERT_TRUE(chain_->mine(owner_->address(), 2, 10 * COIN, 1000).ok());
    ASSERT_TRUE(chain_->mine(std::nullopt, dn::COINBASE_MATURITY, 0, 1000).ok());
    valid_ = new ql::Transaction(
        transfer({spendable(*chain_, *owner_, 1)}, payee_->address(), COIN, owner_->address()));
  }
  static void TearDownTestSuite() {
    delete valid_;
    delete chain_;
    delete payee_;
    delete owner_;
  }

  static quillmere::types::Bytes32 random_point() {
    return qc::Point::mul_base(qc::Scalar::random()).compress();
  }

  static inline qc::WalletKeys* owner_ = nullptr;
  static inline qc::WalletKeys* payee_ = nullptr;
  static inline dn::Chain* chain_ = nullptr;
  static inline ql::Transaction* valid_ = nullptr;
};

TEST_F(VerifyTest, ValidTransferFormsTheNextBlock) {
  dn::Chain chain = *chain_;
  const auto tip = chain.tip();
  auto txid = chain.submit(*valid_, 77);
  ASSERT_TRUE(txid.ok()) << txid.error().text();
  EXPECT_EQ(*txid, valid_->txid());
  ASSERT_EQ(chain.tip(), tip + 1);
  const dn::Block& block = chain.blocks().back();
  EXPECT_EQ(block.timestamp, 77u);
  EXPECT_EQ(block.outputs, valid_->outputs);
  EXPECT_EQ(block.spent, std::vector{valid_->inputs[0].commit});
  EXPECT_EQ(chain.find_unspent(valid_->inputs[0].commit), nullptr);
  ASSERT_NE(chain.find_unspent(valid_->outputs[0].commit), nullptr);
  EXPECT_FALSE(chain.find_unspent(valid_->outputs[0].commit)->coinbase);

  // The same coin again, in a fresh transaction: already spent.
  auto again = transfer({spendable(*chain_, *owner_, 1)}, payee_->address(), COIN, owner_->address());
  auto second = chain.submit(again, 78);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().text(), "input is not an unspent output");
  // Resubmitting the accepted transaction repeats its outputs.
  EXPECT_EQ(chain.submit(*valid_, 79).error(), rule(TxError::DuplicateOutput));
  EXPECT_EQ(chain.tip(), tip + 1);
}

TEST_F(VerifyTest, EachRuleRejectsWithItsText) {
  struct Case {
    const char* name;
    std::function<void(ql::Transaction&)> mutate;
    dn::Rejection expected;
  };
  const auto coin2 = spendable(*chain_, *owner_, 2);
  const Case cases[] = {
      {"too many inputs", [](auto& tx) { tx.inputs.resize(dn::MAX_TX_INPUTS + 1, tx.inputs[0]); },
       rule(TxError::TooManyInputs)},
      {"too many outputs", [](auto& tx) { tx.outputs.resize(dn::MAX_TX_OUTPUTS + 1, tx.outputs[0]); },
       rule(TxError::TooManyOutputs)},
      {"no outputs", [](auto& tx) { tx.outputs.clear(); }, rule(TxError::NoOutputs)},
      {"two coinbase kernels",
       [](auto& tx) {
         tx.kernels.push_back(tx.kernels[0]);
         for (auto& k : tx.kernels) k.feature = qc::Features::Coinbase;
       },
       rule(TxError::MultipleCoinbaseKernels)},
      {"two kernels", [](auto& tx) { tx.kernels.push_back(tx.kernels[0]); }, rule(TxError::BadKernelCount)},
      {"no kernel", [](auto& tx) { tx.kernels.clear(); }, rule(TxError::BadKernelCount)},
      {"coinbase kernel spending", [](auto& tx) { tx.kernels[0].feature = qc::Features::Coinbase; },
       rule(TxError::CoinbaseWithInputs)},
      {"coinbase output spending", [](auto& tx) { tx.outputs[0].features = qc::Features::Coinbase; },
       rule(TxError::CoinbaseWithInputs)},
      {"coinbase minted by a wallet",
       [](auto& tx) {
         tx.inputs.clear();
         tx.kernels[0].feature = qc::Features::Coinbase;
       },
       rule(TxError::BadKernel)},
      {"kernel reward", [](auto& tx) { tx.kernels[0].reward_motes = 1; }, rule(TxError::BadKernel)},
      {"kernel locked past the next block", [](auto& tx) { tx.kernels[0].lock_height = chain_->tip() + 2; },
       rule(TxError::BadKernel)},
      {"excess not a point", [](auto& tx) { tx.kernels[0].excess.fill(0xff); }, rule(TxError::BadKernel)},
      {"duplicate input", [](auto& tx) { tx.inputs.push_back(tx.inputs[0]); }, rule(TxError::DuplicateInput)},
      {"duplicate output", [](auto& tx) { tx.outputs[1] = tx.outputs[0]; }, rule(TxError::DuplicateOutput)},
      {"output already on the chain",
       [](auto& tx) { tx.outputs[0].commit = chain_->blocks()[2].outputs[0].commit; },
       rule(TxError::DuplicateOutput)},
      {"input commitment not a point", [](auto& tx) { tx.inputs[0].commit.fill(0xff); },
       rule(TxError::MalformedCommitment)},
      {"output commitment not a point", [](auto& tx) { tx.outputs[0].commit.fill(0xff); },
       rule(TxError::MalformedCommitment)},
      {"output key not a point", [](auto& tx) { tx.outputs[1].output_pk.fill(0xff); },
       rule(TxError::MalformedOutputKey)},
      {"input never made", [](auto& tx) { tx.inputs[0].commit = random_point(); },
       dn::Rejection{dn::ChainRule::UnknownInput}},
      {"sender signature", [](auto& tx) { tx.outputs[1].sender_sig.s[0] ^= 1; },
       rule(TxError::BadOutputSignature)},
      {"signed output changed", [](auto& tx) { tx.outputs[0].view_tag ^= 1; },
       rule(TxError::BadOutputSignature)},
      {"kernel signature", [](auto& tx) { tx.kernels[0].excess_sig.s[0] ^= 1; },
       rule(TxError::BadKernelSignature)},
      {"fee changed under the signature", [](auto& tx) { tx.kernels[0].fee_motes += 1; },
       rule(TxError::BadKernelSignature)},
      {"input signed by another key",
       [&](auto& tx) {
         tx.inputs[0].sig = transfer({coin2}, payee_->address(), COIN, owner_->address()).inputs[0].sig;
       },
       rule(TxError::BadInputSignature)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ql::Transaction tx = *valid_;
    c.mutate(tx);
    auto verdict = dn::verify_transaction(*chain_, tx);
    ASSERT_FALSE(verdict.ok());
    EXPECT_EQ(verdict.error().text(), c.expected.text());
  }
  EXPECT_TRUE(dn::verify_transaction(*chain_, *valid_).ok());
}

TEST_F(VerifyTest, AmountsMustBalance) {
  // A coin claimed one mote larger than it is: every signature holds, the sums do not.
  auto inflated = spendable(*chain_, *owner_, 2);
  inflated.value += 1;
  auto tx = transfer({inflated}, payee_->address(), COIN, owner_->address());
  EXPECT_EQ(dn::verify_transaction(*chain_, tx).error(), rule(TxError::UnbalancedTransaction));
}

TEST_F(VerifyTest, RangeProofsAreBoundToTheNodesChain) {
  auto tx = transfer({spendable(*chain_, *owner_, 2)}, payee_->address(), COIN, owner_->address(),
                     qc::labels::CHAIN_TESTNET);
  EXPECT_EQ(dn::verify_transaction(*chain_, tx).error(), rule(TxError::BadRangeProof));
}

TEST(ChainMaturity, CoinbaseSpendableOnceTheTipReachesItsHeightPlusMaturity) {
  const auto owner = keys_from(3);
  dn::Chain chain(DEVNET);
  ASSERT_TRUE(chain.mine(owner.address(), 1, 5 * COIN, 0).ok());  // height 1
  ASSERT_TRUE(chain.mine(std::nullopt, dn::COINBASE_MATURITY - 1, 0, 0).ok());
  ASSERT_EQ(chain.tip(), dn::COINBASE_MATURITY);
  auto tx = transfer({spendable(chain, owner, 1)}, keys_from(4).address(), COIN, owner.address());
  auto early = chain.submit(tx, 0);
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error().text(), "coinbase input is not mature yet");

  ASSERT_TRUE(chain.mine(std::nullopt, 1, 0, 0).ok());
  EXPECT_TRUE(chain.submit(tx, 0).ok());
}

TEST(ChainPages, PageStopsAtTheTipAndAtTheLimit) {
  dn::Chain chain(DEVNET);
  chain.load_synthetic(10, 1, 5);
  ASSERT_EQ(chain.tip(), 10u);
  EXPECT_EQ(chain.page(0, 4).size(), 4u);
  EXPECT_EQ(chain.page(8, 256).size(), 3u);
  EXPECT_EQ(chain.page(8, 256).back().height, 10u);
  EXPECT_TRUE(chain.page(11, 256).empty());
  EXPECT_TRUE(chain.page(UINT64_MAX, 256).empty());
}

}  // namespace
