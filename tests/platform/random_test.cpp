// Tests of the seeded generator, its unbiased range reduction and the replay of recorded draws.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

TEST(SeededRandom, SameSeedGivesTheSameSequence) {
  SeededRandom first(42);
  SeededRandom second(42);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(first.next(), second.next()) << "draw " << i;
}

TEST(SeededRandom, DifferentSeedsDiffer) {
  SeededRandom first(42);
  SeededRandom second(43);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += first.next() == second.next();
  EXPECT_EQ(same, 0);
}

// Recorded seeds must replay the same spins in every build, so the stream is pinned to values
// of an independent implementation of splitmix64 seeding and xoshiro256**.
TEST(SeededRandom, StreamIsPinned) {
  SeededRandom raw(0);
  EXPECT_EQ(raw.next(), 0x99ec5f36cb75f2b4ull);
  EXPECT_EQ(raw.next(), 0xbf6e1f784956452aull);
  EXPECT_EQ(raw.next(), 0x1a5f849d4933e6e0ull);
  EXPECT_EQ(raw.next(), 0x6aa594f1262d2d2cull);

  SeededRandom reels(2024);
  std::vector<std::int32_t> stops;
  for (int i = 0; i < 12; ++i) stops.push_back(reels.range(0, 26));
  EXPECT_EQ(stops, (std::vector<std::int32_t>{1, 20, 1, 4, 20, 6, 10, 6, 14, 1, 18, 24}));
}

TEST(SeededRandom, RangeStaysInsideItsBounds) {
  struct Case {
    std::int32_t a, b;
  };
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {{0, 1},       {0, 26},      {-5, 5}, {lo, hi},
                                   {lo, lo + 1}, {hi - 1, hi}, {-1, hi}};
  SeededRandom random(7);
  for (const auto& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t v = random.range(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
    }
  }
}

TEST(SeededRandom, EmptyRangeGivesItsStartWithoutDrawing) {
  SeededRandom random(9);
  SeededRandom twin(9);
  EXPECT_EQ(random.range(5, 5), 5);
  EXPECT_EQ(random.range(5, -3), 5);
  EXPECT_EQ(random.next(), twin.next());
}

// A draw stream for the reduction that holds only the given values; asking for more means
// that the last one was rejected.
struct Exhausted {};

template <unsigned Bits>
std::uint32_t reduceSequence(std::uint32_t n, std::initializer_list<std::uint32_t> draws) {
  auto next = draws.begin();
  return reduceBits<Bits>(n, [&] {
    if (next == draws.end()) throw Exhausted{};
    return *next++;
  });
}

