// The sprite bitmaps and the icon as installed resources: ids by slot, sizes, and pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "display/sprite_slots.h"
#include "framework/resources.h"
#include "res/resource_ids.h"

namespace {

// Looks up the installed sprite bitmaps and the program icon and checks their ids, sizes and
// pixels without opening a dialog. A slot number is turned into a resource id, the id into an
// image, and At or Row reads that image. The checks build on each other: hand-drawn rows pin down
// the yellow set, and the yellow set is then the template for the other colours. Food, erasers and
// the icon have checks of their own.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Image pixels hold red in the high byte, 0xRRGGBB, whereas a COLORREF holds it in the low one;
// RGB(255, 255, 0) would be 0x00FFFF and must not be compared with this.
constexpr std::uint32_t kYellow = 0xFFFF00;

const fw::PixelImage& Bitmap(int id) {
  const fw::BitmapResource* bitmap = fw::Resources().findBitmap(id);
  if (bitmap == nullptr) {
    // Static, so the reference returned for a missing id stays valid after the call; the failure
    // is recorded but does not stop the test.
    static const fw::PixelImage none;
    ADD_FAILURE() << "no bitmap " << id;
    return none;
  }
  return bitmap->image;
}

// A missing bitmap is reported by its resource id, not by its slot, so callers add the slot or
// facing with SCOPED_TRACE or in the message.
const fw::PixelImage& SlotImage(int slot) { return Bitmap(SpriteResourceId(slot)); }

// Pixels are stored row by row from the top. The caller must keep x and y inside the image, as
// nothing here checks them.
std::uint32_t At(const fw::PixelImage& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y * image.width + x)];
}

// One row of a creature image in the legend of the hand-drawn pictures.
std::string Row(const fw::PixelImage& image, int y, std::uint32_t body) {
  std::string row;
  for (int x = 0; x < image.width; ++x) {
    const std::uint32_t p = At(image, x, y);
    // Any fourth colour becomes '?', which no expected row contains, so a stray colour fails the
    // comparison.
    row += p == kWhite ? '.' : p == kBlack ? 'X' : p == body ? 'o' : '?';
  }
  return row;
}

}  // namespace

TEST(SpriteResources, IdsBySlotFollowTheSetsFacingOrder) {
  struct Case {
    int slot;
    int id;
  };
  // Ids do not rise with the facing inside a set, and the first two sets are 11 apart (129 to 140,
  // 132 to 143), not 8, because 137 to 139 belong to slots 48 to 50. Later sets follow at steps of
  // 8.
  const Case cases[] = {
      {0, 129},  {1, 134},  {2, 132},  {3, 135},  {4, 130},  {5, 136},  {6, 131},  {7, 133},
      {8, 140},  {10, 143}, {15, 144}, {16, 148}, {23, 152}, {24, 156}, {26, 159}, {31, 160},
      {32, 164}, {34, 167}, {39, 168}, {40, 172}, {42, 175}, {45, 179}, {47, 176},
      {48, 139}, {49, 137}, {50, 138}, {51, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    EXPECT_EQ(SpriteResourceId(c.slot), c.id);
  }
  // The set drops duplicates, so 52 entries mean that no two slots share an id. The table's ends,
  // 129 and 180, span exactly 52 numbers, which leaves no gap either.
  std::set<int> ids;
  for (int slot = 0; slot < kSprites; ++slot) ids.insert(SpriteResourceId(slot));
  EXPECT_EQ(ids.size(), 52u);
  EXPECT_EQ(*ids.begin(), IDB_FIRST_SPRITE);
  EXPECT_EQ(*ids.rbegin(), IDB_LAST_SPRITE);
}

TEST(SpriteResources, CreaturesAre16By16AndFoodAndItsEraser4By4) {
  for (int slot = 0; slot < kSprites; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    // The creature eraser is not in this list: it has to cover a whole creature and is 16 by 16.
    const bool small = slot == kPlainFoodSlot || slot == kFoodEraserSlot || slot == kScrambleFoodSlot;
    const fw::PixelImage& image = SlotImage(slot);
    EXPECT_EQ(image.width, small ? 4 : 16);
    EXPECT_EQ(image.height, small ? 4 : 16);
    // At computes its index from the width, so the pixel count has to agree with the two sizes.
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width * image.height));
  }
}

// Facings 2..7 are made by turning; a few telling rows of each, as the eyes move round.
TEST(SpriteImages, EachFacingIsTheOneTwoBeforeTurnedClockwise) {
  struct Case {
    int k;
    const char* name;
    const char* rows[4];  // rows 3, 5, 8, 11
  };
  // A quarter turn clockwise takes (x, y) to (15 - y, x). The eye of facing 0 in row 5, columns 2
  // to 5, thus lands in column 10 of facing 2, where rows 3 and 5 show an X.
  const Case cases[] = {
      {0, "left", {".XooooooooooooX.", "XoXXXXoooooooooX", "XooooooooooooooX", ".XooooooooooooX."}},
      {1, "up-left", {".XoooXXXooooooX.", "XoXXoooXXooooooX", "XoooXXoooooooooX", ".XooooooooooooX."}},
      {2, "up", {".XoooXXooXXoooX.", "XooooXXooXXooooX", "XooooooooooooooX", ".XooooooooooooX."}},
      {3, "up-right", {".XooooooXXXoooX.", "XooooooXXoooXXoX", "XoooooooooXXoooX", ".XooooooooooooX."}},
      {4, "right", {".XooooooooooooX.", "XoooooooooXXXXoX", "XooooooooooooooX", ".XooooooooooooX."}},
      {5, "down-right", {".XooooooooooooX.", "XooooooooooooooX", "XoooooooooXXXooX", ".XoooooXXXooooX."}},
      {6, "down", {".XooooooooooooX.", "XooooooooooooooX", "XooooooooooooooX", ".XoooXXooXXoooX."}},
      {7, "down-left", {".XooooooooooooX.", "XooooooooooooooX", "XooXXXoooooooooX", ".XooooXXXoooooX."}},
  };
  const int rowIndex[4] = {3, 5, 8, 11};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The yellow set starts at slot 0, so the facing is also the slot.
    const fw::PixelImage& image = SlotImage(c.k);
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(Row(image, rowIndex[r], kYellow), c.rows[r]) << "row " << rowIndex[r];
    }
    // The rim is the same in every facing.
    EXPECT_EQ(Row(image, 0, kYellow), ".....XXXXXX.....");
    EXPECT_EQ(Row(image, 15, kYellow), ".....XXXXXX.....");
  }
}

