// The rasteriser's version noted beside the raster cache, so that an entry can be found before SDL2_image has opened.
#pragma once

#include <optional>
#include <string>

namespace velmora::art {

struct RasteriserVersion {
  int major = 0, minor = 0, patch = 0;
  friend bool operator==(const RasteriserVersion&, const RasteriserVersion&) = default;
};

// The raster cache's entries are named by SDL2_image's version, which opening the library (8 ms
// with its codecs) would otherwise be needed for. The note says which file the library was
// opened from, what that file was (size, time, inode) and the version it reported.

// The noted version, if the note in `dir` is whole and the file it names is as it was then.
std::optional<RasteriserVersion> notedVersion(const std::string& dir);
// Notes the version of the library opened from `file`, unless the note says as much already
// (written whole or not at all).
void noteVersion(const std::string& dir, const std::string& file, RasteriserVersion version);

}  // namespace velmora::art
