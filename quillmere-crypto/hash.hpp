#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "quillmere-crypto/group.hpp"
#include "quillmere-crypto/labels.hpp"
#include "types/bytes.hpp"

namespace quillmere::crypto {

using types::Bytes32;
using types::ByteView;

// BLAKE3 over: label length, label, part count, then each part's length and bytes;
// every length and count as u64 little-endian. Parts are borrowed; nothing is allocated.
Bytes32 hash_multi(std::string_view label, std::span<const ByteView> parts);
Bytes32 hash_multi(std::string_view label, std::initializer_list<ByteView> parts);

// Wide reduction of hash_multi(label, parts ‖ suffix0) ‖ hash_multi(label, parts ‖ suffix1).
Scalar hash_to_scalar(std::string_view label, std::span<const ByteView> parts,
                      labels::SuffixPair suffixes = labels::SUFFIX_KEY);
Scalar hash_to_scalar(std::string_view label, std::initializer_list<ByteView> parts,
                      labels::SuffixPair suffixes = labels::SUFFIX_KEY);

}  // namespace quillmere::crypto
