// The dialog font: which font the original face names find, its size, one-bit glyphs, and
// that every text of the game draws with real glyphs, from any thread.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/draw/raster.h"
#include "support/bounded_wait.h"

namespace {

constexpr std::uint32_t kPaper = 0x00FFFFFF;
constexpr COLORREF kTextInk = RGB(10, 20, 200);

struct Page {
  Page(int w, int h, CRect clip = CRect()) : pixels(static_cast<std::size_t>(w) * h, kPaper) {
    surface.pixels = pixels.data();
    surface.stride = surface.width = w;
    surface.height = h;
    surface.clip = clip.IsRectEmpty() ? CRect(0, 0, w, h) : clip;
  }
  int inked() const {
    int n = 0;
    for (std::uint32_t p : pixels) n += p != kPaper ? 1 : 0;
    return n;
  }
  std::vector<std::uint32_t> pixels;
  fw::Surface surface;
};

const char* const kGameTexts[] = {
    "ぽてりん Ver.1.0", "遺　伝　子", "スタート", "一時停止", "スコア", "終了", "閉じる", "登録", "クリア",
    "OK", "COUNT", "遊び方は「取り説.htm」を読んでください", "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)...",
    "ﾊﾞｰｼﾞｮﾝ情報 plimet", "plimet Version 1.0",
};

const fw::Font* DialogFont(int points = 9) { return fw::Font::Get("ＭＳ Ｐゴシック", points); }

// Each code point of a UTF-8 string as its own string.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<std::uint32_t> Render(const fw::Font* font, const std::string& text) {
  Page page(40, 20);
  font->draw(page.surface, 4, 2, text, kTextInk);
  return page.pixels;
}

TEST(Font, JapaneseFontIsFound) {
  std::string hint = "unchanged";
  EXPECT_TRUE(fw::Font::JapaneseFontAvailable(&hint));
  EXPECT_EQ(hint, "unchanged");
}

TEST(Font, DialogFaceNamesResolveToIpaPGothic) {
  for (const char* name : {"ＭＳ Ｐゴシック", "MS PGothic", "MS Shell Dlg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fw::Font::Get(name, 9)->family(), "IPAPGothic");
  }
}

TEST(Font, PointsBecomePixelsAt96DotsPerInch) {
  // The gothic's ascent and descent make one em, so the line is as high as the pixel size.
  struct Case {
    int points, height;
  } cases[] = {{9, 12}, {10, 13}, {12, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const fw::Font* font = DialogFont(c.points);
    EXPECT_EQ(font->height(), c.height);
    EXPECT_GT(font->ascent(), font->height() / 2);
    EXPECT_LT(font->ascent(), font->height());
  }
}

TEST(Font, SameFaceAndSizeGiveTheSameFont) {
  EXPECT_EQ(DialogFont(9), DialogFont(9));
  EXPECT_NE(DialogFont(9), DialogFont(10));
}

TEST(Font, GlyphsAreOneBitDeep) {
  for (int points : {9, 10}) {
    Page page(400, 20);
    page.surface.clip = CRect(0, 0, 400, 20);
    std::fill(page.pixels.begin(), page.pixels.end(), 0x00336699u);
    DialogFont(points)->draw(page.surface, 0, 2, "ぽてりん 遺　伝　子 AaQgjy", kTextInk);
    std::set<std::uint32_t> colours(page.pixels.begin(), page.pixels.end());
    EXPECT_EQ(colours, (std::set<std::uint32_t>{0x00336699u, 0x000A14C8u})) << points << " pt";
  }
}

TEST(Font, JapaneseTextDrawsWhereItMeasures) {
  const fw::Font* font = DialogFont(10);
  for (const char* text : {"遺　伝　子", "ぽてりん"}) {
    SCOPED_TRACE(text);
    Page page(200, 20);
    int advance = font->draw(page.surface, 3, 1, text, kTextInk);
    EXPECT_EQ(advance, font->measure(text));
    EXPECT_GT(page.inked(), 40);
    // Nothing left of the start, right of the advance, above the top or below the line.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 200; ++x) {
        bool inside = x >= 3 && x < 3 + advance && y >= 1 && y < 1 + font->height();
        if (!inside) {
          EXPECT_EQ(page.pixels[y * 200 + x], kPaper) << x << "," << y;
        }
      }
    }
  }
}

