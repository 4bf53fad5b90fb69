// The raster cache entries the window's first frame read, kept between launches so that a thread
// can map them ahead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::art {

// An entry's file name as the cache makes it: 16 hexadecimal digits, '-', the width, ".rgba".
bool entryName(std::string_view name);

// A list as its file holds it: a first line naming the layout, then an entry's file name a line.
// A line that is not an entry's name is left out, and so is all past 8 names or 4 KB: the list is
// only a guess at what the next first frame reads, and only names files in the cache.
std::vector<std::string> parseFirstRasters(std::string_view text);
std::string formatFirstRasters(const std::vector<std::string>& names);

// The list's file in the cache's directory `dir`, or empty with no cache.
std::string firstRastersPath(const std::string& dir);

// The list in `path`, or none.
std::vector<std::string> readFirstRasters(const std::string& path);
// Replaces the list in `path` whole; a failure leaves the old list or none.
void writeFirstRasters(const std::string& path, const std::vector<std::string>& names);

}  // namespace velmora::art
