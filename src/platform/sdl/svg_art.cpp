// The art directory, SVG sizes, rasterisation and its cache of large rasters; also the plain-pixel readers of pixel_image.h.
#include "platform/sdl/svg_art.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/sdl/first_rasters.h"
#include "platform/sdl/pixel_image.h"
#include "platform/sdl/rasteriser_note.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/whole_file.h"

#ifndef VELMORA_ART_DIR
#define VELMORA_ART_DIR "src/content/art"
#endif

namespace velmora {

namespace {
bool toPixels(SDL_Surface* s, PixelImage& out) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * rgba->w], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}
}  // namespace

std::string artDirectory() {
  if (const char* env = std::getenv("VELMORA_ART_DIR"); env && *env) return env;
  return VELMORA_ART_DIR;
}

bool artSize(const std::string& sprite, float& width, float& height) {
  std::string svg;
  return art::readSvg(sprite, svg) && art::svgSize(svg, width, height);
}

bool readImage(const std::string& path, PixelImage& out, std::string& error) {
  std::string why;
  const ImageLibrary* images = ImageLibrary::get(why);
  SDL_Surface* s = images ? images->load(path.c_str()) : nullptr;
  if (!s) {
    error = "cannot read " + path + ": " + (images ? SDL_GetError() : why);
    return false;
  }
  bool ok = toPixels(s, out);
  SDL_FreeSurface(s);
  if (!ok) error = "cannot convert " + path + ": " + SDL_GetError();
  return ok;
}

bool rasteriseArt(const std::string& sprite, int width, PixelImage& out, std::string& error) {
  std::string svg;
  if (!art::readSvg(sprite, svg)) {
    error = "no art for sprite '" + sprite + "' in " + artDirectory();
    return false;
  }
  const art::RasterSurface s = art::rasterise(svg, width);
  if (!s) {
    error = "cannot rasterise '" + sprite + "': " + SDL_GetError();
    return false;
  }
  bool ok = toPixels(s.get(), out);
  if (!ok) error = "cannot convert '" + sprite + "': " + SDL_GetError();
  return ok;
}

namespace art {

namespace {

// The raster cache: rasters of 128 x 128 pixels or more (a full-screen background takes tens of
// milliseconds to rasterise, even the start-up screen's thin loading bar over one, and both stand
// between start-up and the first frame; a mapped entry takes a tenth of that) kept as plain pixels,
// named by a hash of the SVG text and the width, so that an edited picture is a new entry.
// Anything wrong with an entry (missing, short, of another layout) means rasterising again.
constexpr long long kCachedFromPixels = 128 * 128;
constexpr std::uintmax_t kCacheBytes = 48u * 1024 * 1024;  // the oldest entries go beyond this
constexpr char kMagic[4] = {'V', 'R', 'A', 'S'};
constexpr std::uint32_t kLayout = 2;  // bump when the file layout or the rasteriser changes
constexpr int kLargest = 16384;
constexpr std::uint32_t kOpaque = 1, kFlat = 2;  // the traits' bits

struct RasterHeader {
  char magic[4];
  std::uint32_t layout;
  std::uint32_t format;  // SDL_PixelFormatEnum
  std::int32_t width, height;
  std::uint32_t traits;  // kOpaque, kFlat: found when the raster was made
};

std::string cachePath(const std::string& dir, const std::string& svg, int width, const RasteriserVersion& v) {
  if (dir.empty()) return {};
  // FNV-1a of the SVG text, the layout (the first layout's names went without it), so that
  // builds of two layouts side by side keep an entry each instead of replacing each other's at
  // every launch, and the rasteriser's version (a new SDL2_image may draw otherwise).
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 0x100000001b3ull; };
  for (unsigned char c : svg) mix(c);
  mix(static_cast<unsigned char>(kLayout));
  mix(static_cast<unsigned char>(v.major));
  mix(static_cast<unsigned char>(v.minor));
  mix(static_cast<unsigned char>(v.patch));
  char name[64];
  std::snprintf(name, sizeof name, "/%016llx-%d.rgba", static_cast<unsigned long long>(h), width);
  return dir + name;
}

// An entry's pixels, mapped from the file rather than read: reading a full-screen raster into
// fresh memory cost more than rasterising a small one. Read-only: SDL only reads the pixels of a
// surface it converts or copies into a texture, as the game does with these. On the thread that
// maps entries ahead, its pages are touched one by one rather than populated: populating holds
// the address space's lock, which the window's own buffers then wait for.
RasterSurface readRaster(const std::string& path, bool ahead = false) {
#ifdef __EMSCRIPTEN__
  (void)path;
  (void)ahead;
  return {};
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  RasterHeader h{};
  struct stat st {};
  const bool headed = ::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && ::fstat(fd, &st) == 0;
  if (!headed || std::memcmp(h.magic, kMagic, 4) != 0 || h.layout != kLayout || h.width < 1 || h.height < 1 ||
      h.width > kLargest || h.height > kLargest || (h.traits & ~(kOpaque | kFlat)) != 0) {
    ::close(fd);
    return {};
  }
  // The pixels the header promises must be what the file holds, no more and no less.
  const auto want = sizeof h + static_cast<std::uintmax_t>(h.width) * static_cast<std::uintmax_t>(h.height) * 4;
  if (static_cast<std::uintmax_t>(st.st_size) != want) {
    ::close(fd);
    return {};
  }
  const auto bytes = static_cast<std::size_t>(want);
  void* mapping = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | (ahead ? 0 : MAP_POPULATE), fd, 0);
  ::close(fd);
  if (mapping == MAP_FAILED) return {};
  if (ahead)
    for (std::size_t at = 0; at < bytes; at += 4096) (void)static_cast<const volatile char*>(mapping)[at];
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(static_cast<char*>(mapping) + sizeof h, h.width, h.height, 32,
                                                      h.width * 4, h.format);
  if (!s || s->format->BytesPerPixel != 4) {
    if (s) SDL_FreeSurface(s);
    ::munmap(mapping, bytes);
    return {};
  }
  return RasterSurface(s, RasterTraits{(h.traits & kOpaque) != 0, (h.traits & kFlat) != 0}, mapping, bytes);
#endif
}