TEST(SpriteImages, EverySetIsTheYellowSetWithItsOwnBody) {
  struct Case {
    int set;
    std::uint32_t body;
    const char* name;
  };
  const Case cases[] = {
      {0, 0xFFFF00, "yellow"}, {1, 0x00FF00, "bright green"}, {2, 0x00FFFF, "cyan"},
      {3, 0x0000FF, "blue"},   {4, 0xFF0000, "red"},          {5, 0x800000, "maroon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k < kFacings; ++k) {
      const fw::PixelImage& yellow = SlotImage(k);
      // Set 4, facing 2 gives slot 34, the red creature looking up.
      const fw::PixelImage& image = SlotImage(c.set * kFacings + k);
      int mismatches = 0;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // Only body pixels change colour; rim, eyes and white surround must equal the yellow
          // image exactly.
          const std::uint32_t want = At(yellow, x, y) == kYellow ? c.body : At(yellow, x, y);
          // Counted, so that a wrong image gives one failure and not up to 256.
          if (At(image, x, y) != want) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << "facing " << k;
      // Set 0 is compared with itself above and cannot mismatch, so this is its real check. Pixel
      // (8, 8) is clear of the eyes in every facing.
      EXPECT_EQ(At(image, 8, 8), c.body) << "facing " << k;
    }
  }
}

TEST(SpriteImages, FoodDotsHaveWhiteCornersAndErasersAreWhite) {
  struct Case {
    int slot;
    std::uint32_t inner;
    const char* name;
  };
  const Case cases[] = {
      {kPlainFoodSlot, 0x800000, "plain food, maroon"},
      {kScrambleFoodSlot, 0xFF0000, "scramble food, red"},
      {kFoodEraserSlot, kWhite, "food eraser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fw::PixelImage& image = SlotImage(c.slot);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Four of the sixteen pixels. For the eraser the inner colour is white as well, so the
        // whole image must be white.
        const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
        EXPECT_EQ(At(image, x, y), corner ? kWhite : c.inner) << x << "," << y;
      }
    }
  }
  const fw::PixelImage& eraser = SlotImage(kCreatureEraserSlot);
  for (std::uint32_t p : eraser.pixels) ASSERT_EQ(p, kWhite);
}

TEST(ProgramIcon, HoldsAYellowDiscWithEyesIn32And16) {
  const fw::IconResource* icon = fw::Resources().findIcon(IDR_MAINFRAME);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->images.size(), 2u);
  struct Case {
    int size;
    int eyeX, eyeY;   // a pixel of the left eye
    int cheekX, cheekY;  // a yellow pixel between the eyes' row and the rim
  };
  // In the order the icon stores its images, the 32 pixel one first, since the loop pairs them by
  // index.
  const Case cases[] = {{32, 10, 10, 16, 24}, {16, 5, 4, 8, 12}};
  for (size_t n = 0; n < 2; ++n) {
    const Case& c = cases[n];
    const fw::PixelImage& image = icon->images[n];
    SCOPED_TRACE(std::to_string(c.size) + "x" + std::to_string(c.size));
    ASSERT_EQ(image.width, c.size);
    ASSERT_EQ(image.height, c.size);
    // The mask is indexed like the pixels, so the lambda below relies on the two having equal
    // length.
    ASSERT_EQ(image.transparent.size(), image.pixels.size());
    auto transparent = [&](int x, int y) { return image.transparent[static_cast<size_t>(y * c.size + x)]; };
    const int last = c.size - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_TRUE(transparent(x, y)) << "corner " << x << "," << y;
    }
    // The disc touches all four sides, with a black outline where it does.
    const int mid = c.size / 2;
    for (auto [x, y] : {std::pair{mid, 0}, {mid, last}, {0, mid}, {last, mid}}) {
      EXPECT_FALSE(transparent(x, y)) << x << "," << y;
      EXPECT_EQ(At(image, x, y), kBlack) << x << "," << y;
    }
    // Upright eyes, mirrored about the middle, in the upper half.
    for (int dy = 0; dy < 3; ++dy) {
      EXPECT_EQ(At(image, c.eyeX, c.eyeY + dy), kBlack);
      // Mirroring about the middle takes column x to last - x: 10 to 21 in the large image, 5 to
      // 10 in the small one.
      EXPECT_EQ(At(image, last - c.eyeX, c.eyeY + dy), kBlack);
    }
    EXPECT_LT(c.eyeY, mid);
    EXPECT_EQ(At(image, c.cheekX, c.cheekY), kYellow);
    // Only the two colours occur where the icon is opaque.
    for (size_t p = 0; p < image.pixels.size(); ++p) {
      // Transparent pixels are skipped, so their stored colour may be anything.
      if (!image.transparent[p]) {
        EXPECT_TRUE(image.pixels[p] == kYellow || image.pixels[p] == kBlack) << "pixel " << p;
      }
    }
  }
}
