// The list box: sorted insertion, deletion and its answers, selection by program, mouse and
// keys with their notifications, and the scroll bar that appears when items do not fit.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Click;
using fw::headless::Key;

class ListBox : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Open(dlg);
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    CListBox* list = List(dlg);
    for (int i = 0; i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      items.push_back(s.str());
    }
    return items;
  }
  int RowHeight() { return fw::Font::Get("ＭＳ Ｐゴシック", 10)->height(); }
  TestDialog dlg;
};

TEST_F(ListBox, AddsInSortedPlaceAndReturnsTheIndex) {
  CListBox* list = List(dlg);
  struct Row {
    const char* text;
    int index;
  };
  const Row rows[] = {{"0123....bob", 0}, {"0007....amy", 0}, {"9998....zed", 2},
                      {"0123....al", 1},  {"0123....bob", 3}, {"ｶﾅ", 5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(list->AddString(r.text), r.index);
  }
  EXPECT_EQ(Items(), (std::vector<std::string>{"0007....amy", "0123....al", "0123....bob", "0123....bob",
                                               "9998....zed", "ｶﾅ"}));
}

TEST_F(ListBox, DeleteStringAnswersWhatIsLeftOrAnError) {
  CListBox* list = List(dlg);
  for (const char* s : {"c", "a", "b"}) list->AddString(s);
  EXPECT_EQ(list->DeleteString(19), LB_ERR);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->DeleteString(0), 2);
  EXPECT_EQ(Items(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list->DeleteString(1), 1);
  EXPECT_EQ(list->DeleteString(0), 0);
  EXPECT_EQ(list->DeleteString(0), LB_ERR);
  CString text = "stale";
  EXPECT_EQ(list->GetText(0, text), LB_ERR);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ListBox, SelectionFollowsInsertionsAndDeletions) {
  CListBox* list = List(dlg);
  for (const char* s : {"b", "d", "f"}) list->AddString(s);
  EXPECT_EQ(list->GetCurSel(), LB_ERR);
  EXPECT_EQ(list->SetCurSel(1), 1);  // "d"
  list->AddString("a");
  EXPECT_EQ(list->GetCurSel(), 2);
  list->DeleteString(0);
  EXPECT_EQ(list->GetCurSel(), 1);
  list->DeleteString(1);
  EXPECT_EQ(list->GetCurSel(), LB_ERR);
  EXPECT_EQ(list->SetCurSel(7), LB_ERR);
  EXPECT_EQ(list->SetCurSel(-1), LB_ERR);
}

TEST_F(ListBox, MouseAndKeysSelectAndNotifyTheDialog) {
  CListBox* list = List(dlg);
  for (const char* s : {"a", "b", "c", "d"}) list->AddString(s);
  dlg.log.clear();
  Click(list, 5, RowHeight() * 2 + 1);
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"selchange"}));
  Click(list, 5, RowHeight() * 2 + 2);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"selchange", "dblclk"}));
  Key(VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 3);
  Key(VK_DOWN);  // already the last: no change, no notification
  Key(VK_HOME);
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"selchange", "dblclk", "selchange", "selchange"}));
  // A click below the last item selects nothing.
  list->ResetContent();
  list->AddString("x");
  Click(list, 5, RowHeight() * 3);
  EXPECT_EQ(list->GetCurSel(), LB_ERR);
}

TEST_F(ListBox, ScrollBarAppearsOnlyWhenItemsDoNotFitAndScrolls) {
  CListBox* list = List(dlg);
  CRect client;
  list->GetClientRect(&client);
  const int rows = client.Height() / RowHeight();
  for (int i = 0; i < rows; ++i) list->AddString(std::to_string(10 + i).c_str());
  fw::headless::Pump();
  const int x = client.Width() - 8;
  EXPECT_EQ(fw::headless::PixelAt(list, x, client.Height() / 2), RGB(255, 255, 255));
  list->AddString("99");
  fw::headless::Pump();
  // The up arrow's raised face where the white item area was.
  EXPECT_EQ(fw::headless::PixelAt(list, client.Width() - 3, 3), RGB(192, 192, 192));
  EXPECT_EQ(fw::headless::PixelAt(list, client.Width() - 16, 0), RGB(255, 255, 255));
  // One click on the down arrow scrolls by one item: the first row is now item 1.
  Click(list, x, client.Height() - 4);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), 1);
  // The wheel moves three items at a time and stops at the last page.
  for (int i = 0; i < 4; ++i) list->AddString(("99" + std::to_string(i)).c_str());
  fw::headless::Wheel(list, 5, 5, -1);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), 4);
  fw::headless::Wheel(list, 5, 5, -1);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), list->GetCount() - rows);
  fw::headless::Wheel(list, 5, 5, 5);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(ListBox, DraggingTheThumbScrollsInProportion) {
  CListBox* list = List(dlg);
  for (int i = 0; i < 40; ++i) list->AddString(std::to_string(100 + i).c_str());
  CRect client;
  list->GetClientRect(&client);
  const int rows = client.Height() / RowHeight();
  const int x = client.Width() - 8;
  // The thumb starts just below the up arrow; dragged past the bottom it shows the last page.
  fw::headless::Press(list, x, 16 + 2);
  fw::headless::MoveCursor(list, x, client.Height() + 40);
  fw::headless::Release(list, x, client.Height() + 40);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), 40 - rows);
  fw::headless::Press(list, x, client.Height() - 16 - 2);
  fw::headless::Release(list, x, -100);
  Click(list, 5, 1);
  EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(ListBox, SelectedItemIsHighlighted) {
  CListBox* list = List(dlg);
  list->AddString("0001....abc");
  list->AddString("0002....def");
  list->SetCurSel(1);
  fw::headless::Pump();
  EXPECT_EQ(fw::headless::PixelAt(list, 1, RowHeight() + RowHeight() / 2), RGB(0, 0, 128));
  EXPECT_EQ(fw::headless::PixelAt(list, 1, RowHeight() / 2), RGB(255, 255, 255));
}

}  // namespace
}  // namespace fwtest