// Runs the reduction on every value of a Bits-bit generator as first draw. Unbiased means:
// each result is reached by the same number of accepted draws, only the 2^Bits mod n draws
// that must go are rejected, and a rejected draw is forgotten (the next draw alone decides).
template <unsigned Bits>
void expectUnbiased(std::uint32_t n) {
  constexpr std::uint32_t values = std::uint32_t{1} << Bits;
  std::vector<std::uint32_t> hits(n, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> accepted;  // draw, result
  std::vector<std::uint32_t> rejected;
  for (std::uint32_t x = 0; x < values; ++x) {
    try {
      const std::uint32_t r = reduceSequence<Bits>(n, {x});
      ASSERT_LT(r, n);
      ++hits[r];
      accepted.emplace_back(x, r);
    } catch (const Exhausted&) {
      rejected.push_back(x);
    }
  }
  for (std::uint32_t r = 0; r < n; ++r)
    ASSERT_EQ(hits[r], values / n) << "n " << n << " result " << r;
  ASSERT_EQ(rejected.size(), values % n) << "n " << n;
  for (std::uint32_t x : rejected) {
    for (const auto& [y, r] : accepted) ASSERT_EQ(reduceSequence<Bits>(n, {x, y}), r) << "n " << n;
  }
}

TEST(ReduceBits, EveryRangeOfAnEightBitGeneratorIsUnbiased) {
  for (std::uint32_t n = 1; n <= 256; ++n) expectUnbiased<8>(n);
}

TEST(ReduceBits, TwelveBitGeneratorIsUnbiased) {
  for (std::uint32_t n :
       {1u, 2u, 3u, 5u, 7u, 26u, 100u, 1000u, 1365u, 2047u, 2048u, 2049u, 3000u, 4095u, 4096u}) {
    expectUnbiased<12>(n);
  }
}

TEST(ReduceBits, RefusesARangeWiderThanTheGenerator) {
  EXPECT_THROW(reduceSequence<8>(257, {0}), std::invalid_argument);
  EXPECT_EQ(reduceSequence<8>(0, {}), 0u);  // nothing to draw for
}

// The 32-bit entry point runs the same code; these draws sit on its rejection edges.
struct Stream {
  std::vector<std::uint32_t> values;
  std::size_t used = 0;
  static std::uint32_t draw(void* self) {
    auto& s = *static_cast<Stream*>(self);
    return s.values.at(s.used++);
  }
};

TEST(SeededRandomReduce, RejectsOnlyTheSurplusOfThe32BitRange) {
  struct Case {
    std::uint32_t n;
    std::vector<std::uint32_t> draws;
    std::uint32_t result;
    std::size_t used;
  };
  const std::vector<Case> cases = {
      {1, {0}, 0, 1},
      {1, {0xFFFFFFFFu}, 0, 1},
      {3, {0, 1}, 0, 2},  // 2^32 mod 3 = 1: draw 0 alone is rejected
      {3, {0xFFFFFFFFu}, 2, 1},
      {0x80000001u, {2, 1}, 0, 2},  // nearly half of all draws are surplus
      {0x80000001u, {0x80000000u}, 0x40000000u, 1},
      {0xFFFFFFFFu, {0xFFFFFFFFu}, 0xFFFFFFFEu, 1},
      {0xFFFFFFFFu, {0, 5}, 4, 2},
  };
  for (const auto& c : cases) {
    Stream stream{c.draws};
    EXPECT_EQ(SeededRandom::reduce(c.n, &Stream::draw, &stream), c.result) << "n " << c.n;
    EXPECT_EQ(stream.used, c.used) << "n " << c.n;
  }
}

TEST(ReplayRandom, ReturnsTheListThenFallsBack) {
  ReplayRandom replay({3, 0, 25}, std::make_unique<SeededRandom>(11));
  SeededRandom twin(11);
  EXPECT_EQ(replay.remaining(), 3u);
  EXPECT_EQ(replay.range(0, 26), 3);
  EXPECT_EQ(replay.range(0, 26), 0);
  EXPECT_EQ(replay.range(0, 26), 25);
  EXPECT_EQ(replay.remaining(), 0u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(replay.range(0, 26), twin.range(0, 26));
}

TEST(ReplayRandom, RejectsADrawOutsideTheAskedRange) {
  ReplayRandom replay({3, 0, 26}, std::make_unique<SeededRandom>(1));
  replay.range(0, 26);
  replay.range(0, 26);
  try {
    replay.range(0, 26);
    FAIL() << "expected a ReplayError";
  } catch (const ReplayError& e) {
    EXPECT_STREQ(e.what(), "draw 3 is 26, outside [0, 26)");
  }
}

TEST(ReplayRandom, ChecksTheLowerBoundToo) {
  ReplayRandom replay({-1}, nullptr);
  EXPECT_THROW(replay.range(0, 10), ReplayError);
}

TEST(ReplayRandom, EmptyRangeUsesUpNoDraw) {
  ReplayRandom replay({4}, nullptr);
  EXPECT_EQ(replay.range(2, 2), 2);
  EXPECT_EQ(replay.remaining(), 1u);
  EXPECT_EQ(replay.range(0, 5), 4);
}

TEST(ReplayRandom, UsedUpListWithoutFallbackIsAnError) {
  ReplayRandom replay({1}, nullptr);
  replay.range(0, 2);
  EXPECT_THROW(replay.range(0, 2), ReplayError);
}

TEST(ParseDrawList, ReadsCommaSeparatedIntegers) {
  struct Case {
    std::string text;
    std::vector<std::int32_t> draws;
  };
  const std::vector<Case> cases = {
      {"3,0,25", {3, 0, 25}},
      {" 3 , 0 ,25 ", {3, 0, 25}},
      {"", {}},
      {"   ", {}},
      {"-4", {-4}},
      {"2147483647,-2147483648", {2147483647, -2147483648}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDrawList(c.text), c.draws) << '"' << c.text << '"';
}

TEST(ParseDrawList, NamesTheBadItemAndItsPosition) {
  struct Case {
    std::string text;
    std::string mentions;  // in the message
  };
  const std::vector<Case> cases = {
      {"3,x,5", "item 2 \"x\""},
      {"3,,5", "item 2 is empty"},
      {"3,0,", "item 3 is empty"},
      {",1", "item 1 is empty"},
      {"1,2,99999999999", "item 3 \"99999999999\""},
      {"+5", "item 1 \"+5\""},
      {"5 5", "item 1 \"5 5\""},
      {"7,2.5", "item 2 \"2.5\""},
      {"0x1A", "item 1 \"0x1A\""},
  };
  for (const auto& c : cases) {
    try {
      parseDrawList(c.text);
      ADD_FAILURE() << "accepted \"" << c.text << '"';
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
          << "\"" << c.text << "\" gave: " << e.what();
    }
  }
}

}  // namespace
}  // namespace velmora
