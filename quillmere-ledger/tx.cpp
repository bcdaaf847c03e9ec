#include "quillmere-ledger/tx.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"

namespace quillmere::ledger {

std::uint64_t Transaction::total_fee() const {
  std::uint64_t sum = 0;
  for (const auto& k : kernels) sum += k.fee_motes;
  return sum;
}

types::Hash256 Transaction::txid() const {
  // Signatures and the version stay out, so re-signing or re-versioning a
  // transaction keeps its identity; sorting the inputs makes their order irrelevant.
  std::vector<Bytes32> input_commits;
  input_commits.reserve(inputs.size());
  for (const auto& in : inputs) input_commits.push_back(in.commit);
  std::sort(input_commits.begin(), input_commits.end());

  std::vector<types::Bytes> output_bytes;
  output_bytes.reserve(outputs.size());
  for (const auto& out : outputs) output_bytes.push_back(out.commitment_bytes());

  std::vector<Bytes32> kernel_messages;
  kernel_messages.reserve(kernels.size());
  for (const auto& k : kernels) kernel_messages.push_back(k.signing_message());

  std::vector<types::ByteView> parts;
  parts.reserve(input_commits.size() + output_bytes.size() + kernel_messages.size());
  for (const auto& c : input_commits) parts.emplace_back(c);
  for (const auto& b : output_bytes) parts.emplace_back(b);
  for (const auto& m : kernel_messages) parts.emplace_back(m);

  return types::Hash256{crypto::hash_multi(crypto::labels::TX, parts)};
}

namespace {

struct TxErrorText {
  std::string_view display;
  std::string_view debug;
};

constexpr std::array<TxErrorText, 16> kTxErrorTexts = {{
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
}};

const TxErrorText& texts_of(TxError e) {
  const auto i = static_cast<std::size_t>(e);
  if (i >= kTxErrorTexts.size()) std::abort();  // not a variant: a broken invariant
  return kTxErrorTexts[i];
}

}  // namespace

std::string_view to_string(TxError e) {
  return texts_of(e).display;
}

std::string_view debug_name(TxError e) {
  return texts_of(e).debug;
}

}  // namespace quillmere::ledger
