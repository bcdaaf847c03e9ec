#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "quillmere-crypto/edwards.hpp"
#include "quillmere-crypto/group.hpp"

// One secret scalar times many public points, as a scan multiplies every
// candidate's ephemeral point by the view scalar. Done together, the points share
// the scalar's recoding and one field inversion for all their encodings.
namespace quillmere::crypto {

// out[i] = the encoding of s·P for the point P that encodings[i] encodes, or
// nothing when encodings[i] is not a canonical encoding; the same as
// decompressing, multiplying and compressing one by one. Constant time in s.
// `out` has encodings.size() entries.
void mul_compress_batch(const Scalar& s, std::span<const Bytes32> encodings,
                        std::span<std::optional<Bytes32>> out);

namespace detail {

// out[i] = the encoding of 2·points[i]. The encoding of a doubled point needs no
// square root, so the whole batch costs one inversion. Constant time.
void double_and_encode_batch(const EdwardsPoint* points, Bytes32* out, std::size_t n);

// The ways of computing the batch: the portable loop, four candidates per AVX2
// vector and eight per AVX-512 IFMA vector. Every path gives the same results.
enum class BatchPath { serial, avx2, ifma };

bool batch_path_supported(BatchPath path);
// The path mul_compress_batch takes, chosen once from the CPU and the
// environment variable QUILLMERE_BACKEND (serial, avx2 or ifma).
BatchPath batch_path_selected();
// mul_compress_batch on the given path, which must be supported.
void mul_compress_batch_on(BatchPath path, const Scalar& s, std::span<const Bytes32> encodings,
                           std::span<std::optional<Bytes32>> out);

}  // namespace detail
}  // namespace quillmere::crypto
