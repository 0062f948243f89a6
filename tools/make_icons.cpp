// Writes the program icon (icon 128) for the desktop's hicolor theme:
//   make_icons OUTDIR SIZE...   ->   OUTDIR/scalable/apps/poterin.svg
//                                    OUTDIR/SIZExSIZE/apps/poterin.png
// or as one Windows icon file of those sizes, for the programs' resources:
//   make_icons --ico FILE SIZE...
// (each image a 32-bit bitmap with its mask, but 256 x 256 as PNG, as Windows keeps them).
// The SVG is the largest drawn image with each pixel a square, so it is crisp at any size.
// Each PNG is that drawing rendered at its size, each target pixel taking the colour of the
// squares it overlaps by the area they cover, as an SVG renderer draws it; only a size drawn
// on its own (16 x 16) is that drawing instead. Transparent pixels get alpha 0.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "res/game_resources.h"
#include "res/resource_ids.h"

namespace {

const fw::PixelImage* Largest(const fw::IconResource& icon) {
  const fw::PixelImage* largest = nullptr;
  for (const fw::PixelImage& image : icon.images) {
    if (image.width <= 0 || image.width != image.height) continue;
    if (!largest || image.width > largest->width) largest = &image;
  }
  return largest;
}

// The drawing a size is rendered from: the image drawn at that very size (the 16 x 16 one is
// drawn for its size, not the large one shrunk), else the largest, the SVG's.
const fw::PixelImage* SourceFor(const fw::IconResource& icon, int size) {
  for (const fw::PixelImage& image : icon.images) {
    if (image.width == size && image.height == size) return &image;
  }
  return Largest(icon);
}

// RGBA rows of the image's squares rendered at size x size: each target pixel takes the
// squares it overlaps, weighted by the area they cover (colour premultiplied by alpha). At a
// whole multiple of the image's size every target pixel lies inside one square.
std::vector<unsigned char> Rendered(const fw::PixelImage& image, int size) {
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const double scale = static_cast<double>(image.width) / size;  // source squares a target pixel
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
      for (int sy = static_cast<int>(y0); sy < image.height && sy < y1; ++sy) {
        const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < image.width && sx < x1; ++sx) {
          const double w = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          const size_t from = static_cast<size_t>(sy) * static_cast<size_t>(image.width) + static_cast<size_t>(sx);
          if (from < image.transparent.size() && image.transparent[from]) continue;
          const std::uint32_t p = image.pixels[from];
          const double a = w * h;
          sum[0] += a * ((p >> 16) & 0xFF);
          sum[1] += a * ((p >> 8) & 0xFF);
          sum[2] += a * (p & 0xFF);
          sum[3] += a;
        }
      }
      const double area = scale * scale;
      const double alpha = sum[3] / area;
      unsigned char* to = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      for (int c = 0; c < 3; ++c) to[c] = alpha > 0 ? static_cast<unsigned char>(sum[c] / sum[3] + 0.5) : 0;
      to[3] = static_cast<unsigned char>(alpha * 255 + 0.5);
    }
  }
  return rgba;
}

// The outline of the squares of one colour as SVG path data: every square's four edges,
// clockwise, less those a neighbour of the same colour shares running the other way, joined
// into closed loops and straight runs merged. Under the nonzero rule a point's winding does
// not depend on how the edges are chained, so the shape (holes too) is exactly the squares,
// and no renderer can leave a seam between two of them.
std::string Outline(const fw::PixelImage& image, std::uint32_t colour) {
  const int w = image.width, h = image.height;
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    const bool clear = at < image.transparent.size() && image.transparent[at];
    return !clear && image.pixels[at] == colour;
  };
  // Edges leaving each grid point, as (dx, dy) steps; the interior is on the right going round.
  std::multimap<std::pair<int, int>, std::pair<int, int>> edges;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      if (!inside(x, y - 1)) edges.insert({{x, y}, {1, 0}});
      if (!inside(x + 1, y)) edges.insert({{x + 1, y}, {0, 1}});
      if (!inside(x, y + 1)) edges.insert({{x + 1, y + 1}, {-1, 0}});
      if (!inside(x - 1, y)) edges.insert({{x, y + 1}, {0, -1}});
    }
  }
  std::string d;
  while (!edges.empty()) {
    std::pair<int, int> at = edges.begin()->first;
    d += "M" + std::to_string(at.first) + " " + std::to_string(at.second);
    std::pair<int, int> run{0, 0}, step{0, 0};
    for (auto e = edges.find(at); e != edges.end(); e = edges.find(at)) {
      const std::pair<int, int> next = e->second;
      edges.erase(e);
      if (next != step && (run.first || run.second)) {
        d += run.first ? "h" + std::to_string(run.first) : "v" + std::to_string(run.second);
        run = {0, 0};
      }
      step = next;
      run.first += next.first;
      run.second += next.second;
      at.first += next.first;
      at.second += next.second;
    }
    // The loop's last run ends where it began: "z" draws it.
    d += "z";
  }
  return d;
}

