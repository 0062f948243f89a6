// Dialog templates become windows: dialog units to pixels, position and size apart, the frame around the
// client area, sunken edges around the client of a control, the dialog centred on the screen.
#include <map>
#include <utility>

#include "app/game_dlg.h"
#include "res/resource_ids.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

TEST(DialogUnits, ConvertWithFixedBaseUnitsOfTheFontSize) {
  struct Row {
    bool horizontal;
    int units, pointSize, pixels;
    const char* label;
  };
  const Row rows[] = {
      {true, 10, 10, 18, "10 units across at 10 pt: 1210/64 truncated"},
      {true, 183, 10, 345, "right edge of the field"},
      {true, 329, 10, 622, "main dialog width"},
      {true, 35, 10, 66, "the genome heading's width holds its 65-pixel text"},
      {false, 10, 10, 18, "10 units down at 10 pt: 290/16 truncated"},
      {false, 285, 10, 516, "main dialog height"},
      {false, 16, 10, 29, "exactly 29 pixels per 16 units down"},
      {true, 0, 10, 0, "zero"},
      {true, 217, 9, 386, "About box width at 9 pt"},
      {true, 25, 9, 44, "the score dialog's COUNT label holds its 44-pixel text"},
      {false, 1, 9, 1, "one unit down at 9 pt"},
      {true, -5, 10, -9, "negative units truncate toward zero"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.horizontal ? fw::DialogUnitsToPixelsX(r.units, r.pointSize)
                           : fw::DialogUnitsToPixelsY(r.units, r.pointSize),
              r.pixels);
  }
}

TEST(DialogUnits, PositionAndSizeAreConvertedApart) {
  struct Row {
    fw::DialogItemTemplate item;
    int pointSize;
    CRect pixels;
    const char* label;
  };
  const Row rows[] = {
      {{"STATIC", "", 1000, 10, 10, 173, 202, 0, 0}, 10, CRect(18, 18, 345, 384), "the field"},
      // Edge by edge the first would be 17 high (from 59 to 76) and the second 16.
      {{"STATIC", "", 1048, 206, 33, 8, 9, 0, 0}, 10, CRect(389, 59, 404, 75), "lamp 0"},
      {{"STATIC", "", 1049, 206, 58, 8, 9, 0, 0}, 10, CRect(389, 105, 404, 121), "lamp 1"},
      {{"BUTTON", "", 1, 50, 225, 36, 25, 0, 0}, 10, CRect(94, 407, 162, 452), "終了"},
      {{"BUTTON", "", 2, 115, 70, 25, 20, 0, 0}, 9, CRect(204, 114, 248, 146), "閉じる at 9 pt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(fw::DialogItemRect(r.item, r.pointSize), r.pixels);
  }
}

// Every control of the game's three dialogs: controls of one size in dialog units are of one
// size in pixels, wherever they stand.
TEST(DialogUnits, EqualSizesInUnitsAreEqualInPixelsInEveryTemplate) {
  InstallTestResources();
  for (int id : {IDD_GAME_DIALOG, IDD_ABOUTBOX, IDD_SCORE_DIALOG}) {
    const fw::DialogTemplate* t = fw::Resources().findDialog(id);
    ASSERT_NE(t, nullptr);
    std::map<std::pair<int, int>, CSize> sizes;
    for (const fw::DialogItemTemplate& item : t->items) {
      SCOPED_TRACE("template " + std::to_string(id) + ", control " + std::to_string(item.id) + " at " +
                   std::to_string(item.x) + "," + std::to_string(item.y));
      const CRect r = fw::DialogItemRect(item, t->pointSize);
      EXPECT_EQ(r.left, fw::DialogUnitsToPixelsX(item.x, t->pointSize));
      EXPECT_EQ(r.top, fw::DialogUnitsToPixelsY(item.y, t->pointSize));
      const CSize size(r.Width(), r.Height());
      auto [it, fresh] = sizes.emplace(std::make_pair(item.cx, item.cy), size);
      if (!fresh) {
        EXPECT_EQ(size, it->second);
      }
    }
  }
}

class MainDialogLayout : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ASSERT_TRUE(dlg.Create(IDD_GAME_DIALOG));
  }
  CGameDlg dlg;
};

