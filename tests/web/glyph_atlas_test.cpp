// The glyph atlas of the browser build, read back as the page reads it, against the native
// fonts it was rendered from: the same metrics and, for every character it holds, the same
// glyph bit for bit; and it holds every character CP932 can.
#include <gtest/gtest.h>

#include <set>

#include "framework/cp932.h"
#include "framework/draw/glyph_font.h"
#include "framework/web/font_atlas.h"

namespace {

TEST(GlyphAtlas, EveryGlyphIsTheNativeFontsGlyph) {
  for (int points : {9, 10}) {
    SCOPED_TRACE(points);
    const auto* native = dynamic_cast<const fw::GlyphFont*>(fw::Font::Get("ＭＳ Ｐゴシック", points));
    const fw::GlyphFont* atlas = fw::AtlasFont(points);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->ascent(), native->ascent());
    EXPECT_EQ(atlas->height(), native->height());
    EXPECT_EQ(atlas->averageCharWidth(), native->averageCharWidth());
    EXPECT_EQ(atlas->family(), native->family());
    const std::vector<char32_t> characters = fw::AtlasCharacters(points);
    for (char32_t c : characters) {
      const fw::Glyph& a = atlas->glyph(c);
      const fw::Glyph& n = native->glyph(c);
      ASSERT_TRUE(a.left == n.left && a.top == n.top && a.width == n.width && a.height == n.height &&
                  a.advance == n.advance && a.mask == n.mask)
          << "U+" << std::hex << static_cast<unsigned>(c);
    }
    // A character outside the atlas draws as U+FFFD.
    const fw::Glyph& outside = atlas->glyph(U'\U0001F600');
    EXPECT_EQ(outside.mask, atlas->glyph(fw::kReplacementCharacter).mask);
  }
}

TEST(GlyphAtlas, HoldsEveryCharacterOfCp932) {
  const std::vector<char32_t> list = fw::AtlasCharacters(9);
  const std::set<char32_t> held(list.begin(), list.end());
  int cp932 = 0;
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      char32_t c = 0;
      const int used = fw::cp932::Decode(bytes, 2, &c);
      if (used == 2 || (used == 1 && trail == 0)) {
        ++cp932;
        EXPECT_TRUE(held.count(c)) << "U+" << std::hex << static_cast<unsigned>(c);
      }
    }
  }
  EXPECT_GT(cp932, 7900);
}

}  // namespace
