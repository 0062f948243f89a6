// Dialog data exchange: integers shown as decimal text and read back, strings both ways,
// and DDX_Control making a member the control's view.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Key;
using fw::headless::SetDriver;

class DataExchange : public FrameworkTest {};

TEST_F(DataExchange, IntegersGoOutAsDecimalTextAndComeBack) {
  TestDialog dlg;
  Open(dlg);
  struct Row {
    int value;
    const char* text;
  };
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
  // minus sign is applied after the literal.
  for (const Row& r : {Row{0, "0"}, Row{-1, "-1"}, Row{9998, "9998"}, Row{-2147483647 - 1, "-2147483648"}}) {
    SCOPED_TRACE(r.text);
    dlg.value = r.value;
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(Text(dlg, IDC_EDIT), r.text);
    // Overwritten so that the next check can pass only if the value really came back from the
    // edit.
    dlg.value = 12345;
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.value, r.value);
  }
  struct Parse {
    const char* text;
    int value;
  };
  for (const Parse& p : {Parse{" 17 ", 17}, Parse{"+5", 5}, Parse{"007", 7}}) {
    SCOPED_TRACE(p.text);
    dlg.GetDlgItem(IDC_EDIT)->SetWindowText(p.text);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.value, p.value);
  }
}

TEST_F(DataExchange, TextThatIsNoIntegerFailsWithAMessageAndKeepsTheValue) {
  TestDialog dlg;
  Open(dlg);
  int boxes = 0;
  // The message box is modal and opens inside UpdateData, so the driver has to answer it or the
  // call would not return.
  SetDriver([&](std::uint64_t) {
    if (fw::headless::IsMessageBox(fw::headless::ActiveWindow())) {
      ++boxes;
      Key(VK_RETURN);
    }
  });
  // A trailing letter, no text, a sign without digits, and a number too large for an int.
  for (const char* bad : {"12a", "", "-", "99999999999"}) {
    SCOPED_TRACE(bad);
    dlg.value = 3;
    dlg.GetDlgItem(IDC_EDIT)->SetWindowText(bad);
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.value, 3);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_EDIT));
  }
  // One box for each bad text, counted before OnOK meets the last of them again.
  EXPECT_EQ(boxes, 4);
  // OnOK does not end the dialog when the data cannot be read back.
  dlg.OnOK();
  EXPECT_TRUE(dlg.IsWindowVisible());
}

class ControlDialog : public CDialog {
 public:
  ControlDialog() : CDialog(IDD_TEST) {}
  CListBox m_list;
  CEdit m_edit;
  CString m_name;
  // Runs in both directions. The control members are attached on the first exchange after the
  // window is made; the name is copied out to the edit or back from it.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_EDIT, m_edit);
    DDX_Text(pDX, IDC_RIGHT_EDIT, m_name);
  }
};

TEST_F(DataExchange, ControlMembersBecomeTheViewsAndLetGoWithTheWindow) {
  ControlDialog dlg;
  // Set before Create, whose initial exchange puts it into the edit.
  dlg.m_name = "名前";
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  EXPECT_EQ(dlg.GetDlgItem(IDC_LIST), &dlg.m_list);
  EXPECT_EQ(dlg.GetDlgItem(IDC_EDIT), &dlg.m_edit);
  EXPECT_EQ(Text(dlg, IDC_RIGHT_EDIT), "名前");
  dlg.m_list.AddString("x");
  // GetDlgItem returns the member itself, so the string added through m_list is counted through
  // the dialog's pointer as well.
  EXPECT_EQ(static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST))->GetCount(), 1);
  dlg.GetDlgItem(IDC_RIGHT_EDIT)->SetWindowText("別");
  dlg.UpdateData(TRUE);
  EXPECT_EQ(dlg.m_name, "別");
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
  // Without a window the member stays usable as an object, but its calls answer with an error.
  EXPECT_EQ(dlg.m_list.GetCount(), LB_ERR);
  // A second window attaches the same members again, with fresh controls.
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  EXPECT_EQ(dlg.GetDlgItem(IDC_LIST), &dlg.m_list);
  // The "x" added earlier is gone: the strings belonged to the destroyed window, not to the
  // member.
  EXPECT_EQ(dlg.m_list.GetCount(), 0);
}

}  // namespace
}  // namespace fwtest
