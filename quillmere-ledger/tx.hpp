#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "quillmere-crypto/kernel.hpp"
#include "quillmere-crypto/keys.hpp"
#include "quillmere-crypto/stealth.hpp"
#include "types/hash256.hpp"

namespace quillmere::ledger {

using crypto::Output;
using crypto::Scalar;
using crypto::Signature;
using crypto::TxKernel;
using types::Bytes32;

struct Input {
  Bytes32 commit{};
  Signature sig;  // by the spent output's one-time secret over G
  friend bool operator==(const Input&, const Input&) = default;
};

struct Transaction {
  std::uint32_t version = 2;
  std::vector<Input> inputs;
  std::vector<Output> outputs;
  std::vector<TxKernel> kernels;

  // Sum of the kernels' fees.
  std::uint64_t total_fee() const;
  // hash_multi over the sorted input commitments, output commitment bytes and kernel messages.
  types::Hash256 txid() const;
};

// One coin handed to the builder.
struct Spendable {
  Bytes32 commit{};
  Scalar blind;
  Scalar one_time_secret;
  std::uint64_t value = 0;
};

// One payment request handed to the builder.
struct OutputSpec {
  types::Bytes memo;
  crypto::Address address;
  std::uint64_t amount = 0;
};

// The transaction-rule error kind, held in one byte.
enum class TxError : std::uint8_t {
  TooManyInputs = 0,
  TooManyOutputs = 1,
  NoOutputs = 2,
  BadKernelCount = 3,
  DuplicateInput = 4,
  DuplicateOutput = 5,
  MalformedCommitment = 6,
  MalformedOutputKey = 7,
  MultipleCoinbaseKernels = 8,
  CoinbaseWithInputs = 9,
  BadKernel = 10,
  BadRangeProof = 11,
  BadKernelSignature = 12,
  UnbalancedTransaction = 13,
  BadInputSignature = 14,
  BadOutputSignature = 15,
};
std::string_view to_string(TxError e);
std::string_view debug_name(TxError e);

}  // namespace quillmere::ledger
