// Where modal windows open: centred over their owner wherever it stands (a dialog that placed
// itself while it initialised stays there), as far inside the work area as they fit; a message
// box too. A window without an owner is centred on the work area.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Key;
using fw::headless::SetDriver;

class Centring : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(owner);
  }
  static CRect WindowRect(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }
  static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  void MoveOwner(int x, int y) { backend.moveWindow(owner.m_hWnd->backendId, x, y); }
  // Runs a modal window (run) and returns where it stood while it was up.
  CRect WhereItOpens(const std::function<void()>& run) {
    CRect seen;
    SetDriver([&](std::uint64_t) {
      seen = WindowRect(fw::headless::ActiveWindow());
      Key(VK_ESCAPE);
    });
    run();
    SetDriver(nullptr);
    return seen;
  }
  TestDialog owner;
};

TEST_F(Centring, AModalDialogOpensOverItsOwnerKeptInsideTheWorkArea) {
  // The owner's window is 384 x 296, the dialog's 184 x 90, the screen 1024 x 768.
  ASSERT_EQ(WindowRect(&owner).Width(), 384);
  ASSERT_EQ(WindowRect(&owner).Height(), 296);
  struct Row {
    CPoint ownerAt;
    CPoint expected;
    const char* label;
  };
  const Row rows[] = {
      {CPoint(40, 30), CPoint(140, 133), "centred: 100 and 103 pixels in"},
      {CPoint(500, 300), CPoint(600, 403), "it follows the owner"},
      {CPoint(984, 738), CPoint(840, 678), "owner mostly off the screen: the dialog stays inside"},
      {CPoint(-300, -200), CPoint(0, 0), "owner off the top-left"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    MoveOwner(r.ownerAt.x, r.ownerAt.y);
    TestDialog modal(IDD_TEST_SMALL, &owner);
    const CRect got = WhereItOpens([&] { modal.DoModal(); });
    EXPECT_EQ(CPoint(got.left, got.top), r.expected);
    EXPECT_EQ(got.Width(), 184);
    EXPECT_EQ(got.Height(), 90);
  }
}

TEST_F(Centring, ADialogThatPlacedItselfWhileItInitialisedStaysThere) {
  MoveOwner(300, 200);
  TestDialog modal(IDD_TEST_SMALL, &owner);
  modal.onInit = [&] { backend.moveWindow(modal.m_hWnd->backendId, 7, 9); };
  const CRect got = WhereItOpens([&] { modal.DoModal(); });
  EXPECT_EQ(CPoint(got.left, got.top), CPoint(7, 9));
}

TEST_F(Centring, AMessageBoxOpensOverTheWindowItBelongsTo) {
  MoveOwner(60, 50);
  const CRect got = WhereItOpens([] { AfxMessageBox("seiseki.sco が見つかりません。"); });
  const CPoint c = Centre(got);
  const CPoint oc = Centre(WindowRect(&owner));
  EXPECT_LE(std::abs(c.x - oc.x), 1);
  EXPECT_LE(std::abs(c.y - oc.y), 1);
}

TEST_F(Centring, AWindowWithoutOwnerIsCentredOnTheWorkArea) {
  const CRect area = backend.workArea();
  const CRect r = WindowRect(&owner);
  EXPECT_EQ(r.left, area.left + (area.Width() - r.Width()) / 2);
  EXPECT_EQ(r.top, area.top + (area.Height() - r.Height()) / 2);
}

}  // namespace
}  // namespace fwtest