TEST(Font, ProportionalKanaAreNarrowerThanKanji) {
  const fw::Font* font = DialogFont(10);
  int kanji = font->measure("遺");
  EXPECT_EQ(kanji, 13);  // a full em
  EXPECT_EQ(font->measure("　"), kanji);  // the ideographic space of "遺　伝　子"
  // A rounded kana like "ぽ" may take the whole em; the narrow ones do not.
  for (const std::string& kana : Characters("ぽてりん")) {
    SCOPED_TRACE(kana);
    EXPECT_LE(font->measure(kana), kanji);
    EXPECT_GT(font->measure(kana), kanji / 2);
  }
  EXPECT_LT(font->measure("て"), kanji);
  EXPECT_LT(font->measure("り"), kanji);
  EXPECT_LT(font->measure("ぽてりん"), 4 * kanji - 4);
  EXPECT_LT(font->measure("ﾊ"), font->measure("ハ"));  // half-width katakana
  EXPECT_GT(font->averageCharWidth(), 3);
  EXPECT_LT(font->averageCharWidth(), kanji);
}

TEST(Font, GameTextsHaveNoMissingGlyphBoxes) {
  // U+10FFFD is in no font: what it draws is the missing-glyph box.
  const fw::Font* font = DialogFont(9);
  std::vector<std::uint32_t> box = Render(font, "\xF4\x8F\xBF\xBD");
  for (const char* text : kGameTexts) {
    for (const std::string& c : Characters(text)) {
      SCOPED_TRACE(c);
      if (c == " " || c == "　") continue;
      std::vector<std::uint32_t> glyph = Render(font, c);
      EXPECT_NE(glyph, box);
      EXPECT_NE(glyph, Render(font, ""));  // not blank either
    }
  }
}

TEST(Font, MalformedUtf8DrawsAReplacementAndGoesOn) {
  const fw::Font* font = DialogFont(9);
  EXPECT_EQ(font->measure("A\xFF" "B"), font->measure("A") + font->measure("\xEF\xBF\xBD") + font->measure("B"));
  // A sequence cut short at the end: each of its bytes is one replacement.
  EXPECT_EQ(font->measure("\xE3\x81"), 2 * font->measure("\xEF\xBF\xBD"));
  EXPECT_EQ(font->measure("\r\n\t"), 0);
}

TEST(Font, DrawingIsClipped) {
  const fw::Font* font = DialogFont(10);
  Page page(60, 20, CRect(10, 4, 30, 12));
  font->draw(page.surface, 2, 0, "遺伝子ぽてりん", kTextInk);
  EXPECT_GT(page.inked(), 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (!page.surface.clip.PtInRect(CPoint(x, y))) {
        EXPECT_EQ(page.pixels[y * 60 + x], kPaper) << x << "," << y;
      }
    }
  }
}

TEST(Font, ThreadsDrawTheSameGlyphsAtOnce) {
  // Characters no other test asks for, so that the threads fill the cache together.
  const std::string text = "魑魅魍魎鬱麒麟薔薇檸檬";
  const fw::Font* font = fw::Font::Get("MS PGothic", 11);
  std::vector<std::vector<std::uint32_t>> results(6);
  std::vector<std::unique_ptr<bounded::Thread>> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.push_back(std::make_unique<bounded::Thread>([&, i] {
      Page page(200, 20);
      font->draw(page.surface, 0, 0, text, kTextInk);
      results[i] = page.pixels;
    }));
  }
  for (auto& t : threads) t->join("a thread drawing glyphs");
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << i;
  Page page(200, 20);
  font->draw(page.surface, 0, 0, text, kTextInk);
  EXPECT_EQ(page.pixels, results[0]);
}

}  // namespace