// Keeps the directory under its budget, oldest entries first.
void trimCache(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> entries;
  std::uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != ".rgba") continue;
    total += e.file_size(ec);
    entries.emplace_back(e.last_write_time(ec), e.path());
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& [when, path] : entries) {
    if (total <= kCacheBytes) break;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (std::filesystem::remove(path, ec)) total -= std::min(total, size);
  }
}

// Written whole under another name, then renamed: a reader never sees half an entry. False when
// it could not be written.
bool writeRaster(const std::string& path, const SDL_Surface* s, const RasterTraits& traits) {
  if (s->format->BytesPerPixel != 4) return false;
  const bool written = replaceWhole(path, [&](std::ostream& out) {
    RasterHeader h{};
    std::memcpy(h.magic, kMagic, 4);
    h.layout = kLayout;
    h.format = s->format->format;
    h.width = s->w;
    h.height = s->h;
    h.traits = (traits.opaque ? kOpaque : 0) | (traits.flat ? kFlat : 0);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int y = 0; out && y < s->h; ++y)
      out.write(static_cast<const char*>(s->pixels) + y * s->pitch, static_cast<std::streamsize>(s->w) * 4);
  });
  if (written) trimCache(std::filesystem::path(path).parent_path());
  return written;
}

}  // namespace

