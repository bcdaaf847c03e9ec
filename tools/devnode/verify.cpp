#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof.hpp"
#include "quillmere-crypto/schnorr.hpp"
#include "tools/devnode/chain.hpp"

namespace quillmere::devnode {
namespace {

using crypto::Features;
using crypto::Point;
using ledger::TxError;
using types::Err;
using Verdict = types::Result<types::Unit, Rejection>;

Verdict reject(TxError e) {
  return Err{Rejection{e}};
}
Verdict reject(ChainRule r) {
  return Err{Rejection{r}};
}

std::optional<Point> decode_point(const Bytes32& b) {
  return Point::decompress(std::span<const std::uint8_t, 32>(b));
}

bool has_duplicates(std::vector<Bytes32> v) {
  std::sort(v.begin(), v.end());
  return std::adjacent_find(v.begin(), v.end()) != v.end();
}

Verdict check_shape(const Chain&, const ledger::Transaction& tx) {
  if (tx.inputs.size() > MAX_TX_INPUTS) return reject(TxError::TooManyInputs);
  if (tx.outputs.size() > MAX_TX_OUTPUTS) return reject(TxError::TooManyOutputs);
  if (tx.outputs.empty()) return reject(TxError::NoOutputs);
  const auto coinbase_kernels = std::count_if(tx.kernels.begin(), tx.kernels.end(),
                                              [](const auto& k) { return k.feature == Features::Coinbase; });
  if (coinbase_kernels > 1) return reject(TxError::MultipleCoinbaseKernels);
  if (tx.kernels.size() != 1) return reject(TxError::BadKernelCount);
  return types::Unit{};
}

// Coinbase outputs come only from the node's own blocks; a submitted transaction that carries
// one mints money, with inputs or without.
Verdict check_no_coinbase(const Chain&, const ledger::Transaction& tx) {
  const bool coinbase_kernel = tx.kernels.front().feature == Features::Coinbase;
  const bool coinbase_output = std::any_of(tx.outputs.begin(), tx.outputs.end(),
                                           [](const auto& o) { return o.features == Features::Coinbase; });
  if (!coinbase_kernel && !coinbase_output) return types::Unit{};
  if (!tx.inputs.empty()) return reject(TxError::CoinbaseWithInputs);
  return reject(TxError::BadKernel);
}

Verdict check_kernel_fields(const Chain& chain, const ledger::Transaction& tx) {
  const auto& k = tx.kernels.front();
  if (k.reward_motes != 0 || k.lock_height > chain.tip() + 1 || !decode_point(k.excess))
    return reject(TxError::BadKernel);
  return types::Unit{};
}

Verdict check_duplicates(const Chain& chain, const ledger::Transaction& tx) {
  std::vector<Bytes32> ins, outs;
  for (const auto& in : tx.inputs) ins.push_back(in.commit);
  for (const auto& out : tx.outputs) outs.push_back(out.commit);
  if (has_duplicates(ins)) return reject(TxError::DuplicateInput);
  if (has_duplicates(outs)) return reject(TxError::DuplicateOutput);
  for (const auto& c : outs)
    if (chain.output_exists(c)) return reject(TxError::DuplicateOutput);
  return types::Unit{};
}

Verdict check_encodings(const Chain&, const ledger::Transaction& tx) {
  for (const auto& in : tx.inputs)
    if (!decode_point(in.commit)) return reject(TxError::MalformedCommitment);
  for (const auto& out : tx.outputs)
    if (!decode_point(out.commit)) return reject(TxError::MalformedCommitment);
  for (const auto& out : tx.outputs)
    if (!decode_point(out.output_pk)) return reject(TxError::MalformedOutputKey);
  return types::Unit{};
}

Verdict check_inputs_spendable(const Chain& chain, const ledger::Transaction& tx) {
  for (const auto& in : tx.inputs) {
    const Unspent* u = chain.find_unspent(in.commit);
    if (!u) return reject(ChainRule::UnknownInput);
    // The transaction enters the block after the tip; the wallet counts maturity from the tip.
    if (u->coinbase &&
        (u->height > UINT64_MAX - COINBASE_MATURITY || chain.tip() < u->height + COINBASE_MATURITY))
      return reject(ChainRule::ImmatureCoinbase);
  }
  return types::Unit{};
}

Verdict check_signatures(const Chain& chain, const ledger::Transaction& tx) {
  const Point& g = crypto::commit::generator_g();
  for (const auto& out : tx.outputs) {
    const Bytes32 msg = out.signing_message();
    if (!crypto::schnorr::verify(out.sender_sig, g, out.ephemeral_pk, msg))
      return reject(TxError::BadOutputSignature);
  }
  const auto& k = tx.kernels.front();
  const Bytes32 kmsg = k.signing_message();
  if (!crypto::schnorr::verify(k.excess_sig, crypto::commit::generator_h(), k.excess, kmsg))
    return reject(TxError::BadKernelSignature);
  for (const auto& in : tx.inputs) {
    const Bytes32 msg = crypto::hash_multi(crypto::labels::INPUT, {types::ByteView(in.commit)});
    if (!crypto::schnorr::verify(in.sig, g, chain.find_unspent(in.commit)->output_pk, msg))
      return reject(TxError::BadInputSignature);
  }
  return types::Unit{};
}

// Σ outputs − Σ inputs + fee·G must be the kernel's excess.
Verdict check_balance(const Chain&, const ledger::Transaction& tx) {
  Point sum;
  for (const auto& out : tx.outputs) sum += *decode_point(out.commit);
  for (const auto& in : tx.inputs) sum -= *decode_point(in.commit);
  sum += Point::mul_base(crypto::Scalar::from_u64(tx.kernels.front().fee_motes));
  if (sum.compress() != tx.kernels.front().excess) return reject(TxError::UnbalancedTransaction);
  return types::Unit{};
}

Verdict check_range_proofs(const Chain& chain, const ledger::Transaction& tx) {
  const auto chain_id = types::as_bytes(chain.chain_id());
  for (const auto& out : tx.outputs)
    if (!crypto::rangeproof::verify(out.range_proof, out.commit, chain_id))
      return reject(TxError::BadRangeProof);
  return types::Unit{};
}

}  // namespace

Verdict verify_transaction(const Chain& chain, const ledger::Transaction& tx) {
  // Cheap structural rules first, the range proofs last.
  using Check = Verdict (*)(const Chain&, const ledger::Transaction&);
  for (Check check : {check_shape, check_no_coinbase, check_kernel_fields, check_duplicates, check_encodings,
                      check_inputs_spendable, check_signatures, check_balance, check_range_proofs}) {
    auto verdict = check(chain, tx);
    if (!verdict) return verdict;
  }
  return types::Unit{};
}

}  // namespace quillmere::devnode
