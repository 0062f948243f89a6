// Renders the glyphs the browser build draws with, through the native fonts (fontconfig and
// FreeType, exactly as the desktop game draws), into a C++ source holding the atlas:
//   make_glyph_atlas OUT.cpp POINTS[,POINTS...] [TEXT_FILE...]
// It covers every character CP932 can hold (the only ones a name on the board can have), every
// character of the given files (the game's own texts) and U+FFFD, which stands in for any
// other. The format is read by framework/web/font_atlas.cpp.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/cp932.h"
#include "framework/draw/glyph_font.h"

namespace {

const char kFace[] = "ＭＳ Ｐゴシック";

// Every character of CP932: each single byte and each pair that the code page reads.
void AddCp932(std::set<char32_t>* out) {
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      char32_t c = 0;
      const int used = fw::cp932::Decode(bytes, 2, &c);
      if (used == 2 || (used == 1 && trail == 0)) out->insert(c);
    }
  }
}

void AddFile(const char* path, std::set<char32_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_glyph_atlas: cannot read %s\n", path);
    std::exit(1);
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i < text.size();) out->insert(fw::NextCodePoint(text, &i));
}

void Put(std::string* out, int byte) { out->push_back(static_cast<char>(byte & 0xFF)); }

void PutVarint(std::string* out, unsigned long v) {
  while (v >= 0x80) {
    Put(out, static_cast<int>(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  Put(out, static_cast<int>(v));
}

// One font: its metrics, then each glyph as the code point's distance from the one before,
// its placement and advance, and its mask as bits, row after row, without padding.
void PutFont(std::string* out, int points, const std::set<char32_t>& chars) {
  const auto* font = dynamic_cast<const fw::GlyphFont*>(fw::Font::Get(kFace, points));
  if (font == nullptr) {
    std::fprintf(stderr, "make_glyph_atlas: the native font is not made of glyphs\n");
    std::exit(1);
  }
  const std::string family = font->family();
  Put(out, points);
  Put(out, font->ascent());
  Put(out, font->height() - font->ascent());
  Put(out, static_cast<int>(family.size()));
  out->append(family);
  PutVarint(out, chars.size());
  char32_t last = 0;
  for (char32_t c : chars) {
    const fw::Glyph& g = font->glyph(c);
    PutVarint(out, c - last);
    last = c;
    Put(out, g.left);
    Put(out, g.top);
    Put(out, g.width);
    Put(out, g.height);
    Put(out, g.advance);
    int bits = 0;
    int count = 0;
    for (unsigned char on : g.mask) {
      bits = (bits << 1) | (on ? 1 : 0);
      if (++count == 8) {
        Put(out, bits);
        bits = count = 0;
      }
    }
    if (count > 0) Put(out, bits << (8 - count));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_glyph_atlas OUT.cpp POINTS[,POINTS...] [TEXT_FILE...]\n");
    return 2;
  }
  std::set<char32_t> chars;
  for (char32_t c = 0; c < 0x80; ++c) chars.insert(c);
  chars.insert(fw::kReplacementCharacter);
  AddCp932(&chars);
  for (int i = 3; i < argc; ++i) AddFile(argv[i], &chars);

  std::string atlas = "PGA1";
  std::vector<int> sizes;
  std::stringstream list(argv[2]);
  for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::atoi(item.c_str()));
  Put(&atlas, static_cast<int>(sizes.size()));
  for (int points : sizes) {
    if (points < 1 || points > 72) {
      std::fprintf(stderr, "make_glyph_atlas: %d is no point size\n", points);
      return 2;
    }
    PutFont(&atlas, points, chars);
  }

  std::ofstream out(argv[1], std::ios::binary);
  out << "// Made by tools/make_glyph_atlas from the native fonts; do not edit.\n"
         "#include <cstddef>\n\nnamespace fw {\nextern const unsigned char kGlyphAtlas[];\n"
         "extern const std::size_t kGlyphAtlasSize;\nconst unsigned char kGlyphAtlas[] = {\n";
  for (std::size_t i = 0; i < atlas.size(); ++i) {
    out << static_cast<unsigned>(static_cast<unsigned char>(atlas[i])) << (i % 32 == 31 ? ",\n" : ",");
  }
  out << "};\nconst std::size_t kGlyphAtlasSize = " << atlas.size() << ";\n}  // namespace fw\n";
  if (!out) {
    std::fprintf(stderr, "make_glyph_atlas: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("make_glyph_atlas: %zu characters, %zu bytes\n", chars.size(), atlas.size());
  return 0;
}
