// Fonts found through the platform layer and drawn by FreeType, rendered one bit deep (framework/draw/glyph_font.h draws
// them). Fonts live for the whole run and are shared by every thread; FreeType itself is only
// touched under one lock.
#include "framework/draw/glyph_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/platform/platform.h"

namespace fw {

namespace {

// Everything the fonts share, made on first use and taken down at exit in order: the fonts,
// then FreeType, then the finder, whose answers the fonts hold.
struct Engine {
  Engine() : finder(platform::OpenFontFinder()) {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Engine() {
    fonts.clear();
    if (library != nullptr) FT_Done_FreeType(library);
    finder.reset();
  }
  std::mutex mutex;  // guards FreeType, every face and every call of the finder
  FT_Library library = nullptr;
  std::unique_ptr<platform::FontFinder> finder;
  std::mutex fontsMutex;
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts;  // by face name and size
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// A font file the finder offered, its bytes once opened, and its face.
struct FaceSource {
  platform::FontFile file;
  std::vector<unsigned char> bytes;  // FreeType reads the face from here
  FT_Face face = nullptr;            // opened on first use
};

// The family that stands in for a face name of the original dialogs.
std::string Substitute(const std::string& faceName) {
  static const std::pair<const char*, const char*> kTable[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"MS PGothic", "IPAPGothic"},
      {"MS Shell Dlg", "IPAPGothic"},
      {"MS Shell Dlg 2", "IPAPGothic"},
      {"MS UI Gothic", "IPAPGothic"},
      {"ＭＳ ゴシック", "IPAGothic"},  // the fixed-pitch sibling
      {"MS Gothic", "IPAGothic"},
  };
  for (const auto& row : kTable) {
    if (faceName == row.first) return row.second;
  }
  return faceName;
}

// Fonts for a family, best first, Japanese coverage preferred. Call with the engine locked.
std::vector<FaceSource> FindSources(const std::string& family) {
  std::vector<FaceSource> sources;
  for (platform::FontFile& file : TheEngine().finder->find(family)) {
    FaceSource source;
    source.file = std::move(file);
    sources.push_back(std::move(source));
  }
  return sources;
}

// The whole of a file, read through the platform layer so that any path opens.
bool ReadFontFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::FILE* f = platform::OpenStream(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok && !bytes->empty();
}

class FreeTypeFont : public GlyphFont {
 public:
  FreeTypeFont(Engine& engine, std::vector<FaceSource> sources, int pixelSize)
      : engine_(engine), sources_(std::move(sources)), pixelSize_(pixelSize) {
    int ascent = pixelSize_ - pixelSize_ / 7;
    int descent = pixelSize_ / 7;
    {
      std::lock_guard<std::mutex> lock(engine_.mutex);
      FT_Face face = sources_.empty() ? nullptr : faceAt(0);
      if (face != nullptr) {
        // The horizontal header's ascent and descent: for the Japanese gothics they add up to
        // one em, so a line is as high as the pixel size, as with the original dialog font.
        long units = face->units_per_EM > 0 ? face->units_per_EM : 1;
        long ascentUnits = face->ascender;
        long descentUnits = -face->descender;
        ascent = static_cast<int>((ascentUnits * pixelSize_ * 2 + units) / (2 * units));
        descent = static_cast<int>((descentUnits * pixelSize_ * 2 + units) / (2 * units));
      }
    }
    prepare(ascent, descent);
  }

  ~FreeTypeFont() override {
    std::lock_guard<std::mutex> lock(engine_.mutex);
    for (FaceSource& source : sources_) {
      if (source.face != nullptr) FT_Done_Face(source.face);
    }
  }

  std::string family() const override { return sources_.empty() ? std::string() : sources_[0].file.family; }

 private:
  // Call with the engine locked.
  FT_Face faceAt(std::size_t i) {
    FaceSource& source = sources_[i];
    if (source.face == nullptr && engine_.library != nullptr &&
        (!source.bytes.empty() || ReadFontFile(source.file.path, &source.bytes))) {
      if (FT_New_Memory_Face(engine_.library, source.bytes.data(), static_cast<FT_Long>(source.bytes.size()),
                             source.file.index, &source.face) != 0) {
        source.face = nullptr;
      } else if (FT_Set_Pixel_Sizes(source.face, 0, static_cast<FT_UInt>(pixelSize_)) != 0) {
        FT_Done_Face(source.face);
        source.face = nullptr;
      }
    }
    return source.face;
  }

  // Renders c from the first font that has it: this font's own file, then the others that
  // the finder offered for Japanese, so a missing glyph never shows as a box. Control
  // characters take no space.
  Glyph render(char32_t c) override {
    Glyph glyph;
    if (c < 0x20 || c == 0x7F) return glyph;
    std::lock_guard<std::mutex> lock(engine_.mutex);
    FT_Face face = nullptr;
    FT_UInt index = 0;
    for (std::size_t i = 0; i < sources_.size() && index == 0; ++i) {
      if (i > 0 && sources_[i].file.covers && !sources_[i].file.covers(c)) continue;
      face = faceAt(i);
      if (face != nullptr) index = FT_Get_Char_Index(face, c);
    }
    if (index == 0) face = sources_.empty() ? nullptr : faceAt(0);
    if (face == nullptr) return glyph;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.mask.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int col = 0; col < glyph.width; ++col) {
        bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col >> 3] & (0x80 >> (col & 7))) != 0
                                                          : line[col] >= 128;  // a grey strike
        glyph.mask[static_cast<std::size_t>(row) * glyph.width + col] = on ? 1 : 0;
      }
    }
    return glyph;
  }

  Engine& engine_;
  std::vector<FaceSource> sources_;
  int pixelSize_;
};

}  // namespace

const Font* Font::Get(const std::string& faceName, int pointSize) {
  Engine& engine = TheEngine();
  std::lock_guard<std::mutex> lock(engine.fontsMutex);
  auto key = std::make_pair(faceName, pointSize);
  auto found = engine.fonts.find(key);
  if (found != engine.fonts.end()) return found->second.get();
  // Points at 96 dots per inch, rounded: 9 pt is 12 pixels, 10 pt is 13.
  int pixelSize = std::max(1, (pointSize * 96 + 36) / 72);
  std::vector<FaceSource> sources;
  {
    std::lock_guard<std::mutex> locked(engine.mutex);
    sources = FindSources(Substitute(faceName));
  }
  auto font = std::make_unique<FreeTypeFont>(engine, std::move(sources), pixelSize);
  const Font* result = font.get();
  engine.fonts.emplace(key, std::move(font));
  return result;
}

bool Font::JapaneseFontAvailable(std::string* hint) {
  Engine& engine = TheEngine();
  std::lock_guard<std::mutex> locked(engine.mutex);
  return engine.finder->hasJapanese(hint);
}

}  // namespace fw
