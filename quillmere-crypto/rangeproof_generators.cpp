#include "quillmere-crypto/rangeproof_generators.hpp"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "quillmere-crypto/commit.hpp"
#include "quillmere-crypto/rangeproof.hpp"

namespace quillmere::crypto::rangeproof {

namespace {

constexpr std::size_t kUniformBytes = 64;

// One chain: SHAKE256("GeneratorsChain" || label), each 64 output bytes mapped
// into the group. OpenSSL 3.0 squeezes once only, so the whole chain is read at once.
void fill_chain(std::array<std::uint8_t, 5> label, std::array<Point, BITS>& out) {
  constexpr std::string_view kChain = "GeneratorsChain";
  std::vector<std::uint8_t> stream(BITS * kUniformBytes);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_shake256(), nullptr) == 1 &&
                  EVP_DigestUpdate(ctx.get(), kChain.data(), kChain.size()) == 1 &&
                  EVP_DigestUpdate(ctx.get(), label.data(), label.size()) == 1 &&
                  EVP_DigestFinalXOF(ctx.get(), stream.data(), stream.size()) == 1;
  if (!ok) std::abort();  // without the generators no proof can be made
  for (std::size_t i = 0; i < BITS; ++i) {
    out[i] = Point::from_uniform_bytes(
        std::span<const std::uint8_t, kUniformBytes>(stream.data() + i * kUniformBytes, kUniformBytes));
  }
}

// The fixed points of the variable-time products: G, H, B, B_blinding.
std::vector<Point> msm_points(const std::array<Point, BITS>& G, const std::array<Point, BITS>& H) {
  std::vector<Point> all;
  all.reserve(GeneratorTable::MSM_SIZE);
  for (const Point& g : G) all.push_back(g);
  for (const Point& h : H) all.push_back(h);
  all.push_back(commit::generator_g());
  all.push_back(commit::generator_h());
  return all;
}

// The fixed points of the constant-time product: B_blinding, G, H.
std::vector<Point> blinded_msm_points(const std::array<Point, BITS>& G, const std::array<Point, BITS>& H) {
  std::vector<Point> all;
  all.reserve(2 * BITS + 1);
  all.push_back(commit::generator_h());
  for (const Point& g : G) all.push_back(g);
  for (const Point& h : H) all.push_back(h);
  return all;
}

std::array<Point, BITS> chain(char letter) {
  std::array<Point, BITS> out;
  // Party 0's label: the chain letter, then the party index as u32 little-endian.
  fill_chain({static_cast<std::uint8_t>(letter), 0, 0, 0, 0}, out);
  return out;
}

const GeneratorTable* table = nullptr;
std::once_flag table_once;

}  // namespace

GeneratorTable::GeneratorTable()
    : G(chain('G')), H(chain('H')), msm(msm_points(G, H)), blinded_msm(blinded_msm_points(G, H)) {
  Point sum = Point::identity();
  for (std::size_t i = 0; i < BITS; ++i) {
    G_plus_H[i] = G[i] + H[i];
    sum += H[i];
  }
  H_sum = sum;
}

void init_generators() {
  // Lives for the rest of the process.
  std::call_once(table_once, [] { table = new GeneratorTable; });
}

const GeneratorTable& generator_table() {
  init_generators();
  return *table;
}

}  // namespace quillmere::crypto::rangeproof
