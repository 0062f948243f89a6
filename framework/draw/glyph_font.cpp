// Measuring and drawing text from one-bit glyphs: a pixel is the text colour or untouched,
// never a blend, as the dialog font looked on the original screens.
#include "framework/draw/glyph_font.h"

#include <mutex>

namespace fw {

// Turns UTF-8 text into glyphs, then into a width or pixels. measure and draw step through the
// string with NextCodePoint, which needs an index inside it and always advances, so their loops
// end. prepare must finish before either runs, since glyph reads the ASCII table unlocked; other
// characters are rendered on demand into a locked cache.
char32_t NextCodePoint(const std::string& s, std::size_t* i) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
  unsigned char b0 = byte(*i);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || *i + length > s.size()) {
    ++*i;
    return length == 1 ? b0 : kReplacementCharacter;
  }
  char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k < length; ++k) {
    unsigned char b = byte(*i + k);
    // Only the lead byte is skipped, so C3 41 gives U+FFFD and then 'A'.
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return kReplacementCharacter;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past Unicode's
  // end.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return kReplacementCharacter;
  }
  *i += length;
  return c;
}

void GlyphFont::prepare(int ascent, int descent) {
  ascent_ = ascent;
  descent_ = descent;
  for (char32_t c = 0; c < ascii_.size(); ++c) ascii_[c] = render(c);
  int letters = 0;
  for (char32_t c = 'A'; c <= 'Z'; ++c) letters += ascii_[c].advance + ascii_[c + ('a' - 'A')].advance;
  // Adding half of 52 rounds to nearest: a sum of 338 gives 7, not 6.
  averageCharWidth_ = (letters + 26) / 52;
}

int GlyphFont::measure(const std::string& utf8) const {
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) width += glyph(NextCodePoint(utf8, &i)).advance;
  return width;
}

int GlyphFont::draw(const Surface& s, int x, int y, const std::string& utf8, COLORREF color) const {
  int penX = x;
  int baseline = y + ascent_;
  for (std::size_t i = 0; i < utf8.size();) {
    const Glyph& g = glyph(NextCodePoint(utf8, &i));
    for (int row = 0; row < g.height; ++row) {
      const unsigned char* bits = g.mask.data() + static_cast<std::size_t>(row) * g.width;
      for (int col = 0; col < g.width; ++col) {
        // With y 100, ascent 12 and top 9, mask row 0 lands on 103.
        if (bits[col] != 0) SetPixel(s, penX + g.left + col, baseline - g.top + row, color);
      }
    }
    penX += g.advance;
  }
  return penX - x;
}

const Glyph& GlyphFont::glyph(char32_t c) const {
  if (c < ascii_.size()) return ascii_[c];
  // Held through render, so threads wanting the same new character make it once.
  std::lock_guard<std::mutex> lock(cacheMutex_);
  auto found = cache_.find(c);
  if (found != cache_.end()) return *found->second;
  auto made = std::make_unique<Glyph>(const_cast<GlyphFont*>(this)->render(c));
  return *cache_.emplace(c, std::move(made)).first->second;
}

}  // namespace fw
