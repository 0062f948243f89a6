// A font drawn from one-bit glyphs, whatever makes them: FreeType from the system's fonts
// natively, a glyph atlas rendered at build time in the browser. Each glyph is made once,
// on first use, and never changed after, so drawing reads it without a lock.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/draw/raster.h"

namespace fw {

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

// Decodes one code point of UTF-8 at *i and moves past it; malformed bytes become U+FFFD one
// at a time.
char32_t NextCodePoint(const std::string& s, std::size_t* i);
constexpr char32_t kReplacementCharacter = 0xFFFD;

class GlyphFont : public Font {
 public:
  int height() const override { return ascent_ + descent_; }
  int ascent() const override { return ascent_; }
  int averageCharWidth() const override { return averageCharWidth_; }
  int measure(const std::string& utf8) const override;
  int draw(const Surface& s, int x, int y, const std::string& utf8, COLORREF color) const override;
  // The glyph of c, made on first use.
  const Glyph& glyph(char32_t c) const;

 protected:
  // Call at the end of the subclass's constructor, once render works: makes the ASCII glyphs
  // up front and the average width from them.
  void prepare(int ascent, int descent);
  // Makes the glyph of c; called once a character, from any thread, never concurrently.
  virtual Glyph render(char32_t c) = 0;

 private:
  int ascent_ = 0;
  int descent_ = 0;
  int averageCharWidth_ = 0;
  std::array<Glyph, 128> ascii_;  // made up front, read without a lock
  // A plain mutex, not a reader-writer lock: the Windows toolchain's shared_mutex (its
  // threads library's rwlock) lets a reader and a writer in together when threads first use
  // it at once, as a batch's games do; a lookup under this lock is a few hashed reads.
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<char32_t, std::unique_ptr<Glyph>> cache_;  // nodes never move
};

}  // namespace fw
