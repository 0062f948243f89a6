// Icon 128: the round yellow creature seen from the front, in 32 x 32 and 16 x 16. Both
// images keep to the 16-colour palette; outside the disc they are transparent.
#include <array>
#include <cstdint>

#include "res/game_resources.h"
#include "res/resource_ids.h"

namespace {

// "." transparent, "X" black, "o" yellow; row 0 is the top row.
constexpr std::array<const char*, 32> kLarge = {
    ".............XXXXXX.............",
    "..........XXXooooooXXX..........",
    "........XXooooooooooooXX........",
    "......XXooooooooooooooooXX......",
    ".....XooooooooooooooooooooX.....",
    "....XooooooooooooooooooooooX....",
    "...XooooooooooooooooooooooooX...",
    "...XooooooXXooooooooXXooooooX...",
    "..XoooooooXXooooooooXXoooooooX..",
    "..XoooooooXXooooooooXXoooooooX..",
    ".XooooooooXXooooooooXXooooooooX.",
    ".XooooooooXXooooooooXXooooooooX.",
    ".XooooooooXXooooooooXXooooooooX.",
    "XoooooooooXXooooooooXXoooooooooX",
    "XoooooooooXXooooooooXXoooooooooX",
    "XooooooooooooooooooooooooooooooX",
    "XooooooooooooooooooooooooooooooX",
    "XooooooooooooooooooooooooooooooX",
    "XooooooooooooooooooooooooooooooX",
    ".XooooooooooooooooooooooooooooX.",
    ".XooooooooooooooooooooooooooooX.",
    ".XooooooooooooooooooooooooooooX.",
    "..XooooooooooooooooooooooooooX..",
    "..XooooooooooooooooooooooooooX..",
    "...XooooooooooooooooooooooooX...",
    "...XooooooooooooooooooooooooX...",
    "....XooooooooooooooooooooooX....",
    ".....XooooooooooooooooooooX.....",
    "......XXooooooooooooooooXX......",
    "........XXooooooooooooXX........",
    "..........XXXooooooXXX..........",
    ".............XXXXXX.............",
};

// Drawn separately rather than scaled from kLarge: each eye is one column wide here (columns 5 and
// 10, rows 3 to 7) where the large one has two.
constexpr std::array<const char*, 16> kSmall = {
    ".....XXXXXX.....",
    "...XXooooooXX...",
    "..XooooooooooX..",
    ".XoooXooooXoooX.",
    ".XoooXooooXoooX.",
    "XooooXooooXooooX",
    "XooooXooooXooooX",
    "XooooXooooXooooX",
    "XooooooooooooooX",
    "XooooooooooooooX",
    "XooooooooooooooX",
    ".XooooooooooooX.",
    ".XooooooooooooX.",
    "..XooooooooooX..",
    "...XXooooooXX...",
    ".....XXXXXX.....",
};

// 0xRRGGBB: red and green full, blue zero.
constexpr std::uint32_t kIconYellow = 0xFFFF00;
constexpr std::uint32_t kIconBlack = 0x000000;

// N is taken from the array and serves as both height and width, so every row must hold exactly N
// characters: a shorter one would be read past its end, a longer one cut off.
template <std::size_t N>
fw::PixelImage Paint(const std::array<const char*, N>& rows) {
  const int size = static_cast<int>(N);
  fw::PixelImage image;
  image.width = size;
  image.height = size;
  for (const char* row : rows) {
    for (int x = 0; x < size; ++x) {
      const char c = row[x];
      // A "." gets black too; only the transparent entry pushed next tells it from an "X". Both
      // lists grow together, so one index, y * size + x, fits both: the small image's left eye
      // starts at 3 * 16 + 5 = 53.
      image.pixels.push_back(c == 'o' ? kIconYellow : kIconBlack);
      image.transparent.push_back(c == '.');
    }
  }
  return image;
}

}  // namespace

void AddIcons(fw::ResourceTable& table) {
  // One icon entry carries both sizes. The about box names this icon by number, as "#128", so the
  // id and that text must change together.
  table.icons.push_back({IDR_MAINFRAME, {Paint(kLarge), Paint(kSmall)}});
}
