// The dialog manager's keys: Enter presses the focused push button, else the default push
// button, else sends IDOK; Esc sends IDCANCEL; Space presses a focused button; Tab walks the
// tab stops in template order; Alt+F4 closes.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::Key;

class DialogKeys : public FrameworkTest {};

TEST_F(DialogKeys, EnterEscSpaceAndAltF4GoWhereTheRulesSay) {
  struct Row {
    int templateId;
    int focus;
    UINT key;
    bool alt;
    std::vector<std::string> expected;
    const char* label;
    // Separates a disabled default button from a missing one: with the first, Enter logs nothing;
    // with the second it logs "ok". It stands last with a default value so that most rows can
    // leave it out.
    bool disableDefault = false;
  };
  const Row rows[] = {
      {IDD_TEST, IDC_EDIT, VK_RETURN, false, {"press"}, "Enter in an edit: the default push button"},
      {IDD_TEST, IDC_LIST, VK_RETURN, false, {"press"}, "Enter in a list: the default push button"},
      {IDD_TEST, IDCANCEL, VK_RETURN, false, {"cancel"}, "Enter on a push button presses that one"},
      {IDD_TEST, IDOK, VK_RETURN, false, {"ok"}, "Enter on OK, which is not the default"},
      {IDD_TEST, IDC_EDIT, VK_RETURN, false, {}, "a disabled default button takes no Enter", true},
      {IDD_TEST_NO_DEFAULT, IDC_EDIT, VK_RETURN, false, {"ok"}, "no default button: IDOK"},
      {IDD_TEST_NO_DEFAULT, IDC_LIST, VK_RETURN, false, {"ok"}, "no default button, list: IDOK"},
      {IDD_TEST_NO_DEFAULT, IDC_PRESS, VK_RETURN, false, {"press"}, "no default button, on a button"},
      {IDD_TEST, IDC_EDIT, VK_ESCAPE, false, {"cancel"}, "Esc anywhere"},
      {IDD_TEST, IDC_PRESS, VK_ESCAPE, false, {"cancel"}, "Esc on a button"},
      {IDD_TEST, IDC_PRESS, VK_SPACE, false, {"press"}, "Space on a button presses it"},
      {IDD_TEST, IDC_EDIT, VK_SPACE, false, {}, "Space key in an edit presses nothing"},
      {IDD_TEST, IDC_EDIT, VK_F4, true, {"cancel"}, "Alt+F4 closes through cancel"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // A new dialog for each row, since the key of the row before may have closed its own.
    TestDialog dlg(static_cast<UINT>(r.templateId));
    Open(dlg);
    if (r.disableDefault) dlg.GetDlgItem(IDC_PRESS)->EnableWindow(FALSE);
    dlg.GetDlgItem(r.focus)->SetFocus();
    // Cleared after the setup, so that the log holds what the key alone caused.
    dlg.log.clear();
    Key(r.key, false, false, r.alt);
    EXPECT_EQ(dlg.log, r.expected);
  }
}

TEST_F(DialogKeys, TabWalksEnabledVisibleTabStopsInTemplateOrderBothWays) {
  TestDialog dlg;
  Open(dlg);
  // The seven tab stops as the template lists them; a stop added to or moved in the template has
  // to be changed here too.
  const std::vector<int> order = {IDOK, IDCANCEL, IDC_PRESS, IDC_EDIT, IDC_LIST, IDC_RIGHT_EDIT, IDC_THROW};
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(order[0]));
  // Runs one step past the last index: after the seventh Tab, 7 % 7 is 0 and the focus is back on
  // OK.
  for (size_t i = 1; i <= order.size(); ++i) {
    Key(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(order[i % order.size()])) << "after " << i << " tabs";
  }
  // Shift+Tab from the first stop wraps backwards to the last.
  Key(VK_TAB, true);
  EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_THROW));
}

TEST_F(DialogKeys, TabbingIntoAnEditSelectsItsText) {
  TestDialog dlg;
  Open(dlg);
  dlg.GetDlgItem(IDC_EDIT)->SetWindowText("abc");
  // This button is the stop just before the edit, so a single Tab enters it. SetFocus on the edit
  // itself would not test the tabbing.
  dlg.GetDlgItem(IDC_PRESS)->SetFocus();
  Key(VK_TAB);
  fw::headless::Type("x");
  // The typed letter replaces the selection; had Tab merely placed the caret, "abc" would still be
  // there.
  EXPECT_EQ(Text(dlg, IDC_EDIT), "x");
}

TEST_F(DialogKeys, FocusGoesToTheFirstTabStopUnlessInitPlacedItAndReturnedFalse) {
  TestDialog first;
  Open(first);
  EXPECT_EQ(CWnd::GetFocus(), first.GetDlgItem(IDOK));
  // Closed before the second dialog opens, so the focus read later cannot come from this one.
  first.DestroyWindow();

  TestDialog placed;
  // Both members are set before Open, because initialisation runs inside it. Returning FALSE is
  // what tells the dialog manager to leave the focus on the list.
  placed.initResult = FALSE;
  placed.onInit = [&] { placed.GetDlgItem(IDC_LIST)->SetFocus(); };
  Open(placed);
  EXPECT_EQ(CWnd::GetFocus(), placed.GetDlgItem(IDC_LIST));
}

TEST_F(DialogKeys, DisablingTheFocusedButtonLeavesEnterToTheDefault) {
  // As Start does in the game: the clicked button disables itself.
  TestDialog dlg;
  Open(dlg);
  CWnd* ok = dlg.GetDlgItem(IDOK);
  ok->SetFocus();
  ok->EnableWindow(FALSE);
  // The focus must leave a disabled button, or Enter would go to a control that cannot be pressed.
  EXPECT_NE(CWnd::GetFocus(), ok);
  dlg.log.clear();
  Key(VK_RETURN);
  // Had the focus moved on to Cancel, the next tab stop, Enter would have pressed that and logged
  // "cancel".
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"press"}));
}

}  // namespace
}  // namespace fwtest
