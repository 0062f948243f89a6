// PNG files of framebuffers (8-bit RGB), through libpng's simplified interface.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "framework/headless/headless.h"
#include "framework/platform/platform.h"

namespace fw::headless {

// Converts framebuffers between 0xRRGGBB words and PNG bytes, packing them as three bytes a pixel
// in between. EncodePng builds the whole PNG in memory, SavePng writes those bytes out, and
// LoadPng goes the other way from a file. Each returns false on failure, and EncodePng then leaves
// its output empty.
bool EncodePng(const PixelImage& image, std::string* bytes) {
  bytes->clear();
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  // Bounded by both sides: missing pixels stay black and surplus ones are ignored. For 2x1, rgb
  // holds 6 bytes, so i = 1 (last byte 5) fits and i = 2 (last byte 8) stops.
  for (size_t i = 0; i < image.pixels.size() && i * 3 + 2 < rgb.size(); ++i) {
    const std::uint32_t p = image.pixels[i];
    // Red first: 0x123456 becomes 12 34 56, and the top byte is dropped.
    rgb[i * 3] = static_cast<unsigned char>((p >> 16) & 0xFF);
    rgb[i * 3 + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
    rgb[i * 3 + 2] = static_cast<unsigned char>(p & 0xFF);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call asks for the size, the second fills the buffer.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0) {
    png_image_free(&png);
    return false;
  }
  bytes->resize(size);
  const int ok = png_image_write_to_memory(&png, &(*bytes)[0], &size, 0, rgb.data(), 0, nullptr);
  png_image_free(&png);
  if (!ok) {
    bytes->clear();
    return false;
  }
  bytes->resize(size);
  return true;
}

// libpng's own file writer removes its output when a write fails, even a device it did not
// make; this one only writes.
bool SavePng(const PixelImage& image, const std::string& path) {
  std::string bytes;
  // Encoded before opening, since "wb" would already have emptied an existing file when encoding
  // fails.
  if (!EncodePng(image, &bytes)) return false;
  std::FILE* f = platform::OpenStream(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up first at the close.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

bool LoadPng(const std::string& path, PixelImage* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  std::FILE* f = platform::OpenStream(path.c_str(), "rb");
  if (f == nullptr) return false;
  if (!png_image_begin_read_from_stdio(&png, f)) {
    std::fclose(f);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  // The size depends on format, so that is set first.
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) != 0;
  std::fclose(f);
  if (!read) {
    png_image_free(&png);
    return false;
  }
  // Only now is *image touched: a failed load leaves it as it was.
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  image->transparent.clear();
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    image->pixels[i] = (static_cast<std::uint32_t>(rgb[i * 3]) << 16) |
                       (static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  }
  png_image_free(&png);
  return true;
}

}  // namespace fw::headless
