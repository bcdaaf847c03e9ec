#pragma once

#include <string_view>

// Every domain-separation label of the system's own hashing. hash_multi is
// called with no other label.
namespace quillmere::crypto::labels {

inline constexpr std::string_view DERIVE_SCAN = "quillmere:derive:scan:v2";
inline constexpr std::string_view DERIVE_SPEND = "quillmere:derive:spend:v2";
inline constexpr std::string_view ADDR_CHECKSUM = "quillmere:addr:checksum:v2";
inline constexpr std::string_view KERNEL = "quillmere:kernel:v2";
inline constexpr std::string_view SCHNORR_NONCE = "quillmere:schnorr:nonce";
inline constexpr std::string_view SCHNORR = "quillmere:schnorr:v2";
inline constexpr std::string_view STEALTH_SHARED = "quillmere:stealth:shared:v2";
inline constexpr std::string_view STEALTH_BLIND = "quillmere:stealth:blind:v2";
inline constexpr std::string_view STEALTH_KEY_OFFSET = "quillmere:stealth:ko:v2";
inline constexpr std::string_view STEALTH_VIEW_TAG = "quillmere:stealth:viewtag:v3";
inline constexpr std::string_view STEALTH_AEAD = "quillmere:stealth:aead:v2";
inline constexpr std::string_view STEALTH_NONCE = "quillmere:stealth:nonce:v2";
inline constexpr std::string_view OUTPUT_SIG = "quillmere:output:sig:v2";
inline constexpr std::string_view INPUT = "quillmere:input:v2";
inline constexpr std::string_view TX = "quillmere:tx:v2";

// Not hash_multi labels: the range-proof transcript and its context message.
inline constexpr std::string_view RANGEPROOF_TRANSCRIPT = "quillmere:rangeproof:v2";
inline constexpr std::string_view RANGEPROOF_CTX = "ctx";

// Chain identifiers, bound into every range proof.
inline constexpr std::string_view CHAIN_MAINNET = "quillmere:mainnet:v8";
inline constexpr std::string_view CHAIN_TESTNET = "quillmere:testnet:v8";
inline constexpr std::string_view CHAIN_DEVNET = "quillmere:devnet:v8";

// Suffix pairs of hash_to_scalar.
struct SuffixPair {
  std::string_view first;
  std::string_view second;
};
inline constexpr SuffixPair SUFFIX_KEY{"0", "1"};
inline constexpr SuffixPair SUFFIX_NONCE{"k0", "k1"};
inline constexpr SuffixPair SUFFIX_CHALLENGE{"c0", "c1"};

}  // namespace quillmere::crypto::labels
