// Fonts through fontconfig and FreeType, rendered one bit deep: a pixel is the text colour or
// untouched, never a blend, as the dialog font looked on the original screens. Fonts live for
// the whole run and are shared by every thread; FreeType itself is only touched under one
// lock, and drawing reads glyphs that are never changed once made.
#include "framework/raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fw {

namespace {

// Everything the fonts share, made on first use and taken down at exit in order: the fonts,
// then FreeType, then fontconfig, whose loaded configuration would otherwise outlive us.
struct Engine {
  Engine() {
    if (FcInit()) config = FcConfigGetCurrent();
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Engine() {
    fonts.clear();
    if (library != nullptr) FT_Done_FreeType(library);
    if (config != nullptr) FcFini();
  }
  std::mutex mutex;  // guards FreeType, every face and every fontconfig call
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::mutex fontsMutex;
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts;  // by face name and size
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at *i and moves past it; malformed bytes become U+FFFD one at a time.
char32_t NextCodePoint(const std::string& s, std::size_t* i) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
  unsigned char b0 = byte(*i);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || *i + length > s.size()) {
    ++*i;
    return length == 1 ? b0 : kReplacement;
  }
  char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k < length; ++k) {
    unsigned char b = byte(*i + k);
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return kReplacement;
  }
  *i += length;
  return c;
}

// One rendered glyph: a one-bit mask (one byte a pixel) placed relative to the pen position
// on the baseline.
struct Glyph {
  int left = 0;     // from the pen position to the mask's left column
  int top = 0;      // from the baseline up to the mask's top row
  int width = 0;
  int height = 0;
  int advance = 0;  // whole pixels
  std::vector<unsigned char> mask;
};

// A font file that fontconfig offered, and what it covers.
struct FaceSource {
  std::string family;
  std::string file;
  int index = 0;
  FcCharSet* charset = nullptr;  // owned (a copy)
  FT_Face face = nullptr;        // opened on first use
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
  FcConfig* config = TheEngine().config;
  if (config == nullptr) return sources;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trimmed: a font that covers nothing the ones before it cover is of no use as a fallback.
  FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      FaceSource source;
      source.file = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(font, FC_INDEX, 0, &source.index);
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
        source.charset = FcCharSetCopy(charset);
      }
      bool named = false;
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        if (n == 0) source.family = reinterpret_cast<const char*>(name);
        named = named || family == reinterpret_cast<const char*>(name);
      }
      // The family asked for comes first when it is installed, whatever else ranks higher.
      if (named) {
        sources.insert(sources.begin(), std::move(source));
      } else {
        sources.push_back(std::move(source));
      }
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return sources;
}

class FreeTypeFont : public Font {
 public:
  FreeTypeFont(Engine& engine, std::vector<FaceSource> sources, int pixelSize)
      : engine_(engine), sources_(std::move(sources)), pixelSize_(pixelSize) {
    std::lock_guard<std::mutex> lock(engine_.mutex);
    FT_Face face = sources_.empty() ? nullptr : faceAt(0);
    if (face != nullptr) {
      // The horizontal header's ascent and descent: for the Japanese gothics they add up to
      // one em, so a line is as high as the pixel size, as with the original dialog font.
      long units = face->units_per_EM > 0 ? face->units_per_EM : 1;
      long ascentUnits = face->ascender;
      long descentUnits = -face->descender;
      ascent_ = static_cast<int>((ascentUnits * pixelSize_ * 2 + units) / (2 * units));
      descent_ = static_cast<int>((descentUnits * pixelSize_ * 2 + units) / (2 * units));
    } else {
      ascent_ = pixelSize_ - pixelSize_ / 7;
      descent_ = pixelSize_ / 7;
    }
    for (char32_t c = 0; c < ascii_.size(); ++c) ascii_[c] = render(c);
    int letters = 0;
    for (char32_t c = 'A'; c <= 'Z'; ++c) letters += ascii_[c].advance + ascii_[c + ('a' - 'A')].advance;
    averageCharWidth_ = (letters + 26) / 52;
  }