// The image as SVG: each colour one path outlining its squares, on a grid of the image's size.
bool WriteSvg(const fw::PixelImage& image, const std::string& path) {
  std::map<std::uint32_t, bool> colours;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    if (i >= image.transparent.size() || !image.transparent[i]) colours[image.pixels[i]] = true;
  }
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width << "\" height=\""
      << image.height << "\" viewBox=\"0 0 " << image.width << " " << image.height << "\">\n"
      << "<title>poterin</title>\n";
  for (const auto& entry : colours) {
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%06x", static_cast<unsigned>(entry.first & 0xFFFFFF));
    out << "<path fill=\"" << fill << "\" d=\"" << Outline(image, entry.first) << "\"/>\n";
  }
  out << "</svg>\n";
  out.close();
  if (!out) std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// libpng's simplified writer for a square RGBA picture of size pixels a side.
png_image RgbaPng(int size) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  return png;
}

bool WritePng(const std::vector<unsigned char>& rgba, int size, const std::string& path) {
  png_image png = RgbaPng(size);
  const int ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
  if (!ok) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), png.message);
  png_image_free(&png);
  return ok != 0;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon image as Windows stores it: a bitmap header of twice the height (colour and mask),
// the BGRA rows bottom up, then the 1-bit mask rows (set where transparent), each row of it
// padded to four bytes.
std::string IconBitmap(const std::vector<unsigned char>& rgba, int size) {
  std::string out;
  const int maskRow = ((size + 31) / 32) * 4;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
      out += static_cast<char>(p[3]);
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(maskRow), '\0');
    for (int x = 0; x < size; ++x) {
      if (rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + 3] == 0) {
        row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
      }
    }
    out += row;
  }
  return out;
}

std::string PngBytes(const std::vector<unsigned char>& rgba, int size) {
  png_image png = RgbaPng(size);
  png_alloc_size_t bytes = 0;
  std::string out;
  if (png_image_write_to_memory(&png, nullptr, &bytes, 0, rgba.data(), 0, nullptr) && bytes > 0) {
    out.resize(bytes);
    if (!png_image_write_to_memory(&png, &out[0], &bytes, 0, rgba.data(), 0, nullptr)) out.clear();
  }
  png_image_free(&png);
  return out;
}

// An .ico file of the given sizes: the directory, then each image.
bool WriteIco(const fw::IconResource& icon, const std::vector<int>& sizes, const std::string& path) {
  std::vector<std::string> images;
  for (const int size : sizes) {
    const std::vector<unsigned char> rgba = Rendered(*SourceFor(icon, size), size);
    images.push_back(size >= 256 ? PngBytes(rgba, size) : IconBitmap(rgba, size));
    if (images.back().empty()) return false;
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(sizes.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    out += '\0';  // no palette
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  std::ofstream file(path, std::ios::binary);
  file << out;
  file.close();
  if (!file) std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

bool ParseSize(const char* text, int* size) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 1 || n > 1024) {
    std::fprintf(stderr, "make_icons: not a size: %s\n", text);
    return false;
  }
  *size = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc > 1 && std::strcmp(argv[1], "--ico") == 0;
  if (argc < (ico ? 4 : 3)) {
    std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n       make_icons --ico FILE SIZE...\n");
    return 2;
  }
  fw::ResourceTable table;
  AddIcons(table);
  const fw::IconResource* icon = table.findIcon(IDR_MAINFRAME);
  if (!icon || icon->images.empty()) {
    std::fprintf(stderr, "make_icons: icon %d has no images\n", IDR_MAINFRAME);
    return 1;
  }
  if (ico) {
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
      int size = 0;
      if (!ParseSize(argv[i], &size) || size > 256) return 2;
      sizes.push_back(size);
    }
    return WriteIco(*icon, sizes, argv[2]) ? 0 : 1;
  }
  const std::filesystem::path outDir = argv[1];
  const std::filesystem::path scalable = outDir / "scalable" / "apps";
  std::error_code made;
  std::filesystem::create_directories(scalable, made);
  if (made || !Largest(*icon) || !WriteSvg(*Largest(*icon), (scalable / "poterin.svg").string())) {
    std::fprintf(stderr, "make_icons: cannot write the SVG in %s\n", scalable.c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int n = 0;
    if (!ParseSize(argv[i], &n)) return 2;
    const std::filesystem::path dir = outDir / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
      std::fprintf(stderr, "make_icons: %s: %s\n", dir.c_str(), error.message().c_str());
      return 1;
    }
    if (!WritePng(Rendered(*SourceFor(*icon, n), n), n, (dir / "poterin.png").string())) return 1;
  }
  return 0;
}
