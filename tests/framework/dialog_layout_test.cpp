// Dialog templates become windows: dialog units to pixels edge by edge, the frame around the
// client area, sunken edges around the client of a control, the dialog centred on the screen.
#include "app/game_dlg.h"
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

TEST(DialogUnits, EachEdgeIsConvertedOnItsOwn) {
  // 173 units wide at x 10: a width converted alone would be 327, the edges give 345 - 18.
  const fw::DialogItemTemplate item{"STATIC", "", 1000, 10, 10, 173, 202, 0, 0};
  EXPECT_EQ(fw::DialogItemRect(item, 10), CRect(18, 18, 345, 384));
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
