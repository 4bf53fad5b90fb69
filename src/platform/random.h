// Random integers in a half-open range [a, b): the only randomness game logic may use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
// Always inlined: an out-of-line copy (which GCC makes of the rejection part) takes the
// generator's address, so its state goes back to memory on every draw of a caller's loop.
template <unsigned Bits, class Draw>
[[gnu::always_inline]] inline std::uint32_t reduceBits(std::uint32_t n, Draw&& draw) {
  static_assert(Bits >= 1 && Bits <= 32, "the product x * n must fit in 64 bits");
  constexpr std::uint64_t range = std::uint64_t{1} << Bits;
  constexpr std::uint64_t mask = range - 1;
  if (n == 0) return 0;
  if constexpr (Bits < 32) {
    if (n > range) throw std::invalid_argument("reduceBits: n exceeds the generator's range");
  }
  std::uint64_t product = static_cast<std::uint64_t>(draw()) * n;
  if ((product & mask) < n) [[unlikely]] {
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
  // The value that the draw `ahead` draws from now (0: the next) is forced to, when it is;
  // a generator forces none.
  virtual std::optional<std::int32_t> forced(std::size_t ahead) const {
    (void)ahead;
    return std::nullopt;
  }
  // The half-open range [a, b) that a draw will be asked for.
  struct Range {
    std::int32_t a, b;
  };
  // Checks forced values against the ranges the next draws will ask for, before anything
  // depends on them; throws ReplayError (as the draw itself would) for the first outside.
  virtual void checkAhead(const std::vector<Range>& next) const { (void)next; }
};

// xoshiro256** seeded through splitmix64, with the unbiased reduction above. Inline, so that the
// simulator's fast path draws exactly what the game's SeededRandom draws, at full speed.
class Xoshiro256 {
 public:
  // splitmix64 spreads any seed, 0 included, over the state. Written out word by word: a loop
  // over s_ walks it by pointer, and then the compiler keeps the state in memory, not registers.
  explicit Xoshiro256(std::uint64_t seed) {
    s_[0] = splitmix(seed);
    s_[1] = splitmix(seed);
    s_[2] = splitmix(seed);
    s_[3] = splitmix(seed);
  }
  [[gnu::always_inline]] std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // Uniform in [0, n): the high half of an output is xoshiro256**'s strongest part.
  [[gnu::always_inline]] std::uint32_t below(std::uint32_t n) {
    return reduceBits<32>(n, [this]() __attribute__((always_inline)) { return static_cast<std::uint32_t>(next() >> 32); });
  }
  // Uniform in [a, b); a when b <= a. b - a is at most 2^32 - 1, so it fits the reduction.
  [[gnu::always_inline]] std::int32_t range(std::int32_t a, std::int32_t b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + below(span));
  }

 private:
  static constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static constexpr std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t s_[4];
};

// The runtime's seedable random source.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : gen_(seed) {}
  std::int32_t range(std::int32_t a, std::int32_t b) override { return gen_.range(a, b); }
  std::uint64_t next() { return gen_.next(); }  // raw 64 bits
  // Unbiased value in [0, n) from a 32-bit stream; exposed for the exhaustive bias test.
  static std::uint32_t reduce(std::uint32_t n, std::uint32_t (*draw32)(void*), void* ctx);

 private:
  Xoshiro256 gen_;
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
  std::optional<std::int32_t> forced(std::size_t ahead) const override;
  void checkAhead(const std::vector<Range>& next) const override;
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