TEST_F(MainDialogLayout, FieldClientAreaStartsAtTwentyTwentyAndIs323By362) {
  CWnd* field = dlg.GetDlgItem(IDC_FIELD);
  ASSERT_NE(field, nullptr);
  CPoint corner(0, 0);
  field->ClientToScreen(&corner);
  dlg.ScreenToClient(&corner);
  EXPECT_EQ(corner, CPoint(20, 20));
  CRect client;
  field->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 323);
  EXPECT_EQ(client.Height(), 362);
  // The window of the field, sunken edge included, starts two pixels earlier.
  CRect window;
  field->GetWindowRect(&window);
  CPoint windowCorner(window.left, window.top);
  dlg.ScreenToClient(&windowCorner);
  EXPECT_EQ(windowCorner, CPoint(18, 18));
  EXPECT_EQ(window.Width(), 327);
}

TEST_F(MainDialogLayout, ClientAreaIsTheTemplateSizeInsideTheFrameAndTheWindowIsCentred) {
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 622, 516));
  CRect window;
  dlg.GetWindowRect(&window);
  // A 3-pixel modal frame on every side and a 19-pixel caption on top.
  EXPECT_EQ(window.Width(), 622 + 6);
  EXPECT_EQ(window.Height(), 516 + 6 + 19);
  int sw = 0, sh = 0;
  backend.screenSize(&sw, &sh);
  EXPECT_EQ(window.left, (sw - window.Width()) / 2);
  EXPECT_EQ(window.top, (sh - window.Height()) / 2);
  CPoint origin(0, 0);
  dlg.ClientToScreen(&origin);
  EXPECT_EQ(origin, CPoint(window.left + 3, window.top + 22));
}

TEST_F(MainDialogLayout, ControlsKeepTheirTemplateStateAndTabOrder) {
  struct Row {
    int id;
    bool visible, enabled;
    const char* text;
  };
  const Row rows[] = {
      {IDOK, true, true, "終了"},       {IDC_START, true, true, "スタート"},
      {IDC_PAUSE, false, true, "一時停止"}, {IDC_CLICK_X, false, true, "0"},
      {IDC_CLICK_Y, false, true, "0"},  {IDC_COUNT, true, true, "0"},
      {IDC_SCORE, true, false, "スコア"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CWnd* c = dlg.GetDlgItem(r.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->IsWindowVisible() != FALSE, r.visible);
    EXPECT_EQ(c->IsWindowEnabled() != FALSE, r.enabled);
    CString text;
    c->GetWindowText(text);
    EXPECT_EQ(text, r.text);
  }
  // The first tab stop, the exit button, has the focus after OnInitDialog returned TRUE.
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDOK));
}

TEST_F(MainDialogLayout, SunkenStaticsWearATwoPixelEdgeAndFramesNone) {
  struct Row {
    int id;
    int edge;
  };
  for (const Row& r : {Row{IDC_FIELD, 2}, Row{IDC_PANEL0, 2}, Row{IDC_LAMP0, 0}, Row{IDC_COUNT, 2}}) {
    SCOPED_TRACE(r.id);
    CWnd* c = dlg.GetDlgItem(r.id);
    CRect window, client;
    c->GetWindowRect(&window);
    c->GetClientRect(&client);
    EXPECT_EQ(window.Width() - client.Width(), 2 * r.edge);
    EXPECT_EQ(window.Height() - client.Height(), 2 * r.edge);
  }
}

TEST_F(MainDialogLayout, TheTenLampsAreAlikeAndSoAreTheTenPanels) {
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE("creature " + std::to_string(k));
    CRect lamp, panel;
    dlg.GetDlgItem(IDC_LAMP0 + k)->GetClientRect(&lamp);
    dlg.GetDlgItem(IDC_PANEL0 + k)->GetClientRect(&panel);
    // A 16 x 16 sprite fills a lamp's height exactly: no row of the black frame shows below it.
    EXPECT_EQ(lamp, CRect(0, 0, 15, 16));
    EXPECT_EQ(panel, CRect(0, 0, 166, 35));
  }
}

TEST_F(MainDialogLayout, IconStaticTakesTheIconSize) {
  CDialog about(IDD_ABOUTBOX);
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
  // The icon static has no id; it is the first control of the template.
  fw::Window* icon = about.m_hWnd->children.front();
  EXPECT_EQ(icon->rect.Width(), 32);
  EXPECT_EQ(icon->rect.Height(), 32);
  fw::headless::Pump();
  // Its centre is the yellow of the icon's disc.
  EXPECT_NE(fw::GetPixel(fw::ClientSurface(icon), 16, 16), RGB(192, 192, 192));
}

}  // namespace
}  // namespace fwtest
