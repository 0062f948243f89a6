// The glyph cache shared by every thread, natively and in the Windows build: a batch's games
// draw with the same fonts at once from their first tick, so threads that meet a new font
// together each get its glyphs, made once. A fresh font a round, since the fault this holds
// was in a lock's first use.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/draw/glyph_font.h"

namespace {

// Glyphs whose advance names their character, and a count of how often each was made.
class CountingFont : public fw::GlyphFont {
 public:
  CountingFont() { prepare(8, 2); }
  std::atomic<int> rendered{0};

 protected:
  fw::Glyph render(char32_t c) override {
    ++rendered;
    fw::Glyph g;
    g.advance = static_cast<int>(c % 97);
    g.width = 1;
    g.height = 1;
    g.mask.assign(1, 1);
    return g;
  }
};

TEST(GlyphCache, ThreadsMeetingAFreshFontTogetherEachGetItsGlyphsMadeOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  constexpr char32_t kFirst = 0x3041;  // hiragana: past the glyphs made up front
  constexpr int kCharacters = 120;
  for (int round = 0; round < kRounds; ++round) {
    CountingFont font;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        while (ready.load() < kThreads) std::this_thread::yield();
        for (int k = 0; k < kCharacters; ++k) {
          char32_t c = kFirst + static_cast<char32_t>((k * 7 + t * 13) % kCharacters);
          if (font.glyph(c).advance != static_cast<int>(c % 97)) ++wrong;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(wrong.load(), 0) << "round " << round;
    ASSERT_EQ(font.rendered.load(), 128 + kCharacters) << "round " << round;
  }
}

}  // namespace
