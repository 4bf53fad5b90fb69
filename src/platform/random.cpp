// The seeded generator, unbiased range reduction, and replay of recorded draws.
#include "platform/random.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace velmora {

namespace {

std::string rangeText(std::int32_t a, std::int32_t b) {
  return "[" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// Builds the error without throwing it; checkAhead and range both throw the result, so a bad draw
// reads the same from either.
ReplayError outside(std::size_t number, std::int32_t value, std::int32_t a, std::int32_t b) {
  return ReplayError("draw " + std::to_string(number) + " is " + std::to_string(value) + ", outside " + rangeText(a, b));
}

}  // namespace

// ctx goes to draw32 untouched. One call may draw several times when values are rejected, and not
// at all when n is 0.
std::uint32_t SeededRandom::reduce(std::uint32_t n, std::uint32_t (*draw32)(void*), void* ctx) {
  return reduceBits<32>(n, [draw32, ctx] { return draw32(ctx); });
}

ReplayRandom::ReplayRandom(std::vector<std::int32_t> draws, std::unique_ptr<RandomSource> fallback)
    : draws_(std::move(draws)), fallback_(std::move(fallback)) {}


// Peeks without moving next_. Past the end of the list it gives nothing, even with a fallback,
// whose values are not known in advance.
std::optional<std::int32_t> ReplayRandom::forced(std::size_t ahead) const {
  if (next_ + ahead < draws_.size()) return draws_[next_ + ahead];
  return std::nullopt;
}

// Walks the list as range() would, but consumes nothing. With next_ at 2, the ranges [5, 5) and
// [0, 26) check only draws_[2], against [0, 26), and report it as draw 3.
void ReplayRandom::checkAhead(const std::vector<Range>& next) const {
  std::size_t ahead = 0;
  for (const Range& r : next) {
    if (r.b <= r.a) continue;  // an empty range uses up no draw
    const std::optional<std::int32_t> value = forced(ahead);
    if (value && (*value < r.a || *value >= r.b)) throw outside(next_ + ahead + 1, *value, r.a, r.b);
    ++ahead;
  }
}

std::int32_t ReplayRandom::range(std::int32_t a, std::int32_t b) {
  if (b <= a) return a;
  if (next_ < draws_.size()) {
    const std::int32_t value = draws_[next_];
    const std::size_t number = next_ + 1;
    if (value < a || value >= b) throw outside(number, value, a, b);
    // Advances only after the check, so a rejected draw stays next and remaining() still counts
    // it.
    ++next_;
    return value;
  }
  if (!fallback_) {
    throw ReplayError("draw " + std::to_string(next_ + 1) + " for " + rangeText(a, b) +
                      " asked after the " + std::to_string(draws_.size()) +
                      " listed draws, with no generator to fall back on");
  }
  return fallback_->range(a, b);
}

std::vector<std::int32_t> parseDrawList(const std::string& text) {
  constexpr std::string_view blanks = " \t";
  std::vector<std::int32_t> draws;
  const std::string_view all(text);
  // Blank text must leave here, since the loop would reject it as an empty first item.
  if (all.find_first_not_of(blanks) == std::string_view::npos) return draws;

  std::size_t start = 0;
  // Ends at the item with no comma after it. A trailing comma therefore makes one more, empty
  // item: "3," fails at item 2.
  for (std::size_t position = 1;; ++position) {
    const std::size_t comma = all.find(',', start);
    std::string_view item =
        all.substr(start, comma == std::string_view::npos ? all.npos : comma - start);
    const std::size_t first = item.find_first_not_of(blanks);
    item = first == std::string_view::npos
               ? std::string_view{}
               : item.substr(first, item.find_last_not_of(blanks) - first + 1);
    const std::string where = "draw list item " + std::to_string(position);
    if (item.empty()) throw std::invalid_argument(where + " is empty in \"" + text + "\"");

    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    const std::string quoted = " \"" + std::string(item) + "\"";
    if (error == std::errc::result_out_of_range) {
      throw std::invalid_argument(where + quoted + " is outside the 32-bit integer range");
    }
    // from_chars stops at the first character that doesn't fit without reporting an error, so "3x"
    // is caught only by comparing end.
    if (error != std::errc{} || end != item.data() + item.size()) {
      throw std::invalid_argument(where + quoted + " is not an integer");
    }
    draws.push_back(value);

    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return draws;
}

}  // namespace velmora
