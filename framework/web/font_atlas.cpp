// The glyph atlas read back as fonts: the glyphs that the native fonts rendered at build time
// (tools/make_glyph_atlas). The atlas has every character CP932 holds and the game's own
// texts; any other character draws as U+FFFD does. A point size the atlas lacks takes the
// nearest one it has.
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/web/font_atlas.h"

namespace fw {

// Turns the embedded bytes into one table per point size, holding each character and the offset of
// its glyph, and unpacks a bitmap only when that glyph is rendered. ReadAtlas and
// AtlasGlyphFont::render walk the same record layout, so a change to one needs the same change in
// the other. NearestFace owns the tables for the life of the program; callers of AtlasFont borrow
// the pointer and must not delete it.
extern const unsigned char kGlyphAtlas[];
extern const std::size_t kGlyphAtlasSize;

namespace {

class Reader {
 public:
  explicit Reader(std::size_t at) : at_(at) {}
  // Past the end this yields 0 instead of reading on, so skip may overshoot without a check.
  int byte() { return at_ < kGlyphAtlasSize ? kGlyphAtlas[at_++] : 0; }
  int signedByte() { return static_cast<signed char>(static_cast<unsigned char>(byte())); }
  // Seven bits a byte, lowest group first, with the top bit set while more follow: 0xAC 0x02 gives
  // 44 + 256 = 300. At most five bytes are taken.
  unsigned long varint() {
    unsigned long v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const int b = byte();
      v |= static_cast<unsigned long>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    return v;
  }
  void skip(std::size_t n) { at_ += n; }
  std::size_t at() const { return at_; }

 private:
  std::size_t at_;
};

// Where each glyph of one font starts in the atlas.
struct AtlasEntry {
  char32_t c;
  std::size_t at;
};

class AtlasGlyphFont : public GlyphFont {
 public:
  AtlasGlyphFont(int ascent, int descent, std::string family, std::vector<AtlasEntry> entries)
      : family_(std::move(family)), entries_(std::move(entries)) {
    prepare(ascent, descent);
  }
  std::string family() const override { return family_; }
  std::vector<char32_t> characters() const {
    std::vector<char32_t> all;
    for (const AtlasEntry& e : entries_) all.push_back(e.c);
    return all;
  }

 private:
  Glyph render(char32_t c) override {
    const AtlasEntry* e = find(c);
    // Control characters and DEL get no replacement and come out as an empty glyph.
    if (e == nullptr && c >= 0x20 && c != 0x7F) e = find(kReplacementCharacter);
    Glyph g;
    if (e == nullptr) return g;
    Reader r(e->at);
    g.left = r.signedByte();
    g.top = r.signedByte();
    g.width = r.byte();
    g.height = r.byte();
    g.advance = r.byte();
    g.mask.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    int bits = 0;
    for (std::size_t i = 0; i < g.mask.size(); ++i) {
      if (i % 8 == 0) bits = r.byte();
      // Bits run from the highest down and rows are not padded: in a glyph 5 wide, pixel 5 starts
      // the second row and is bit 2 of the first byte.
      g.mask[i] = (bits >> (7 - i % 8)) & 1;
    }
    return g;
  }

  // Binary search for the first entry not below c, so the entries must be in ascending order; lo
  // equals the size when all are below it.
  const AtlasEntry* find(char32_t c) const {
    std::size_t lo = 0;
    std::size_t hi = entries_.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (entries_[mid].c < c) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < entries_.size() && entries_[lo].c == c ? &entries_[lo] : nullptr;
  }

  std::string family_;
  std::vector<AtlasEntry> entries_;
};

struct AtlasFace {
  int points = 0;
  std::unique_ptr<AtlasGlyphFont> font;
};

// The atlas read once: every font it holds, by point size.
std::vector<AtlasFace> ReadAtlas() {
  std::vector<AtlasFace> faces;
  Reader r(0);
  // Four signature bytes and the face count are the least an atlas can have. On a mismatch the
  // list stays empty and AtlasFont returns nullptr.
  if (kGlyphAtlasSize < 5 || r.byte() != 'P' || r.byte() != 'G' || r.byte() != 'A' || r.byte() != '1') {
    return faces;
  }
  const int count = r.byte();
  for (int f = 0; f < count; ++f) {
    AtlasFace face;
    face.points = r.byte();
    const int ascent = r.signedByte();
    const int descent = r.signedByte();
    std::string family;
    for (int n = r.byte(); n > 0; --n) family.push_back(static_cast<char>(r.byte()));
    std::vector<AtlasEntry> entries(r.varint());
    char32_t c = 0;
    for (AtlasEntry& e : entries) {
      // Characters are stored as steps from the one before: 65 then 1 means 65 and 66. This also
      // gives the order find relies on.
      c += static_cast<char32_t>(r.varint());
      e.c = c;
      // Taken before left and top are skipped, since render starts reading with them.
      e.at = r.at();
      r.skip(2);
      const int width = r.byte();
      const int height = r.byte();
      // One byte of advance, then the mask rounded up to whole bytes: 5 x 3 pixels need (15 + 7) /
      // 8 = 2, so 3 are skipped. A wrong count here would shift every later glyph.
      r.skip(1 + (static_cast<std::size_t>(width) * height + 7) / 8);
    }
    face.font = std::make_unique<AtlasGlyphFont>(ascent, descent, std::move(family), std::move(entries));
    faces.push_back(std::move(face));
  }
  return faces;
}

const AtlasFace* NearestFace(int pointSize) {
  static std::mutex mutex;
  static std::vector<AtlasFace> faces = ReadAtlas();
  std::lock_guard<std::mutex> lock(mutex);
  const AtlasFace* best = nullptr;
  for (const AtlasFace& face : faces) {
    // The strict comparison lets the earlier face win a tie: with 8 listed before 12, a request
    // for 10 gets 8.
    if (best == nullptr || std::abs(face.points - pointSize) < std::abs(best->points - pointSize)) best = &face;
  }
  return best;
}

}  // namespace

const GlyphFont* AtlasFont(int pointSize) {
  const AtlasFace* face = NearestFace(pointSize);
  return face ? face->font.get() : nullptr;
}

std::vector<char32_t> AtlasCharacters(int pointSize) {
  const AtlasFace* face = NearestFace(pointSize);
  return face ? face->font->characters() : std::vector<char32_t>();
}

}  // namespace fw
