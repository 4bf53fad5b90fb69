// The list of the first frame's texts: its file's format, read and written whole.
#include "platform/sdl/first_texts.h"

#include <charconv>

#include "platform/sdl/svg_art.h"
#include "platform/sdl/whole_file.h"

namespace velmora {

namespace {

// parseFirstTexts wants this line exactly, number included, and otherwise gives an empty list, so
// a changed layout needs a changed line.
constexpr std::string_view kFirstLine = "velmora first texts 1";
constexpr std::size_t kMostTexts = 32, kLongestValue = 512, kLargestFile = 32 * 1024;
constexpr int kLargestPx = 400, kWidestBox = 1'000'000;
// The most glyph rows a list sets ahead, size times length summed over its texts: a damaged or
// made-up list must not have the font's thread set megapixels of text (the start-up screen's
// texts need about 1,200).
constexpr std::size_t kMostGlyphPixels = 20'000;

// Counts bytes, not letters: 10 bytes at 40 px make 400.
std::size_t glyphPixels(const TextLook& t) { return static_cast<std::size_t>(t.px) * t.value.size(); }

// Takes one number and the single space after it off the front of `line`: "40 300 1 Play" gives 40
// and leaves "300 1 Play". A number that ends the line is refused before `*end` is read, which
// would lie past the view. On false `line` is untouched, but `out` may have changed.
bool readInt(std::string_view& line, int lo, int hi, int& out) {
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
  if (ec != std::errc() || out < lo || out > hi || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

bool unescape(std::string_view from, std::string& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i] != '\\') {
      to += from[i];
      continue;
    }
    if (++i == from.size()) return false;
    if (from[i] == 'n')
      to += '\n';
    else if (from[i] == '\\')
      to += '\\';
    else
      return false;
  }
  // Measured after unescaping, as formatFirstTexts measures it before escaping, so a value of 512
  // line breaks passes though it fills 1,024 bytes in the file.
  return to.size() <= kLongestValue;
}

}  // namespace

std::string firstTextsPath() {
  const std::string dir = art::rasterCacheDirectory();
  return dir.empty() ? std::string() : dir + "/first-texts";
}

std::vector<TextLook> parseFirstTexts(std::string_view text) {
  std::vector<TextLook> texts;
  if (text.size() > kLargestFile) return texts;
  const std::size_t firstEnd = text.find('\n');
  if (text.substr(0, firstEnd) != kFirstLine) return texts;
  text.remove_prefix(firstEnd == std::string_view::npos ? text.size() : firstEnd + 1);
  std::size_t glyphs = 0;
  while (!text.empty() && texts.size() < kMostTexts) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    TextLook t;
    int align = 0;
    if (!readInt(line, 1, kLargestPx, t.px) || !readInt(line, 0, kWidestBox, t.boxPx) || !readInt(line, 0, 2, align) ||
        line.empty() || !unescape(line, t.value))
      continue;
    t.align = static_cast<TextAlign>(align);
    // A bad line is only skipped, but the text that crosses the bound ends the list, and shorter
    // ones after it are not tried.
    if ((glyphs += glyphPixels(t)) > kMostGlyphPixels) break;
    texts.push_back(std::move(t));
  }
  return texts;
}

std::string formatFirstTexts(const std::vector<TextLook>& texts) {
  std::string out(kFirstLine);
  out += '\n';
  std::size_t kept = 0, glyphs = 0;
  for (const TextLook& t : texts) {
    if (kept == kMostTexts || glyphs + glyphPixels(t) > kMostGlyphPixels) break;
    glyphs += glyphPixels(t);
    if (t.value.empty() || t.value.size() > kLongestValue || t.px < 1 || t.px > kLargestPx || t.boxPx < 0 ||
        t.boxPx > kWidestBox)
      continue;
    out += std::to_string(t.px) + ' ' + std::to_string(t.boxPx) + ' ' + std::to_string(static_cast<int>(t.align)) + ' ';
    // The value comes last in its line, so its spaces need no escape; a raw line break would end
    // the entry, and a lone backslash would be read as an escape.
    for (char ch : t.value) {
      if (ch == '\n')
        out += "\\n";
      else if (ch == '\\')
        out += "\\\\";
      else
        out += ch;
    }
    out += '\n';
    ++kept;
  }
  return out;
}

// One byte past the limit is asked for so that parseFirstTexts can tell a file that is too large
// and refuse it whole.
std::vector<TextLook> readFirstTexts(const std::string& path) { return parseFirstTexts(readHead(path, kLargestFile + 1)); }

void writeFirstTexts(const std::string& path, const std::vector<TextLook>& texts) {
  if (path.empty()) return;
  replaceWhole(path, formatFirstTexts(texts));
}

}  // namespace velmora
