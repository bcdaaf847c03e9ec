#include "quillmere-ledger/builder.hpp"

#include "quillmere-crypto/hash.hpp"
#include "quillmere-crypto/labels.hpp"

namespace quillmere::ledger {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool checked_add(std::uint64_t& acc, std::uint64_t v) {
  return !__builtin_add_overflow(acc, v, &acc);
}

}  // namespace

std::string BuildError::to_string() const {
  return std::visit(Overloaded{
                        [](const NoInputs&) { return std::string("no inputs selected"); },
                        [](const InsufficientFunds& e) {
                          return "insufficient funds: have " + std::to_string(e.have) + " motes, need " +
                                 std::to_string(e.need);
                        },
                        [](const AmountOverflow&) { return std::string("amount overflow"); },
                        [](const OutputFailed&) { return std::string("could not build output"); },
                        [](const Tx& e) { return std::string(ledger::to_string(e.error)); },
                    },
                    k_);
}

std::string BuildError::debug_string() const {
  return std::visit(Overloaded{
                        [](const NoInputs&) { return std::string("NoInputs"); },
                        [](const InsufficientFunds& e) {
                          return "InsufficientFunds { have: " + std::to_string(e.have) +
                                 ", need: " + std::to_string(e.need) + " }";
                        },
                        [](const AmountOverflow&) { return std::string("AmountOverflow"); },
                        [](const OutputFailed&) { return std::string("OutputFailed"); },
                        [](const Tx& e) { return "Tx(" + std::string(debug_name(e.error)) + ")"; },
                    },
                    k_);
}

namespace builder {

types::Result<Transaction, BuildError> build_transfer(const std::vector<Spendable>& inputs,
                                                      const std::vector<OutputSpec>& outputs,
                                                      std::uint64_t fee, const crypto::Address& change,
                                                      std::uint64_t lock_height, std::string_view chain_id) {
  if (inputs.empty()) return types::Err{BuildError::NoInputs{}};

  std::uint64_t have = 0;
  for (const auto& in : inputs) {
    if (!checked_add(have, in.value)) return types::Err{BuildError::AmountOverflow{}};
  }
  std::uint64_t need = 0;
  for (const auto& request : outputs) {
    if (!checked_add(need, request.amount)) return types::Err{BuildError::AmountOverflow{}};
  }
  if (!checked_add(need, fee)) return types::Err{BuildError::AmountOverflow{}};
  if (have < need) return types::Err{BuildError::InsufficientFunds{have, need}};

  const types::ByteView chain = types::as_bytes(chain_id);
  Transaction tx;
  tx.version = 2;
  tx.outputs.reserve(outputs.size() + 1);
  Scalar output_blinds;
  for (const auto& request : outputs) {
    auto made = crypto::stealth::create_output(request.address, request.amount, request.memo, chain);
    if (!made) return types::Err{BuildError::OutputFailed{}};
    output_blinds += made->blind;
    tx.outputs.push_back(std::move(made->output));
  }
  // Always made, even at zero, so that every transfer has a change output last.
  auto change_out = crypto::stealth::create_output(change, have - need, {}, chain);
  if (!change_out) return types::Err{BuildError::OutputFailed{}};
  output_blinds += change_out->blind;
  tx.outputs.push_back(std::move(change_out->output));

  Scalar input_blinds;
  for (const auto& in : inputs) input_blinds += in.blind;
  const Scalar excess_blind = output_blinds - input_blinds;
  tx.kernels.push_back(
      crypto::kernel::build_kernel(crypto::Features::Plain, fee, 0, lock_height, excess_blind));

  tx.inputs.reserve(inputs.size());
  for (const auto& in : inputs) {
    const Bytes32 message = crypto::hash_multi(crypto::labels::INPUT, {in.commit});
    tx.inputs.push_back(
        Input{in.commit, crypto::schnorr::sign(in.one_time_secret, crypto::Point::base(), message)});
  }
  return tx;
}

}  // namespace builder
}  // namespace quillmere::ledger
