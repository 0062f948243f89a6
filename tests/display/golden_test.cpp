// Pictures that are the behaviour: the eight facings of a colour set as blitted, and a whole
// genome panel. Regenerate with tools/update_goldens.sh display and look at them.
#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "display/golden.h"

namespace {

fw::PixelImage Crop(const fw::PixelImage& image, int width, int height) {
  fw::PixelImage crop;
  crop.width = width;
  crop.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) crop.pixels.push_back(image.pixels[static_cast<size_t>(y * image.width + x)]);
  }
  return crop;
}

}  // namespace

TEST_F(DisplayTest, GoldenEightFacingsOfTheYellowSet) {
  dlg.ClearDisplays();
  for (int k = 0; k < kFacings; ++k) Blit(IDC_FIELD, k, 16 * k, 0);
  const fw::PixelImage field = fw::headless::ClientSnapshot(dlg.GetDlgItem(IDC_FIELD));
  EXPECT_TRUE(golden::Matches("facings_yellow", Crop(field, 16 * kFacings, 16)));
}

TEST_F(DisplayTest, GoldenGenomePanel) {
  // Bars rising in steps of 1.25 pixels from the first gene to the last; the last two
  // are clamped at y = 4.
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[3][g] = 0.0125 * (g + 1);
  dlg.ClearDisplays();
  CWnd* panel = dlg.GetDlgItem(IDC_PANEL0 + 3);
  CDC* dc = panel->GetDC();
  dlg.DrawGenomePanel(dc, 3);
  panel->ReleaseDC(dc);
  EXPECT_TRUE(golden::Matches("genome_panel", fw::headless::ClientSnapshot(panel)));
}
