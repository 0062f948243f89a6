// The resources of both programs, read back through the Windows API from the built exes (two
// folders up from this test's): the icon group holds 16, 32, 48, 64, 128 and 256 pixel
// images, the 16 and 32 pixel ones the game's own drawings pixel for pixel; the version
// information has the project's version and names the product and its licence; the manifest
// declares per-monitor DPI awareness and the Windows versions the programs support.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "res/game_resources.h"
#include "res/resource_ids.h"
#include "win_calls.h"

namespace {

const char* const kPrograms[] = {"../../poterin.exe", "../../poterin-lab.exe"};
constexpr int kIcon = 3;        // RT_ICON
constexpr int kIconGroup = 14;  // RT_GROUP_ICON
constexpr int kManifest = 24;   // RT_MANIFEST

unsigned Read16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t Read32(const std::string& b, std::size_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

// The game's drawing of the icon at this size, as the icon's BGRA bottom-up rows hold it.
const fw::PixelImage* GameDrawing(int size) {
  static fw::ResourceTable table;
  if (!table.findIcon(IDR_MAINFRAME)) AddIcons(table);
  for (const fw::PixelImage& image : table.findIcon(IDR_MAINFRAME)->images) {
    if (image.width == size && image.height == size) return &image;
  }
  return nullptr;
}

TEST(ProgramResources, IconsHoldEverySizeAndTheGamesOwnSmallDrawings) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    // The group: a 6-byte head with the count, then 14 bytes an image with its id last.
    const std::string group = wincalls::Resource(program, kIconGroup, 1);
    ASSERT_GE(group.size(), 6u);
    const unsigned count = Read16(group, 4);
    ASSERT_EQ(group.size(), 6 + count * 14u);
    std::set<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
      const std::size_t entry = 6 + i * 14;
      const int size = group[entry] == 0 ? 256 : static_cast<unsigned char>(group[entry]);
      sizes.insert(size);
      const std::string image = wincalls::Resource(program, kIcon, static_cast<int>(Read16(group, entry + 12)));
      ASSERT_EQ(image.size(), Read32(group, entry + 8)) << size;
      if (size == 256) {
        EXPECT_EQ(image.substr(0, 4), "\x89PNG");
        continue;
      }
      // A bitmap header (40 bytes) of twice the height for the mask, 32 bits a pixel.
      ASSERT_GE(image.size(), 40u + static_cast<std::size_t>(size) * size * 4);
      EXPECT_EQ(Read32(image, 4), static_cast<std::uint32_t>(size));
      EXPECT_EQ(Read32(image, 8), static_cast<std::uint32_t>(2 * size));
      EXPECT_EQ(Read16(image, 14), 32u);
      const fw::PixelImage* drawn = GameDrawing(size);
      if (size > 32 || !drawn) continue;
      // Row y of the drawing is row size - 1 - y of the bitmap, BGRA; clear pixels have alpha 0.
      int wrong = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * size + x;
          const std::size_t p = 40 + (static_cast<std::size_t>(size - 1 - y) * size + x) * 4;
          const unsigned alpha = static_cast<unsigned char>(image[p + 3]);
          const std::uint32_t rgb = (static_cast<std::uint32_t>(static_cast<unsigned char>(image[p + 2])) << 16) |
                                    (static_cast<unsigned char>(image[p + 1]) << 8) | static_cast<unsigned char>(image[p]);
          const bool clear = at < drawn->transparent.size() && drawn->transparent[at];
          if (clear ? alpha != 0 : (alpha != 255 || rgb != (drawn->pixels[at] & 0xFFFFFF))) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << size << " x " << size;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
  }
}

TEST(ProgramResources, VersionInformationNamesTheProductItsVersionAndLicence) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    unsigned long signature = 0;
    unsigned long version = 0;
    ASSERT_TRUE(wincalls::FixedVersion(program, &signature, &version));
    EXPECT_EQ(signature, 0xFEEF04BDul);
    EXPECT_EQ(version, (static_cast<unsigned long>(POTERIN_VERSION_MAJOR) << 16) | POTERIN_VERSION_MINOR);
    EXPECT_EQ(wincalls::VersionString(program, "ProductName"), "ぽてりん");
    EXPECT_EQ(wincalls::VersionString(program, "ProductVersion"), POTERIN_VERSION);
    EXPECT_EQ(wincalls::VersionString(program, "FileVersion"), POTERIN_VERSION);
    EXPECT_NE(wincalls::VersionString(program, "LegalCopyright").find("MIT License"), std::string::npos);
    EXPECT_EQ(wincalls::VersionString(program, "OriginalFilename"), std::string(program).substr(6));
  }
}

TEST(ProgramResources, ManifestDeclaresPerMonitorDpiAwarenessAndSupportedWindows) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string manifest = wincalls::Resource(program, kManifest, 1);
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"<dpiAwareness", "PerMonitorV2", "true/pm", "asInvoker",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {  // Windows 7
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
  }
}

}  // namespace
