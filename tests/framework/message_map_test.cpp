// Message maps: the most derived entry wins, bases are searched after, WM_COMMAND matches on
// id and notification, and what no entry takes reaches default processing.
#include "test_dialogs.h"

namespace fwtest {
namespace {

class MessageMaps : public FrameworkTest {};

class BaseDialog : public CDialog {
 public:
  BaseDialog() : CDialog(IDD_TEST) {}
  std::vector<std::string> log;
  void OnPress() { log.push_back("base press"); }
  // ON_WM_TIMER names no handler; it binds to the member called OnTimer, so this name must stay.
  void OnTimer(UINT id) { log.push_back("base timer " + std::to_string(id)); }
  DECLARE_MESSAGE_MAP()
};

class DerivedDialog : public BaseDialog {
 public:
  // Named differently from OnPress on purpose of the lookup: no C++ overriding is involved, so
  // only the order in which the maps are searched can decide which handler runs.
  void OnPressDerived() { log.push_back("derived press"); }
  DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose map is searched next, so a DerivedDialog message goes
// through DerivedDialog, BaseDialog and then CDialog until an entry matches.
BEGIN_MESSAGE_MAP(BaseDialog, CDialog)
ON_BN_CLICKED(IDC_PRESS, OnPress)
ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DerivedDialog, BaseDialog)
ON_BN_CLICKED(IDC_PRESS, OnPressDerived)
END_MESSAGE_MAP()

TEST_F(MessageMaps, DerivedEntryWinsAndBaseEntriesStillServe) {
  DerivedDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  // Both maps have an entry for this command, and only the derived one may run; the timer below
  // has an entry in the base map alone.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRESS, BN_CLICKED));
  dlg.SendMessage(WM_TIMER, 7);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"derived press", "base timer 7"}));
}

TEST_F(MessageMaps, CommandsMatchOnIdAndNotificationCode) {
  TestDialog dlg;
  Open(dlg);
  struct Row {
    UINT id, code;
    std::vector<std::string> expected;
    const char* label;
  };
  const Row rows[] = {
      {IDC_PRESS, BN_CLICKED, {"press"}, "the bound button"},
      {IDC_LABEL, BN_CLICKED, {}, "another id"},
      {IDC_PRESS, LBN_DBLCLK, {}, "another code"},
      {IDC_LIST, LBN_SELCHANGE, {"selchange"}, "list notification"},
      {IDOK, BN_CLICKED, {"ok"}, "unhandled IDOK reaches the virtual OnOK"},
      {IDCANCEL, BN_CLICKED, {"cancel"}, "unhandled IDCANCEL reaches the virtual OnCancel"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Drops the "init" entry logged when the dialog opened, and whatever the previous row left.
    dlg.log.clear();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(r.id, r.code));
    EXPECT_EQ(dlg.log, r.expected);
  }
}

TEST_F(MessageMaps, DefaultProcessingOfCloseEndsTheDialogWithCancel) {
  TestDialog dlg;
  Open(dlg);
  // The dialog's own handler records the command and default processing then turns it into a
  // cancel, which hides the dialog.
  dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{SC_CLOSE}));
  EXPECT_EQ(dlg.cancelCalls, 1);
  EXPECT_EQ(dlg.okCalls, 0);
  EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(MessageMaps, ClicksCarryClientCoordinatesPackedInLParam) {
  TestDialog dlg;
  Open(dlg);
  dlg.SendMessage(WM_LBUTTONDOWN, 0, fw::MakePointParam(300, 5));
  // A negative x checks the sign: -4 read back as an unsigned 16-bit half would be 65532.
  dlg.SendMessage(WM_RBUTTONDOWN, 0, fw::MakePointParam(-4, 12));
  EXPECT_EQ(dlg.leftClicks, (std::vector<CPoint>{CPoint(300, 5)}));
  EXPECT_EQ(dlg.rightClicks, (std::vector<CPoint>{CPoint(-4, 12)}));
}

TEST_F(MessageMaps, PostedMessagesArriveInOrderOnlyWhenPumped) {
  TestDialog dlg;
  Open(dlg);
  dlg.PostMessage(WM_TIMER, 1);
  dlg.PostMessage(WM_TIMER, 2);
  // PostMessage only queues, so no handler has run before Pump.
  EXPECT_TRUE(dlg.timers.empty());
  fw::headless::Pump();
  EXPECT_EQ(dlg.timers, (std::vector<UINT>{1, 2}));
}

TEST_F(MessageMaps, AViewWithoutAWindowAnswersZero) {
  // Never given a window, so each call must answer zero, null or FALSE without reaching for one.
  CWnd nothing;
  EXPECT_EQ(nothing.SendMessage(WM_TIMER, 1), 0);
  EXPECT_EQ(nothing.GetDlgItem(1), nullptr);
  EXPECT_FALSE(nothing.IsWindowVisible());
  EXPECT_FALSE(nothing.PostMessage(WM_TIMER));
}

}  // namespace
}  // namespace fwtest
