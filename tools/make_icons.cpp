// Writes the program icon (icon 128) as PNGs for the desktop's hicolor theme:
//   make_icons OUTDIR SIZE...   ->   OUTDIR/SIZExSIZE/apps/poterin.png
// Each size comes from the largest drawn image whose size divides it, so 48 is the 16 x 16
// image tripled rather than the 32 x 32 one stretched by one and a half, and is scaled with
// nearest neighbour: the pixel art stays crisp. Transparent pixels get alpha 0.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "res/game_resources.h"
#include "res/resource_ids.h"

namespace {

const fw::PixelImage* SourceFor(const fw::IconResource& icon, int size) {
  const fw::PixelImage* even = nullptr;
  const fw::PixelImage* largest = nullptr;
  for (const fw::PixelImage& image : icon.images) {
    if (image.width <= 0 || image.width != image.height) continue;
    if (!largest || image.width > largest->width) largest = &image;
    if (size % image.width == 0 && (!even || image.width > even->width)) even = &image;
  }
  return even ? even : largest;
}

// RGBA rows of the image scaled to size x size, each target pixel taking the source pixel
// its centre falls in.
std::vector<unsigned char> Scaled(const fw::PixelImage& image, int size) {
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    const int sy = y * image.height / size;
    for (int x = 0; x < size; ++x) {
      const int sx = x * image.width / size;
      const size_t from = static_cast<size_t>(sy) * static_cast<size_t>(image.width) + static_cast<size_t>(sx);
      const bool clear = from < image.transparent.size() && image.transparent[from];
      const std::uint32_t p = clear ? 0 : image.pixels[from];
      unsigned char* to = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      to[0] = static_cast<unsigned char>((p >> 16) & 0xFF);
      to[1] = static_cast<unsigned char>((p >> 8) & 0xFF);
      to[2] = static_cast<unsigned char>(p & 0xFF);
      to[3] = clear ? 0 : 0xFF;
    }
  }
  return rgba;
}

bool WritePng(const std::vector<unsigned char>& rgba, int size, const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
  if (!ok) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), png.message);
  png_image_free(&png);
  return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n");
    return 2;
  }
  fw::ResourceTable table;
  AddIcons(table);
  const fw::IconResource* icon = table.findIcon(IDR_MAINFRAME);
  if (!icon || icon->images.empty()) {
    std::fprintf(stderr, "make_icons: icon %d has no images\n", IDR_MAINFRAME);
    return 1;
  }
  const std::filesystem::path outDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icons: not a size: %s\n", argv[i]);
      return 2;
    }
    const int n = static_cast<int>(size);
    const std::filesystem::path dir = outDir / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
      std::fprintf(stderr, "make_icons: %s: %s\n", dir.c_str(), error.message().c_str());
      return 1;
    }
    if (!WritePng(Scaled(*SourceFor(*icon, n), n), n, (dir / "poterin.png").string())) return 1;
  }
  return 0;
}
