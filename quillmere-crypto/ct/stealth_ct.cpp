// Making an output: the one-time secret r is secret from the random source on,
// with the value and the memo secret too; everything derived from r (blind, key
// offset, payload key, nonces of the signature and the range prover) follows.

#include <array>
#include <optional>

#include "quillmere-crypto/ct/ct_check.hpp"
#include "quillmere-crypto/labels.hpp"
#include "quillmere-crypto/rangeproof.hpp"
#include "quillmere-crypto/stealth.hpp"

using namespace quillmere::crypto;

QM_CT_CASE(create_output) {
  const auto chain = quillmere::types::as_bytes(labels::CHAIN_TESTNET);
  const WalletKeys recipient = WalletKeys::from_seed(Bytes32{7, 7, 7});
  const Address to = recipient.address();
  std::array<std::uint8_t, 11> memo = {'r', 'e', 'n', 't', ' ', 'm', 'a', 'r', 'c', 'h', '!'};
  const auto kept_memo = memo;
  std::uint64_t value = 1'234'567'890;
  ct::secret(value);
  ct::secret(memo);

  std::optional<stealth::CreatedOutput> made;
  {
    const ct::SecretRandomness secret_randomness;
    auto r = stealth::create_output(to, value, memo, chain);
    bool ok = r.ok();
    ct::declassify(ok);
    QM_CT_EXPECT(ok);
    if (!ok) return;
    made.emplace(std::move(*r));
  }
  Output& out = made->output;
  ct::declassify(made->blind);
  ct::declassify(made->value);
  ct::declassify(out.commit);
  ct::declassify(out.ephemeral_pk);
  ct::declassify(out.output_pk);
  ct::declassify(out.view_tag);
  ct::declassify(out.sender_sig);
  ct::declassify_contents(out.range_proof);
  ct::declassify_contents(out.payload);

  // The recipient finds it, with what was put in; the sender's signature and the
  // range proof check out.
  const ScanCandidate candidate{out.commit, out.ephemeral_pk, out.output_pk, out.view_tag, out.payload};
  const auto found = stealth::scan_candidate(recipient.view_key(), candidate);
  QM_CT_EXPECT(found.has_value());
  if (!found) return;
  QM_CT_EXPECT(found->value == 1'234'567'890);
  QM_CT_EXPECT(found->blind == made->blind);
  QM_CT_EXPECT(found->memo == std::string(kept_memo.begin(), kept_memo.end()));
  QM_CT_EXPECT(schnorr::verify(out.sender_sig, Point::base(), out.ephemeral_pk, out.signing_message()));
  QM_CT_EXPECT(rangeproof::verify(out.range_proof, out.commit, chain));
}

QM_CT_CASE(scan_rejects_others_outputs) {
  // Nearly every candidate is someone else's: the scan key stays secret until the
  // view tag or the output key says no. (A candidate that is the wallet's goes on
  // to the payload, whose authentication libsodium decides by a branch of its own,
  // and to its memo, decoded as text for display; those steps are not checked.)
  const auto chain = quillmere::types::as_bytes(labels::CHAIN_TESTNET);
  const WalletKeys me = WalletKeys::from_seed(Bytes32{9, 9, 9});
  const WalletKeys other = WalletKeys::from_seed(Bytes32{8, 8, 8});
  const std::array<std::uint8_t, 4> memo = {'t', 'e', 'a', '!'};
  auto mine = stealth::create_output(me.address(), 42'000, memo, chain);
  auto theirs = stealth::create_output(other.address(), 42'000, memo, chain);
  QM_CT_EXPECT(mine.ok() && theirs.ok());
  if (!mine.ok() || !theirs.ok()) return;
  auto candidate_of = [](const Output& o) {
    return ScanCandidate{o.commit, o.ephemeral_pk, o.output_pk, o.view_tag, o.payload};
  };
  ScanCandidate wrong_tag = candidate_of(mine->output), wrong_key = candidate_of(mine->output);
  wrong_tag.view_tag ^= 0x40;
  wrong_key.output_pk = theirs->output.output_pk;

  ViewKey view_key = me.view_key();
  ct::secret(view_key.scan_secret);
  for (const ScanCandidate& c : {candidate_of(theirs->output), wrong_tag, wrong_key}) {
    bool found = stealth::scan_candidate(view_key, c).has_value();
    ct::declassify(found);
    QM_CT_EXPECT(!found);
  }
}
