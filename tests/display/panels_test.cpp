// The genome panels (one bar per gene, one pen colour per bearing) and the fitness lamps.
#include <gtest/gtest.h>

#include <string>

#include "display/display_fixture.h"

namespace {

// Draws creature 0's genome panel and the lamps through the dialog's own drawing methods, then
// reads the control's pixels back and compares them. The table holds genes that hit the clamp, the
// truncation and the nothing-drawn case, and the panel fixture lays them over a uniform 0.2. Each
// panel test must call DrawPanel0 before it reads; the lamp test goes through DrawPanels instead.
struct Bar {
  int gene;
  double value;
  // 32 less the gene in whole hundredths, but not under 4: 0.155 gives 15 and 32 - 15 = 17, while
  // 0.30 would give 2 and stops at 4.
  int top;  // 32 when nothing is drawn
  const char* label;
};

// Genes of creature 0 for the bar cases; every other gene is 0.2, a bar from y = 12.
const Bar kBars[] = {
    {0, 0.28, 4, "0.28 reaches the clamp exactly"},
    {1, 0.30, 4, "0.30 is clamped to 4"},
    {2, 0.155, 17, "0.155 rises 15 pixels"},
    {3, 0.005, 32, "below 0.01 nothing is drawn"},
    {4, 0.01, 31, "0.01 is one pixel"},
    {5, 0.099, 23, "0.099 truncates to 9 pixels"},
    {23, 5.0, 4, "a huge gene is clamped too"},
};

}  // namespace

class GenomePanelTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (int g = 0; g < kGenes; ++g) dlg.m_genes[0][g] = 0.2;
    // Must follow the fill, which would otherwise overwrite these values with 0.2.
    for (const Bar& b : kBars) dlg.m_genes[0][b.gene] = b.value;
    dlg.ClearDisplays();
  }

  // Goes straight to DrawGenomePanel, so the bars are drawn on every call and not only when
  // DrawPanels finds a change.
  void DrawPanel0() {
    CWnd* panel = dlg.GetDlgItem(IDC_PANEL0);
    CDC* dc = panel->GetDC();
    dlg.DrawGenomePanel(dc, 0);
    panel->ReleaseDC(dc);
  }
};

TEST_F(GenomePanelTest, BarsRiseFromTheBottomByOnePixelPerHundredth) {
  DrawPanel0();
  const Picture panel = Read(IDC_PANEL0);
  for (const Bar& b : kBars) {
    SCOPED_TRACE(b.label);
    // Bars are two pixels wide at a pitch of five: gene 23 takes columns 135 and 136, so 137 must
    // be white.
    const int x = 20 + 5 * b.gene;
    for (int y = 1; y < 32; ++y) {
      const bool on = y >= b.top;
      EXPECT_EQ(panel.at(x, y) != kWhite, on) << "column " << x << " row " << y;
      EXPECT_EQ(panel.at(x + 1, y) != kWhite, on) << "column " << x + 1 << " row " << y;
      EXPECT_EQ(panel.at(x - 1, y), kWhite) << "row " << y;
      EXPECT_EQ(panel.at(x + 2, y), kWhite) << "row " << y;
    }
  }
  // Between and beside the bars the panel stays white.
  EXPECT_EQ(panel.at(19, 31), kWhite);
  EXPECT_EQ(panel.at(137, 31), kWhite);
  EXPECT_EQ(panel.at(50, 11), kWhite);  // above the 0.2 bar of gene 6
  EXPECT_NE(panel.at(50, 12), kWhite);
}

TEST_F(GenomePanelTest, EachBearingHasItsPenColour) {
  struct Group {
    COLORREF colour;
    const char* name;
  };
  const Group groups[kBearings] = {
      {RGB(0, 0, 100), "dark blue"}, {RGB(0, 255, 0), "bright green"}, {RGB(0, 100, 0), "dark green"},
      {RGB(0, 255, 255), "cyan"},    {RGB(255, 0, 255), "magenta"},    {RGB(100, 0, 0), "dark red"},
      {RGB(0, 0, 255), "blue"},      {RGB(255, 0, 0), "red"},
  };
  DrawPanel0();
  const Picture panel = Read(IDC_PANEL0);
  for (int k = 0; k < kGenes; ++k) {
    if (k == 3) continue;  // draws nothing
    SCOPED_TRACE(std::string(groups[k / 3].name) + ", gene " + std::to_string(k));
    // Even the one-pixel bar of gene 4 reaches row 31, the bottom one. Three genes share a
    // bearing, so k / 3 puts genes 21 to 23 in the last group.
    EXPECT_EQ(panel.at(20 + 5 * k, 31), groups[k / 3].colour);
    EXPECT_EQ(panel.at(21 + 5 * k, 31), groups[k / 3].colour);
  }
}

TEST_F(GenomePanelTest, RedrawWipesTheOldBars) {
  DrawPanel0();
  // Two pixels, rows 30 and 31, so any rest of the taller first bars shows as colour at row 29 or
  // above.
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[0][g] = 0.02;
  DrawPanel0();
  const Picture panel = Read(IDC_PANEL0);
  for (int k = 0; k < kGenes; ++k) {
    SCOPED_TRACE("gene " + std::to_string(k));
    const int x = 20 + 5 * k;
    EXPECT_EQ(panel.at(x, 29), kWhite);
    EXPECT_NE(panel.at(x, 30), kWhite);
    EXPECT_EQ(panel.at(x, 4), kWhite);
  }
  // The wide white stroke runs over every bar.
  for (int x = 20; x < 138; ++x) EXPECT_EQ(panel.at(x, 15), kWhite) << x;
}

TEST_F(DisplayTest, LampShowsTheFacingUpSpriteOfTheFitnessColour) {
  struct Case {
    int fitness;
    int slot;
    COLORREF body;
    const char* colour;
  };
  // The slot is eight times the colour set plus 2 for facing up: red is set 4, so fitness 5
  // expects 4 * 8 + 2 = 34.
  const Case cases[kCreatures] = {
      {0, 2, RGB(255, 255, 0), "yellow"},   {1, 2, RGB(255, 255, 0), "yellow"},
      {2, 2, RGB(255, 255, 0), "yellow"},   {3, 2, RGB(255, 255, 0), "yellow"},
      {4, 42, RGB(128, 0, 0), "maroon"},    {5, 34, RGB(255, 0, 0), "red"},
      {6, 10, RGB(0, 255, 0), "bright green"}, {7, 18, RGB(0, 255, 255), "cyan"},
      {8, 26, RGB(0, 0, 255), "blue"},      {8, 26, RGB(0, 0, 255), "blue"},
  };
  for (int i = 0; i < kCreatures; ++i) {
    SetFitness(i, cases[i].fitness);
    ASSERT_EQ(dlg.Fitness(i), cases[i].fitness);
    Paint(IDC_LAMP0 + i, kBlack);
  }
  dlg.DrawPanels();
  for (int i = 0; i < kCreatures; ++i) {
    SCOPED_TRACE("lamp " + std::to_string(i) + ", fitness " + std::to_string(cases[i].fitness) + ", " +
                 cases[i].colour);
    const Picture lamp = Read(IDC_LAMP0 + i);
    EXPECT_TRUE(ShowsSprite(lamp, cases[i].slot, 0, 0));
    EXPECT_EQ(lamp.at(0, 0), kWhite);
    // Picture::at does not check its arguments, so a lamp too small for this pixel must stop the
    // test here.
    ASSERT_TRUE(lamp.inside(7, 7));
    EXPECT_EQ(lamp.at(7, 7), cases[i].body);
  }
}
