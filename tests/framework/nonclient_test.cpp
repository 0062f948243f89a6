// The frame: the close box sends SC_CLOSE when released over itself, the caption drags the
// window and the client coordinates follow, the caption shows the active state and icons.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Pump;

// Two coordinate systems meet here: the mouse helpers take client coordinates, while WindowPixel
// counts from the window's outer corner, frame included. Window point (3, 22) is client (0, 0), so
// a point on the caption has a negative client y.
class Frame : public FrameworkTest {
 protected:
  // A point of the window (frame included) in the dialog's client coordinates.
  static CPoint FromWindow(int x, int y) { return CPoint(x - 3, y - 22); }
  // Takes a new snapshot on each call, so the colour is that of the moment. Pixels are stored as
  // 0x00RRGGBB and COLORREF keeps red in the low byte, hence the unpacking. Nothing checks the
  // range: x and y must lie inside the image.
  COLORREF WindowPixel(CWnd& wnd, int x, int y) {
    const fw::PixelImage image = fw::headless::Snapshot(&wnd);
    const std::uint32_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Measured from the right edge, so it holds for a dialog of any width: a window 200 wide gives
  // window point (187, 12), which is client (184, -10).
  CPoint CloseBoxCentre(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return FromWindow(r.Width() - 13, 12);
  }
};

TEST_F(Frame, CloseBoxClosesWhenReleasedOverIt) {
  TestDialog dlg;
  Open(dlg);
  const CPoint box = CloseBoxCentre(dlg);
  fw::headless::Press(&dlg, box.x, box.y);
  // Let go 40 pixels to the left, off the box: the press alone must not send a command.
  fw::headless::Release(&dlg, box.x - 40, box.y);
  EXPECT_TRUE(dlg.sysCommands.empty());
  fw::headless::Click(&dlg, box.x, box.y);
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{SC_CLOSE}));
  EXPECT_EQ(dlg.cancelCalls, 1);
}

TEST_F(Frame, WindowSystemCloseRequestAlsoGoesThroughSysCommand) {
  TestDialog dlg;
  Open(dlg);
  fw::headless::CloseRequest(&dlg);
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{SC_CLOSE}));
  EXPECT_EQ(dlg.cancelCalls, 1);
}

TEST_F(Frame, CaptionDragMovesTheWindowAndClientCoordinatesFollow) {
  TestDialog dlg;
  Open(dlg);
  CRect before;
  dlg.GetWindowRect(&before);
  fw::headless::DragCaption(&dlg, CPoint(100, 10), CPoint(130, 60));
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 50);
  // The drag never reached the dialog as clicks.
  EXPECT_TRUE(dlg.leftClicks.empty());
  // The same client point must still arrive as (7, 9), though the window now stands elsewhere on
  // the screen.
  fw::headless::Click(&dlg, 7, 9);
  ASSERT_EQ(dlg.leftClicks.size(), 1u);
  EXPECT_EQ(dlg.leftClicks[0], CPoint(7, 9));
}

TEST_F(Frame, CaptionShowsWhetherTheWindowIsActive) {
  TestDialog dlg;
  Open(dlg);
  EXPECT_EQ(WindowPixel(dlg, 3, 10), RGB(0, 0, 128));
  TestDialog modal(IDD_TEST_SMALL);
  COLORREF ownerWhileModal = 0;
  COLORREF modalCaption = 0;
  // DoModal blocks, so both captions are sampled from the driver while the modal dialog is up.
  // Escape comes last because it ends the dialog, and with it the state being sampled.
  fw::headless::SetDriver([&](std::uint64_t) {
    ownerWhileModal = WindowPixel(dlg, 3, 10);
    modalCaption = WindowPixel(modal, 3, 10);
    fw::headless::Key(VK_ESCAPE);
  });
  modal.DoModal();
  EXPECT_EQ(ownerWhileModal, RGB(128, 128, 128));
  EXPECT_EQ(modalCaption, RGB(0, 0, 128));
  Pump();
  EXPECT_EQ(WindowPixel(dlg, 3, 10), RGB(0, 0, 128));
}

TEST_F(Frame, IconsGoToTheCaptionAndTheWindowSystem) {
  TestDialog dlg;
  Open(dlg);
  const COLORREF captionBefore = WindowPixel(dlg, 13, 12);
  HICON icon = AfxGetApp()->LoadIcon(128);
  ASSERT_NE(icon, nullptr);
  // SetIcon returns the icon it replaces, and the big and small ones are kept apart: the first
  // call for each size gives null, the third gives back the icon set by the second.
  EXPECT_EQ(dlg.SetIcon(icon, TRUE), nullptr);
  EXPECT_EQ(dlg.SetIcon(icon, FALSE), nullptr);
  EXPECT_EQ(dlg.SetIcon(icon, FALSE), icon);
  Pump();
  const auto* state = backend.window(dlg.m_hWnd->backendId);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->icon.width, 32);
  // The small icon's yellow disc in the caption, where the caption colour was.
  EXPECT_NE(WindowPixel(dlg, 13, 12), captionBefore);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 16);
  EXPECT_FALSE(dlg.IsIconic());
  EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON)), icon);
}

TEST_F(Frame, ModalFrameEdges) {
  TestDialog dlg;
  Open(dlg);
  CRect r;
  dlg.GetWindowRect(&r);
  const int w = r.Width();
  const int h = r.Height();
  struct Row {
    int x, y;
    COLORREF color;
    const char* label;
  };
  // The bottom and right edges are given from w and h, so the rows do not depend on the dialog's
  // size.
  const Row rows[] = {
      {0, 0, RGB(192, 192, 192), "outer top-left: light"},
      {1, 1, RGB(255, 255, 255), "inner top-left: highlight"},
      {w - 1, h - 1, RGB(0, 0, 0), "outer bottom-right: dark shadow"},
      {w - 2, h - 2, RGB(128, 128, 128), "inner bottom-right: shadow"},
      {2, 30, RGB(192, 192, 192), "face ring"},
      {w - 1, 0, RGB(0, 0, 0), "the far corner belongs to the dark side"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(WindowPixel(dlg, row.x, row.y), row.color);
  }
}

}  // namespace
}  // namespace fwtest
