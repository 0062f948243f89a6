// Dialogs for the framework's own tests: two templates of every kind of control (one with a
// default push button, one without, as the score dialog has none) installed beside the
// game's resources, and a dialog class that records what reaches its message map.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/file.h"
#include "framework/headless/headless.h"
#include "framework/ui/window.h"
#include "res/game_resources.h"
#include "support/headless_fixture.h"

namespace fwtest {

// These ids go into one table with the game's own dialogs, so they must stay clear of the ids used
// there.
constexpr int IDD_TEST = 9001;
constexpr int IDD_TEST_NO_DEFAULT = 9002;
constexpr int IDD_TEST_SMALL = 9003;

constexpr int IDC_PRESS = 1010;
constexpr int IDC_EDIT = 1011;
constexpr int IDC_LIST = 1012;
constexpr int IDC_LABEL = 1013;
constexpr int IDC_WHITE = 1014;
constexpr int IDC_DISABLED = 1015;
constexpr int IDC_HIDDEN = 1016;
constexpr int IDC_FRAME = 1017;
constexpr int IDC_RIGHT_EDIT = 1018;
constexpr int IDC_THROW = 1019;

// Only the style of IDC_PRESS depends on withDefault; both variants carry the same control ids, so
// one test can run against either.
inline fw::DialogTemplate TestTemplate(int id, bool withDefault) {
  constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
  fw::DialogTemplate t{id, "テスト", 200, 150, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0,
                       "ＭＳ Ｐゴシック", 10, {}};
  // Each row is class, text, id, x, y, width, height, style and extended style.
  auto& c = t.items;
  // The default push button, when there is one, is not IDOK: Enter must tell them apart.
  c.push_back({"BUTTON", "OK", IDOK, 140, 10, 50, 14, BS_PUSHBUTTON | kTab, 0});
  c.push_back({"BUTTON", "キャンセル", IDCANCEL, 140, 30, 50, 14, BS_PUSHBUTTON | kTab, 0});
  c.push_back({"BUTTON", "押す", IDC_PRESS, 140, 50, 50, 14, (withDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | kTab, 0});
  c.push_back({"EDIT", "", IDC_EDIT, 10, 10, 100, 14, ES_AUTOHSCROLL | WS_BORDER | kTab, 0});
  // LBS_NOTIFY is what makes a list box report selection changes and double clicks, which
  // OnSelChange and OnDblClk record. With LBS_SORT an item's index need not be its insertion
  // order.
  c.push_back({"LISTBOX", "", IDC_LIST, 10, 30, 100, 50,
               LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | kTab, 0});
  c.push_back({"STATIC", "&Label", IDC_LABEL, 10, 85, 60, 10, SS_LEFT | WS_VISIBLE | WS_GROUP, 0});
  c.push_back({"STATIC", "", IDC_WHITE, 10, 100, 60, 40, SS_WHITERECT | SS_SUNKEN | WS_VISIBLE, 0});
  c.push_back({"BUTTON", "無効", IDC_DISABLED, 140, 70, 50, 14, BS_PUSHBUTTON | kTab | WS_DISABLED, 0});
  // WS_TABSTOP stands alone here because kTab would bring WS_VISIBLE and show the button.
  c.push_back({"BUTTON", "隠れ", IDC_HIDDEN, 140, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0});
  c.push_back({"STATIC", "", IDC_FRAME, 80, 100, 8, 9, SS_BLACKFRAME | WS_VISIBLE, 0});
  c.push_back({"EDIT", "", IDC_RIGHT_EDIT, 80, 115, 40, 14, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | kTab,
               WS_EX_RIGHT});
  c.push_back({"BUTTON", "例外", IDC_THROW, 140, 110, 50, 14, BS_PUSHBUTTON | kTab, 0});
  return t;
}

// The game's resources and the test templates, installed once for the process.
inline void InstallTestResources() {
  // Every fixture's SetUp comes through here, but only the first call in the process builds and
  // installs the table.
  static std::once_flag once;
  std::call_once(once, [] {
    fw::ResourceTable table = GameResources();
    table.dialogs.push_back(TestTemplate(IDD_TEST, true));
    table.dialogs.push_back(TestTemplate(IDD_TEST_NO_DEFAULT, false));
    // Unlike the other two templates, this one lacks WS_VISIBLE, uses a 9 point font and has IDOK
    // as its default button.
    fw::DialogTemplate small{IDD_TEST_SMALL, "小", 100, 40, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
                             "ＭＳ Ｐゴシック", 9, {}};
    small.items.push_back({"BUTTON", "OK", IDOK, 25, 10, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0});
    table.dialogs.push_back(small);
    fw::InstallResources(std::move(table));
  });
}

// Records every message-map event, in order, as short strings.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(UINT id = IDD_TEST, CWnd* parent = nullptr) : CDialog(id, parent) {}

  // Holds init, ok, cancel, press, throw, selchange and dblclk. Timers, clicks and system commands
  // go to their own vectors, so their order relative to these strings is not kept.
  std::vector<std::string> log;
  int okCalls = 0;
  int cancelCalls = 0;
  std::vector<CPoint> leftClicks;
  std::vector<CPoint> rightClicks;
  std::vector<UINT> timers;
  std::vector<UINT> sysCommands;
  int value = 0;          // exchanged with IDC_EDIT
  // Returned by OnInitDialog; by the MFC convention FALSE means the handler has set the focus
  // itself.
  BOOL initResult = TRUE;
  // The three hooks may stay empty; each is tested before it is called.
  std::function<void()> onInit;
  std::function<void(UINT)> onTimer;
  std::function<void()> onPress;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log.push_back("init");
    if (onInit) onInit();
    return initResult;
  }
  // Counted before the base class acts, so this counts attempts, including one where the data
  // exchange refuses to let the dialog close.
  void OnOK() override {
    ++okCalls;
    log.push_back("ok");
    CDialog::OnOK();
  }
  // Closing from the system menu ends up here too: choosing SC_CLOSE raises cancelCalls by one.
  void OnCancel() override {
    ++cancelCalls;
    log.push_back("cancel");
    CDialog::OnCancel();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT, value);
  }

  void OnPress() {
    log.push_back("press");
    if (onPress) onPress();
  }
  // Logs first, since nothing after the throw runs. The exception is thrown by value, not as a
  // pointer in the MFC manner, so a handler must catch the object or a reference.
  void OnThrow() {
    log.push_back("throw");
    throw CFileException(CFileException::fileNotFound, 2, "seiseki.sco");
  }
  void OnTimer(UINT nIDEvent) {
    timers.push_back(nIDEvent);
    if (onTimer) onTimer(nIDEvent);
    CDialog::OnTimer(nIDEvent);
  }
  void OnLButtonDown(UINT nFlags, CPoint point) {
    leftClicks.push_back(point);
    CDialog::OnLButtonDown(nFlags, point);
  }
  void OnRButtonDown(UINT nFlags, CPoint point) {
    rightClicks.push_back(point);
    CDialog::OnRButtonDown(nFlags, point);
  }
  // Recorded before the base call, so a command that leads to another stays ahead of it:
  // Alt+Space, Up, Enter gives SC_KEYMENU, then 16.
  void OnSysCommand(UINT nID, LPARAM lParam) {
    sysCommands.push_back(nID);
    CDialog::OnSysCommand(nID, lParam);
  }
  void OnSelChange() { log.push_back("selchange"); }
  void OnDblClk() { log.push_back("dblclk"); }

  DECLARE_MESSAGE_MAP()
};

