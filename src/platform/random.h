// Random integers in a half-open range [a, b): the only randomness game logic may use.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

// Lemire's nearly-divisionless reduction of a Bits-bit generator to a value in [0, n), without
// modulo bias: a draw x maps to the high Bits bits of x * n; the 2^Bits mod n draws whose low
// part falls below that remainder would overweight some results, so they are drawn again.
// Every width runs this one code, so a narrow generator can be checked exhaustively for the
// 32-bit path. draw() must return values in [0, 2^Bits). n == 0 gives 0 without drawing;
// n > 2^Bits cannot be served and throws std::invalid_argument.
template <unsigned Bits, class Draw>
std::uint32_t reduceBits(std::uint32_t n, Draw&& draw) {
  static_assert(Bits >= 1 && Bits <= 32, "the product x * n must fit in 64 bits");
  constexpr std::uint64_t range = std::uint64_t{1} << Bits;
  constexpr std::uint64_t mask = range - 1;
  if (n == 0) return 0;
  if constexpr (Bits < 32) {
    if (n > range) throw std::invalid_argument("reduceBits: n exceeds the generator's range");
  }
  std::uint64_t product = static_cast<std::uint64_t>(draw()) * n;
  if ((product & mask) < n) {
    // Only now pay for the division: the threshold is 2^Bits mod n.
    const std::uint64_t threshold = (range - n) % n;
    while ((product & mask) < threshold) product = static_cast<std::uint64_t>(draw()) * n;
  }
  return static_cast<std::uint32_t>(product >> Bits);
}

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [a, b); returns a when b <= a.
  virtual std::int32_t range(std::int32_t a, std::int32_t b) = 0;
};

// A seedable generator (xoshiro256**) with unbiased range reduction (Lemire's method).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed);
  std::int32_t range(std::int32_t a, std::int32_t b) override;
  std::uint64_t next();  // raw 64 bits
  // Unbiased value in [0, n) from a 32-bit stream; exposed for the exhaustive bias test.
  static std::uint32_t reduce(std::uint32_t n, std::uint32_t (*draw32)(void*), void* ctx);

 private:
  std::uint64_t s_[4];
};

class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the given draws first, in order, each checked against the range asked; then falls back.
// An empty range (b <= a) returns a and uses up no draw, as no generator draws for it.
class ReplayRandom final : public RandomSource {
 public:
  ReplayRandom(std::vector<std::int32_t> draws, std::unique_ptr<RandomSource> fallback);
  // Throws ReplayError when a replayed value lies outside [a, b) ("draw 3 is 26, outside
  // [0, 26)", counting draws from 1), or when the list is used up and there is no fallback.
  std::int32_t range(std::int32_t a, std::int32_t b) override;
  std::size_t remaining() const { return draws_.size() - next_; }

 private:
  std::vector<std::int32_t> draws_;
  std::size_t next_ = 0;
  std::unique_ptr<RandomSource> fallback_;
};

// Parses "3,0,25" into draws (spaces around items allowed; empty text gives no draws); throws
// std::invalid_argument naming the bad item and its position, counting from 1.
std::vector<std::int32_t> parseDrawList(const std::string& text);

}  // namespace velmora