  ~FreeTypeFont() override {
    std::lock_guard<std::mutex> lock(engine_.mutex);
    for (FaceSource& source : sources_) {
      if (source.face != nullptr) FT_Done_Face(source.face);
      if (source.charset != nullptr) FcCharSetDestroy(source.charset);
    }
  }

  int height() const override { return ascent_ + descent_; }
  int ascent() const override { return ascent_; }
  int averageCharWidth() const override { return averageCharWidth_; }
  std::string family() const override { return sources_.empty() ? std::string() : sources_[0].family; }

  int measure(const std::string& utf8) const override {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size();) width += glyph(NextCodePoint(utf8, &i)).advance;
    return width;
  }

  int draw(const Surface& s, int x, int y, const std::string& utf8, COLORREF color) const override {
    int penX = x;
    int baseline = y + ascent_;
    for (std::size_t i = 0; i < utf8.size();) {
      const Glyph& g = glyph(NextCodePoint(utf8, &i));
      for (int row = 0; row < g.height; ++row) {
        const unsigned char* bits = g.mask.data() + static_cast<std::size_t>(row) * g.width;
        for (int col = 0; col < g.width; ++col) {
          if (bits[col] != 0) SetPixel(s, penX + g.left + col, baseline - g.top + row, color);
        }
      }
      penX += g.advance;
    }
    return penX - x;
  }

 private:
  // Call with the engine locked.
  FT_Face faceAt(std::size_t i) {
    FaceSource& source = sources_[i];
    if (source.face == nullptr && engine_.library != nullptr) {
      if (FT_New_Face(engine_.library, source.file.c_str(), source.index, &source.face) != 0) {
        source.face = nullptr;
      } else if (FT_Set_Pixel_Sizes(source.face, 0, static_cast<FT_UInt>(pixelSize_)) != 0) {
        FT_Done_Face(source.face);
        source.face = nullptr;
      }
    }
    return source.face;
  }

  // Renders c from the first font that has it: this font's own file, then the others that
  // fontconfig offered for Japanese, so a missing glyph never shows as a box. Control
  // characters take no space. Call with the engine locked.
  Glyph render(char32_t c) {
    Glyph glyph;
    if (c < 0x20 || c == 0x7F) return glyph;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    for (std::size_t i = 0; i < sources_.size() && index == 0; ++i) {
      if (i > 0 && (sources_[i].charset == nullptr || !FcCharSetHasChar(sources_[i].charset, c))) continue;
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

  const Glyph& glyph(char32_t c) const {
    if (c < ascii_.size()) return ascii_[c];
    {
      std::shared_lock<std::shared_mutex> read(cacheMutex_);
      auto found = cache_.find(c);
      if (found != cache_.end()) return *found->second;
    }
    std::unique_lock<std::shared_mutex> write(cacheMutex_);
    auto found = cache_.find(c);
    if (found != cache_.end()) return *found->second;
    std::lock_guard<std::mutex> lock(engine_.mutex);
    auto made = std::make_unique<Glyph>(const_cast<FreeTypeFont*>(this)->render(c));
    return *cache_.emplace(c, std::move(made)).first->second;
  }

  Engine& engine_;
  std::vector<FaceSource> sources_;
  int pixelSize_;
  int ascent_ = 0;
  int descent_ = 0;
  int averageCharWidth_ = 0;
  std::array<Glyph, 128> ascii_;  // made up front, read without a lock
  mutable std::shared_mutex cacheMutex_;
  mutable std::unordered_map<char32_t, std::unique_ptr<Glyph>> cache_;  // nodes never move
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
  bool available = false;
  {
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> locked(engine.mutex);
    FcConfig* config = engine.config;
    if (config != nullptr) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
      FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
      FcFontSet* set = FcFontList(config, pattern, objects);
      available = set != nullptr && set->nfont > 0;
      if (set != nullptr) FcFontSetDestroy(set);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
    }
  }
  if (!available && hint != nullptr) *hint = "install the Debian package fonts-ipafont-gothic";
  return available;
}

}  // namespace fw