inline const fw::MessageMap* TestDialog::GetMessageMap() const { return GetThisMessageMap(); }
inline const fw::MessageMap* TestDialog::GetThisMessageMap() {
  typedef TestDialog ThisClass;
  // Static because the map keeps pointing at it; the all-zero row ends the table.
  static const fw::MessageMapEntry entries[] = {
      ON_BN_CLICKED(IDC_PRESS, OnPress)
      ON_BN_CLICKED(IDC_THROW, OnThrow)
      ON_WM_TIMER()
      ON_WM_LBUTTONDOWN()
      ON_WM_RBUTTONDOWN()
      ON_WM_SYSCOMMAND()
      {WM_COMMAND, LBN_SELCHANGE, IDC_LIST, FW_THUNK(p->OnSelChange(); return 0;)},
      {WM_COMMAND, LBN_DBLCLK, IDC_LIST, FW_THUNK(p->OnDblClk(); return 0;)},
      {0, 0, 0, nullptr}};
  // Linking to CDialog's map lets messages without an entry here reach the base class handlers.
  static const fw::MessageMap map = {CDialog::GetThisMessageMap(), entries};
  return &map;
}

// A fresh headless world with the test templates.
class FrameworkTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    InstallTestResources();
    HeadlessFixture::SetUp();
  }
  // Opens dlg modelessly as the application's main window.
  void Open(TestDialog& dlg) {
    // A failed assertion leaves only Open, not the calling test.
    ASSERT_TRUE(dlg.Create(dlg.templateId()));
    // A plain pointer is stored, so dlg must outlive its use as main window.
    AfxGetApp()->m_pMainWnd = &dlg;
    fw::headless::Pump();
  }
  CWnd* Item(CWnd& dlg, int id) { return dlg.GetDlgItem(id); }
  // The cast is unchecked: IDC_LIST must be a list box in the dialog's template.
  CListBox* List(CWnd& dlg) { return static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST)); }
  CString Text(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItem(id)->GetWindowText(s);
    return s;
  }
};

}  // namespace fwtest
