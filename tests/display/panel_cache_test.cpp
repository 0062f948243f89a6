// The panels and lamps are drawn again only when they would come out different. Whatever
// happens between two ticks (a repaint, ClearDisplays, NewWorld, drawing over them through
// any device context), after the next tick they must show exactly what drawing every panel
// and lamp afresh shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "display/display_fixture.h"
#include "sim/random.h"

namespace {

class PanelCacheTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // Distinct genomes, fitness 0 to 7, in the fixture's quiet world: no food, creatures
    // apart, so that no tick changes a genome and only the cache decides what is drawn.
    for (int i = 0; i < kCreatures; ++i) {
      SetFitness(i, i % 8);
      for (int g = 0; g < kGenes; ++g) dlg.m_genes[i][g] += 0.01 * ((i * 7 + g * 3) % 20);
    }
    dlg.ClearDisplays();
    Tick();
    Tick();
  }

  void Tick() {
    double genes[kCreatures][kGenes];
    std::memcpy(genes, dlg.m_genes, sizeof genes);
    dlg.OnTimer(kTickTimer);
    ASSERT_EQ(std::memcmp(genes, dlg.m_genes, sizeof genes), 0) << "a genome changed: the world is not quiet";
  }

  // The dialog as it is, against the same after drawing every panel and lamp without the cache.
  long DifferencesFromDrawingAfresh() {
    const fw::PixelImage now = fw::headless::Snapshot(&dlg);
    dlg.ForgetPanels();
    dlg.DrawPanels();
    return fw::headless::CountDifferences(now, fw::headless::Snapshot(&dlg));
  }

  void FillThroughDc(CWnd* wnd, COLORREF colour) {
    CDC* dc = wnd->GetDC();
    dc->FillSolidRect(0, 0, 2000, 2000, colour);
    wnd->ReleaseDC(dc);
  }
};

TEST_F(PanelCacheTest, AQuietTickDrawsNoPanelOrLamp) {
  std::uint64_t before[2 * kCreatures];
  for (int i = 0; i < kCreatures; ++i) {
    before[i] = fw::DrawSerial(dlg.GetDlgItem(IDC_PANEL0 + i));
    before[kCreatures + i] = fw::DrawSerial(dlg.GetDlgItem(IDC_LAMP0 + i));
  }
  Tick();
  for (int i = 0; i < kCreatures; ++i) {
    EXPECT_EQ(fw::DrawSerial(dlg.GetDlgItem(IDC_PANEL0 + i)), before[i]) << "panel " << i;
    EXPECT_EQ(fw::DrawSerial(dlg.GetDlgItem(IDC_LAMP0 + i)), before[kCreatures + i]) << "lamp " << i;
  }
}

TEST_F(PanelCacheTest, AChangedGenomeRedrawsItsPanelAndLampOnly) {
  const std::uint64_t other = fw::DrawSerial(dlg.GetDlgItem(IDC_PANEL0 + 2));
  SetFitness(4, 8);  // another genome and another colour
  dlg.OnTimer(kTickTimer);
  EXPECT_EQ(fw::DrawSerial(dlg.GetDlgItem(IDC_PANEL0 + 2)), other);
  EXPECT_TRUE(ShowsSprite(Read(IDC_LAMP0 + 4), CGameDlg::SpriteSetBase(8) + kFacingUp, 0, 0));
  EXPECT_EQ(DifferencesFromDrawingAfresh(), 0);
}

TEST_F(PanelCacheTest, AfterAnythingDrawsOverThemTheNextTickShowsThemAsDrawnAfresh) {
  CDC* held = nullptr;
  struct Case {
    const char* label;
    std::function<void()> between;  // between two ticks
    std::function<void()> afterTick;  // right after the first tick, before the checked one
  } cases[] = {
      {"the dialog repainted", [&] { dlg.Invalidate(); fw::headless::Pump(); }, nullptr},
      {"every control repainted", [&] {
         for (int i = 0; i < kCreatures; ++i) {
           dlg.GetDlgItem(IDC_PANEL0 + i)->Invalidate();
           dlg.GetDlgItem(IDC_LAMP0 + i)->Invalidate();
         }
         fw::headless::Pump();
       }, nullptr},
      {"ClearDisplays", [&] { dlg.ClearDisplays(); }, nullptr},
      {"NewWorld, then the same world again", [&] {
         double genes[kCreatures][kGenes];
         std::memcpy(genes, dlg.m_genes, sizeof genes);
         sim::srand(4321);
         dlg.NewWorld();
         for (int i = 0; i < kCreatures; ++i) PlaceCreature(i, 20.0 * i, 250.0, 1, 0);
         std::memcpy(dlg.m_genes, genes, sizeof genes);
       }, nullptr},
      {"a panel painted over through its own context", [&] { FillThroughDc(dlg.GetDlgItem(IDC_PANEL0 + 3), RGB(255, 0, 0)); }, nullptr},
      {"a lamp painted over through its own context", [&] { FillThroughDc(dlg.GetDlgItem(IDC_LAMP0 + 6), RGB(0, 0, 255)); }, nullptr},
      {"the whole dialog painted over through its context", [&] { FillThroughDc(&dlg, RGB(0, 128, 0)); }, nullptr},
      {"a dialog context taken before a tick and drawn with after it",
       [&] { held = dlg.GetDC(); },
       [&] {
         held->FillSolidRect(0, 0, 2000, 2000, RGB(128, 0, 128));
         dlg.ReleaseDC(held);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.between();
    Tick();
    if (c.afterTick) {
      c.afterTick();
      Tick();
    }
    EXPECT_EQ(DifferencesFromDrawingAfresh(), 0);
    // Not merely consistent: the bars are there, as the genes give them.
    const Picture panel = Read(IDC_PANEL0 + 3);
    EXPECT_NE(panel.at(20, 31), kWhite);
    EXPECT_EQ(panel.at(22, 20), kWhite);
    EXPECT_TRUE(ShowsSprite(Read(IDC_LAMP0 + 6), CGameDlg::SpriteSetBase(dlg.Fitness(6)) + kFacingUp, 0, 0));
  }
}

}  // namespace