RasterSurface& RasterSurface::operator=(RasterSurface&& other) noexcept {
  if (this != &other) {
    release();
    surface_ = std::exchange(other.surface_, nullptr);
    traits_ = other.traits_;
    mapping_ = std::exchange(other.mapping_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void RasterSurface::release() {
  if (surface_) SDL_FreeSurface(surface_);  // a surface over a mapping leaves its pixels alone
#ifndef __EMSCRIPTEN__
  if (mapping_) ::munmap(mapping_, bytes_);
#endif
  surface_ = nullptr;
  mapping_ = nullptr;
  bytes_ = 0;
}

bool validName(const std::string& sprite) {
  if (sprite.empty() || sprite.size() > 128) return false;
  for (char ch : sprite) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

bool readSvg(const std::string& sprite, std::string& svg) {
  if (!validName(sprite)) return false;
  std::ifstream in(artDirectory() + "/" + sprite + ".svg", std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  svg = text.str();
  return !svg.empty();
}

bool svgSize(const std::string& svg, float& width, float& height) {
  auto open = svg.find("<svg");
  if (open == std::string::npos) return false;
  auto close = svg.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = svg.substr(open, close - open);
  auto attribute = [&](const char* name, float& value) {
    std::string key = std::string(" ") + name + "=";
    for (auto at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
      std::size_t v = at + key.size();
      if (v >= tag.size() || (tag[v] != '"' && tag[v] != '\'')) continue;
      value = std::strtof(tag.c_str() + v + 1, nullptr);
      return value > 0;
    }
    return false;
  };
  // Attributes may also follow a newline; normalise whitespace first.
  for (char& ch : tag)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return attribute("width", width) && attribute("height", height);
}

std::string rasterCacheDirectory() {
#ifdef __EMSCRIPTEN__
  return {};  // a page's files live in memory for the visit: a second copy would only cost room
#else
  if (const char* env = std::getenv("VELMORA_ART_CACHE_DIR")) return env;  // empty: no cache
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/velmora/art";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/velmora/art";
  return {};
#endif
}

namespace {

// The first frame's entries: those the last launch's first frame read, mapped ahead on a thread
// of their own, and those this one's reads, noted for the next launch.
struct FirstEntries {
  std::mutex mutex;  // `ahead`, between the thread and the frame
  bool noting = false;
  std::string dir;
  std::vector<std::string> listed, read;
  std::vector<std::pair<std::string, RasterSurface>> ahead;
  std::future<void> mapping;
};

FirstEntries& firstEntries() {
  static FirstEntries entries;
  return entries;
}

// The file name of an entry of the cache in `dir`.
std::string entryOf(const std::string& dir, const std::string& path) { return path.substr(dir.size() + 1); }

// An entry the first frame reads or makes.
void noteFirst(const std::string& name) {
  FirstEntries& f = firstEntries();
  if (f.noting && std::find(f.read.begin(), f.read.end(), name) == f.read.end()) f.read.push_back(name);
}

// An entry of the cache: taken from those mapped ahead if it is one, else read now.
RasterSurface readEntry(const std::string& dir, const std::string& path) {
  FirstEntries& f = firstEntries();
  const std::string name = entryOf(dir, path);
  RasterSurface s;
  if (f.noting && std::find(f.listed.begin(), f.listed.end(), name) != f.listed.end()) {
    if (f.mapping.valid()) f.mapping.wait();
    const std::lock_guard<std::mutex> hold(f.mutex);
    for (auto& [mapped, surface] : f.ahead)
      if (mapped == name && surface) s = std::move(surface);
  }
  if (!s) s = readRaster(path);
  if (s) noteFirst(name);
  return s;
}

}  // namespace

void mapFirstEntriesAhead() {
  FirstEntries& f = firstEntries();
  if (f.mapping.valid()) f.mapping.wait();
  f.ahead.clear();
  f.read.clear();
  f.dir = rasterCacheDirectory();
  f.noting = !f.dir.empty();
  f.listed = readFirstRasters(firstRastersPath(f.dir));
  if (f.listed.empty()) return;
  try {
    f.mapping = std::async(std::launch::async, [&f] {
      for (const std::string& name : f.listed) {
        RasterSurface s = readRaster(f.dir + "/" + name, true);
        const std::lock_guard<std::mutex> hold(f.mutex);
        f.ahead.emplace_back(name, std::move(s));
      }
    });
  } catch (const std::system_error&) {
    // no thread to be had: the frame reads its entries as it comes to them
  }
}

void keepFirstEntries() {
  FirstEntries& f = firstEntries();
  if (!f.noting) return;
  f.noting = false;
  if (f.mapping.valid()) f.mapping.wait();
  f.ahead.clear();  // mapped for nothing: the frame drew other art
  if (f.read != f.listed) writeFirstRasters(firstRastersPath(f.dir), f.read);
}

RasterSurface rasterise(const std::string& svg, int width) {
  if (width < 1) width = 1;
  const std::string dir = rasterCacheDirectory();
  // While SDL2_image is still opening, an entry is found by the version the last launch noted.
  std::string noted;
  if (!dir.empty() && !ImageLibrary::ready())
    if (const std::optional<RasteriserVersion> v = notedVersion(dir)) {
      noted = cachePath(dir, svg, width, *v);
      if (RasterSurface s = readEntry(dir, noted)) return s;
    }
  std::string why;
  const ImageLibrary* images = ImageLibrary::get(why);
  if (!images) {
    SDL_SetError("%s", why.c_str());
    return {};
  }
  RasteriserVersion version;
  if (const SDL_version* v = images->linkedVersion()) version = {v->major, v->minor, v->patch};
  const std::string cached = cachePath(dir, svg, width, version);
  if (!cached.empty() && cached != noted)
    if (RasterSurface s = readEntry(dir, cached)) return s;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return {};
  SDL_Surface* s = images->loadSizedSvg(rw, width, 0);
  SDL_RWclose(rw);
  if (!s) return {};
  noteVersion(dir, images->file, version);  // as each raster is made: a note gone comes back
  const RasterTraits traits = traitsOf(s);
  if (!cached.empty() && static_cast<long long>(s->w) * s->h >= kCachedFromPixels && writeRaster(cached, s, traits))
    noteFirst(entryOf(dir, cached));
  return RasterSurface(s, traits);
}

}  // namespace art
}  // namespace velmora
