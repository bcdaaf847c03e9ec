#include "tools/devnode/chain.hpp"

#include <algorithm>
#include <cstdlib>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/random.hpp"

namespace quillmere::devnode {

std::string Rejection::text() const {
  if (const auto* e = std::get_if<ledger::TxError>(&reason)) return std::string(ledger::to_string(*e));
  switch (std::get<ChainRule>(reason)) {
    case ChainRule::UnknownInput:
      return "input is not an unspent output";
    case ChainRule::ImmatureCoinbase:
      return "coinbase input is not mature yet";
  }
  std::abort();
}

Chain::Chain(std::string chain_id) : chain_id_(std::move(chain_id)) {
  blocks_.push_back(Block{});  // genesis at height 0, empty
}

const Unspent* Chain::find_unspent(const Bytes32& commit) const {
  auto it = unspent_.find(commit);
  return it == unspent_.end() ? nullptr : &it->second;
}

std::span<const Block> Chain::page(std::uint64_t from, std::uint64_t limit) const {
  if (from > tip() || limit == 0) return {};
  const std::uint64_t count = std::min<std::uint64_t>(limit, blocks_.size() - from);
  return std::span<const Block>(blocks_).subspan(from, count);
}

bool Chain::append(Block block) {
  if (block.height != blocks_.size()) return false;
  std::unordered_set<Bytes32, BytesHash> fresh;
  for (const auto& out : block.outputs)
    if (all_outputs_.contains(out.commit) || !fresh.insert(out.commit).second) return false;
  std::unordered_set<Bytes32, BytesHash> spending;
  for (const auto& c : block.spent)
    if (!unspent_.contains(c) || !spending.insert(c).second) return false;

  for (const auto& c : block.spent) unspent_.erase(c);
  for (const auto& out : block.outputs) {
    all_outputs_.insert(out.commit);
    unspent_.emplace(out.commit,
                     Unspent{out.output_pk, block.height, out.features == crypto::Features::Coinbase});
  }
  blocks_.push_back(std::move(block));
  return true;
}

types::Result<types::Hash256, Rejection> Chain::submit(const ledger::Transaction& tx,
                                                       std::uint64_t timestamp) {
  auto verdict = verify_transaction(*this, tx);
  if (!verdict) return types::Err{verdict.error()};
  Block block{blocks_.size(), timestamp, tx.outputs, {}};
  for (const auto& in : tx.inputs) block.spent.push_back(in.commit);
  if (!append(std::move(block))) std::abort();  // verification covers every reason append refuses
  return tx.txid();
}

types::Result<types::Unit, crypto::CryptoError> Chain::mine(const std::optional<crypto::Address>& to,
                                                            std::uint64_t blocks, std::uint64_t amount,
                                                            std::uint64_t timestamp) {
  for (std::uint64_t i = 0; i < blocks; ++i) {
    Block block{blocks_.size(), timestamp, {}, {}};
    if (to) {
      auto created = crypto::stealth::create_output_with_features(*to, amount, {}, types::as_bytes(chain_id_),
                                                                  crypto::Features::Coinbase);
      if (!created) return types::Err{created.error()};
      block.outputs.push_back(std::move(created->output));
    }
    if (!append(std::move(block))) std::abort();  // a fresh random commitment cannot repeat
  }
  return types::Unit{};
}

void Chain::load_synthetic(std::uint64_t count, std::uint64_t per_block, std::uint64_t timestamp) {
  per_block = std::max<std::uint64_t>(per_block, 1);
  auto random_point = [] { return crypto::Point::mul_base(crypto::Scalar::random()).compress(); };
  while (count > 0) {
    Block block{blocks_.size(), timestamp, {}, {}};
    const std::uint64_t n = std::min(count, per_block);
    for (std::uint64_t i = 0; i < n; ++i) {
      crypto::Output out;
      out.commit = random_point();
      out.ephemeral_pk = random_point();
      out.output_pk = random_point();
      std::uint8_t tag = 0;
      crypto::fill_random(std::span(&tag, 1));
      out.view_tag = tag;
      out.payload.resize(120);
      crypto::fill_random(out.payload);
      block.outputs.push_back(std::move(out));
    }
    if (!append(std::move(block))) std::abort();
    count -= n;
  }
}

}  // namespace quillmere::devnode
