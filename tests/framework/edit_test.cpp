// Edits: typed and committed text, IME preedit shown but not part of the text until
// committed, keyboard editing, read-only edits that take nothing, right-aligned text.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Compose;
using fw::headless::Key;
using fw::headless::Type;

class Edit : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
    edit = static_cast<CEdit*>(dlg.GetDlgItem(IDC_EDIT));
    edit->SetWindowText("");  // the dialog's data exchange put its value there
    edit->SetFocus();
  }
  // The x of the leftmost and rightmost text-coloured pixel of a client row range.
  std::pair<int, int> InkSpan(CWnd* wnd, COLORREF ink) {
    CRect r;
    wnd->GetClientRect(&r);
    int left = -1, right = -1;
    for (int x = 0; x < r.Width(); ++x) {
      for (int y = 0; y < r.Height(); ++y) {
        if (fw::headless::PixelAt(wnd, x, y) != ink) continue;
        if (left < 0) left = x;
        right = x;
      }
    }
    return {left, right};
  }
  TestDialog dlg;
  CEdit* edit = nullptr;
};

TEST_F(Edit, KeyboardEditingTable) {
  struct Step {
    UINT key;
    bool shift, ctrl;
    const char* type;  // typed after the key, if any
    const char* expected;
  };
  const Step steps[] = {
      {0, false, false, "abcあいう", "abcあいう"},
      {VK_BACK, false, false, nullptr, "abcあい"},
      {VK_LEFT, false, false, nullptr, "abcあい"},
      {VK_LEFT, false, false, "x", "abcxあい"},
      {VK_HOME, false, false, nullptr, "abcxあい"},
      {VK_DELETE, false, false, nullptr, "bcxあい"},
      {VK_END, true, false, "Z", "Z"},                   // Home to End selected, then replaced
      {VK_A, false, true, "全部", "全部"},               // Ctrl+A selects all
      {VK_HOME, false, false, nullptr, "全部"},
      {VK_RIGHT, true, false, nullptr, "全部"},          // select "全"
      {VK_C, false, true, nullptr, "全部"},
      {VK_END, false, false, nullptr, "全部"},
      {VK_V, false, true, nullptr, "全部全"},
      {VK_LEFT, true, false, nullptr, "全部全"},
      {VK_X, false, true, nullptr, "全部"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.expected);
    if (s.key) Key(s.key, s.shift, s.ctrl);
    if (s.type) Type(s.type);
    EXPECT_EQ(Text(dlg, IDC_EDIT), s.expected);
  }
}

TEST_F(Edit, CompositionShowsUnderlinedAtTheCaretAndOnlyCommittedTextCounts) {
  Type("ab");
  Key(VK_LEFT);
  const fw::PixelImage before = fw::headless::ClientSnapshot(edit);
  Compose("にほ");
  EXPECT_EQ(Text(dlg, IDC_EDIT), "ab");
  const fw::PixelImage composing = fw::headless::ClientSnapshot(edit);
  EXPECT_GT(fw::headless::CountDifferences(before, composing), 0);
  // The underline: a run of text-coloured pixels one below the baseline, right of "a".
  const fw::Font* font = fw::Font::Get("ＭＳ Ｐゴシック", 10);
  CRect r;
  edit->GetClientRect(&r);
  const int y = (r.Height() - font->height()) / 2 + font->ascent() + 1;
  const int x0 = 1 + font->measure("a");
  const int width = font->measure("にほ");
  for (int x = x0; x < x0 + width; ++x) EXPECT_EQ(fw::headless::PixelAt(edit, x, y), RGB(0, 0, 0)) << x;
  Compose("日本");
  Type("日本");
  EXPECT_EQ(Text(dlg, IDC_EDIT), "a日本b");
  Compose("");
  EXPECT_EQ(Text(dlg, IDC_EDIT), "a日本b");
}

TEST_F(Edit, ProgramTextAndSelectionCalls) {
  edit->SetWindowText("hello");
  EXPECT_EQ(edit->GetWindowTextLength(), 5);
  edit->SetSel(1, 3);
  edit->ReplaceSel("EY");
  EXPECT_EQ(Text(dlg, IDC_EDIT), "hEYlo");
  edit->SetSel(0, -1);
  edit->ReplaceSel("");
  EXPECT_EQ(Text(dlg, IDC_EDIT), "");
  // Text set by the program leaves the caret at the start.
  edit->SetWindowText("tail");
  Type(">");
  EXPECT_EQ(Text(dlg, IDC_EDIT), ">tail");
}

TEST_F(Edit, ReadOnlyTakesNeitherTypingNorCompositionButShowsText) {
  CEdit* ro = static_cast<CEdit*>(dlg.GetDlgItem(IDC_RIGHT_EDIT));
  ro->SetWindowText("12");
  ro->SetFocus();
  Type("9");
  Compose("く");
  Key(VK_BACK);
  EXPECT_EQ(Text(dlg, IDC_RIGHT_EDIT), "12");
  EXPECT_FALSE(fw::headless::TextInputOn(&dlg));
  ro->SetReadOnly(FALSE);
  EXPECT_TRUE(fw::headless::TextInputOn(&dlg));
  Key(VK_END);
  Type("3");
  EXPECT_EQ(Text(dlg, IDC_RIGHT_EDIT), "123");
}

