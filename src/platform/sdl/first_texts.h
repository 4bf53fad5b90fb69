// The texts of the window's first frame, kept between launches so that the font's thread can set them ahead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace velmora {

// Everything a text's raster depends on besides the font.
struct TextLook {
  std::string value;
  int px = 0;     // the size asked of the font
  int boxPx = 0;  // the width it must fit in (0: any)
  TextAlign align = TextAlign::Center;
  friend bool operator==(const TextLook&, const TextLook&) = default;
};

// The list's file, beside the raster cache's entries; empty when there is no raster cache.
std::string firstTextsPath();

// A list as its file holds it: a first line naming the layout, then a text a line ("px box
// align value", the value's line breaks and backslashes escaped). Anything else in a line, or a
// list or a value past its bound (32 texts, 512 bytes a value, 20,000 for the sizes times the
// lengths of all), leaves that line (or the rest of the list) out: a list is only ever a guess
// at what the next first frame draws.
std::vector<TextLook> parseFirstTexts(std::string_view text);
std::string formatFirstTexts(const std::vector<TextLook>& texts);

// The list in `path`, or none. Read on the font's thread: no SDL call.
std::vector<TextLook> readFirstTexts(const std::string& path);
// Replaces the list in `path` whole (written under another name, then renamed); a failure leaves
// the old list or none.
void writeFirstTexts(const std::string& path, const std::vector<TextLook>& texts);

}  // namespace velmora
