// Bitmaps 129..180: the 52 sprites. Two creature pictures are drawn by hand below; the other
// six facings are those two turned by quarter turns clockwise (k + 2 is k turned once), and
// each of the six colour sets repaints the body of the same eight images.
#include <array>
#include <cstdint>

#include "display/sprite_slots.h"
#include "res/game_resources.h"

namespace {

constexpr int kSize = kCreatureSpriteSize;
using Picture = std::array<const char*, kSize>;

// "." white, "X" black, "o" body colour; row 0 is the top row.
constexpr Picture kFacesLeft = {
    ".....XXXXXX.....",
    "...XXooooooXX...",
    "..XooooooooooX..",
    ".XooooooooooooX.",
    ".XooooooooooooX.",
    "XoXXXXoooooooooX",
    "XoXXXXoooooooooX",
    "XooooooooooooooX",
    "XooooooooooooooX",
    "XoXXXXoooooooooX",
    "XoXXXXoooooooooX",
    ".XooooooooooooX.",
    ".XooooooooooooX.",
    "..XooooooooooX..",
    "...XXooooooXX...",
    ".....XXXXXX.....",
};

constexpr Picture kFacesUpLeft = {
    ".....XXXXXX.....",
    "...XXooooooXX...",
    "..XooXXooooooX..",
    ".XoooXXXooooooX.",
    ".XooooXXXoooooX.",
    "XoXXoooXXooooooX",
    "XoXXXooooooooooX",
    "XooXXXoooooooooX",
    "XoooXXoooooooooX",
    "XooooooooooooooX",
    "XooooooooooooooX",
    ".XooooooooooooX.",
    ".XooooooooooooX.",
    "..XooooooooooX..",
    "...XXooooooXX...",
    ".....XXXXXX.....",
};

constexpr std::uint32_t kSpriteWhite = 0xFFFFFF;
constexpr std::uint32_t kSpriteBlack = 0x000000;

fw::PixelImage Paint(const Picture& picture, std::uint32_t body) {
  fw::PixelImage image;
  image.width = kSize;
  image.height = kSize;
  image.pixels.reserve(kSize * kSize);
  for (const char* row : picture) {
    for (int x = 0; x < kSize; ++x) {
      char c = row[x];
      image.pixels.push_back(c == 'X' ? kSpriteBlack : c == 'o' ? body : kSpriteWhite);
    }
  }
  return image;
}

// A quarter turn clockwise on screen: the left column becomes the top row.
fw::PixelImage TurnClockwise(const fw::PixelImage& in) {
  fw::PixelImage out;
  out.width = in.height;
  out.height = in.width;
  out.pixels.resize(in.pixels.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.pixels[y * out.width + x] = in.pixels[(in.height - 1 - x) * in.width + y];
    }
  }
  return out;
}

fw::PixelImage Solid(int size, std::uint32_t colour) {
  fw::PixelImage image;
  image.width = size;
  image.height = size;
  image.pixels.assign(size * size, colour);
  return image;
}

// A food dot: white corners so that it reads as round on the white field.
fw::PixelImage FoodDot(std::uint32_t colour) {
  fw::PixelImage image = Solid(kFoodSpriteSize, colour);
  const int last = kFoodSpriteSize - 1;
  for (int corner : {0, last, last * kFoodSpriteSize, last * kFoodSpriteSize + last}) {
    image.pixels[corner] = kSpriteWhite;
  }
  return image;
}

}  // namespace

void AddSpriteBitmaps(fw::ResourceTable& table) {
  for (int set = 0; set < kCreatureSets; ++set) {
    std::array<fw::PixelImage, kFacings> facing;
    facing[0] = Paint(kFacesLeft, kSetBodyColour[set]);
    facing[1] = Paint(kFacesUpLeft, kSetBodyColour[set]);
    for (int k = 2; k < kFacings; ++k) facing[k] = TurnClockwise(facing[k - 2]);
    for (int k = 0; k < kFacings; ++k) {
      table.bitmaps.push_back({SpriteResourceId(set * kFacings + k), facing[k]});
    }
  }
  table.bitmaps.push_back({SpriteResourceId(kPlainFoodSlot), FoodDot(kPlainFoodColour)});
  table.bitmaps.push_back({SpriteResourceId(kCreatureEraserSlot), Solid(kCreatureSpriteSize, kSpriteWhite)});
  table.bitmaps.push_back({SpriteResourceId(kFoodEraserSlot), Solid(kFoodSpriteSize, kSpriteWhite)});
  table.bitmaps.push_back({SpriteResourceId(kScrambleFoodSlot), FoodDot(kScrambleFoodColour)});
}