// Reached by Tab, an edit shows its whole text selected, read-only or not: the text is drawn
// on the selection's blue, and nothing of it is left in black; only the caret, just after it.
TEST_F(Edit, TabSelectsTheWholeTextOfANormalAndOfAReadOnlyEdit) {
  for (int id : {IDC_EDIT, IDC_RIGHT_EDIT}) {
    SCOPED_TRACE(id == IDC_EDIT ? "normal edit" : "read-only edit");
    CWnd* e = dlg.GetDlgItem(id);
    e->SetWindowText("1234");
    // The tab stop before it, then Tab.
    dlg.GetDlgItem(id == IDC_EDIT ? IDC_PRESS : IDC_LIST)->SetFocus();
    Key(VK_TAB);
    ASSERT_TRUE(fw::headless::HasFocus(e));
    fw::headless::Pump();
    const auto [blueLeft, blueRight] = InkSpan(e, RGB(0, 0, 128));
    EXPECT_GT(blueRight - blueLeft, 20);  // four digits
    const auto [blackLeft, blackRight] = InkSpan(e, RGB(0, 0, 0));
    EXPECT_EQ(blackLeft, blueRight + 1);
    EXPECT_EQ(blackRight, blueRight + 1);
  }
}

TEST_F(Edit, RightAlignedTextEndsAtTheRightMarginLeftAlignedStartsAtTheLeft) {
  CWnd* right = dlg.GetDlgItem(IDC_RIGHT_EDIT);
  right->SetWindowText("42");
  edit->SetWindowText("42");
  dlg.GetDlgItem(IDOK)->SetFocus();  // no caret in either
  fw::headless::Pump();
  CRect r;
  right->GetClientRect(&r);
  const auto [rl, rr] = InkSpan(right, RGB(0, 0, 0));
  EXPECT_GE(rr, r.Width() - 4);
  EXPECT_GT(rl, r.Width() / 2);
  const auto [ll, lr] = InkSpan(edit, RGB(0, 0, 0));
  EXPECT_LE(ll, 3);
  (void)lr;
  // Read-only edits are face-coloured, others white.
  EXPECT_EQ(fw::headless::PixelAt(right, 0, 0), RGB(192, 192, 192));
  EXPECT_EQ(fw::headless::PixelAt(edit, 0, 0), RGB(255, 255, 255));
}

TEST_F(Edit, LongTextScrollsToKeepTheCaretInView) {
  const std::string longText(60, 'm');
  Type(longText);
  EXPECT_EQ(Text(dlg, IDC_EDIT), longText.c_str());
  // The caret is a one-pixel black line near the right end of the client area.
  CRect r;
  edit->GetClientRect(&r);
  const auto [left, right] = InkSpan(edit, RGB(0, 0, 0));
  EXPECT_GE(right, r.Width() - 3);
  EXPECT_LE(right, r.Width() - 1);
  Key(VK_HOME);
  const auto [homeLeft, homeRight] = InkSpan(edit, RGB(0, 0, 0));
  EXPECT_LE(homeLeft, 2);
  (void)left;
  (void)homeRight;
}

TEST_F(Edit, TheSameTextSetAgainRepaintsOnlyWhatWouldLookDifferent) {
  edit->SetWindowText("123");
  fw::headless::Pump();
  const fw::PixelImage shown = fw::headless::Snapshot(&dlg);
  const std::uint64_t painted = fw::DrawSerial(edit);
  edit->SetWindowText("123");
  fw::headless::Pump();
  EXPECT_EQ(fw::DrawSerial(edit), painted) << "repainted with nothing to change";
  struct Case {
    const char* label;
    std::function<void()> change;
  } cases[] = {
      {"the caret moved", [&] { Key(VK_END); }},
      {"drawn over through the dialog's context", [&] {
         CDC* dc = dlg.GetDC();
         dc->FillSolidRect(0, 0, 400, 300, RGB(255, 0, 0));
         dlg.ReleaseDC(dc);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change();
    fw::headless::Pump();
    edit->SetWindowText("123");
    fw::headless::Pump();
    const fw::PixelImage now = fw::headless::Snapshot(&dlg);
    const CPoint o = fw::headless::ClientOrigin(edit);
    CRect r;
    edit->GetClientRect(&r);
    for (int y = 0; y < r.Height(); ++y) {
      for (int x = 0; x < r.Width(); ++x) {
        const size_t at = static_cast<size_t>((o.y + y) * now.width + o.x + x);
        ASSERT_EQ(now.pixels[at], shown.pixels[at]) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace fwtest
