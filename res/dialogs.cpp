// Dialog templates and the string table, as a resource script would give them: positions in
// dialog units, template order = tab order.
#include "res/game_resources.h"
#include "res/resource_ids.h"

namespace {

constexpr const char* kDialogFont = "ＭＳ Ｐゴシック";
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE | WS_GROUP;
constexpr DWORD kReadOnlyEdit = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kWhitePanel = SS_WHITERECT | SS_SUNKEN | WS_VISIBLE;

fw::DialogTemplate MainDialog() {
  fw::DialogTemplate t{IDD_GAME_DIALOG, "ぽてりん Ver.1.0", 329, 285,
                       kDialogStyle | WS_VISIBLE, WS_EX_APPWINDOW, kDialogFont, 10, {}};
  auto& c = t.items;
  c.push_back({"BUTTON", "終了", IDOK, 50, 225, 36, 25, BS_DEFPUSHBUTTON | kButton, 0});
  c.push_back({"STATIC", "", IDC_FIELD, 10, 10, 173, 202, kWhitePanel, 0});
  c.push_back({"BUTTON", "スタート", IDC_START, 10, 225, 35, 25, BS_PUSHBUTTON | kButton, 0});
  // Pause and the click-position edits are created hidden and nothing shows them.
  c.push_back({"BUTTON", "一時停止", IDC_PAUSE, 175, 270, 35, 15, BS_PUSHBUTTON | WS_TABSTOP, 0});
  c.push_back({"EDIT", "", IDC_CLICK_X, 175, 255, 26, 13, kReadOnlyEdit, 0});
  c.push_back({"EDIT", "", IDC_CLICK_Y, 175, 235, 25, 14, kReadOnlyEdit, 0});
  for (int k = 0; k < 10; ++k)
    c.push_back({"STATIC", "", IDC_PANEL0 + k, 229, 28 + 25 * k, 90, 22, kWhitePanel, 0});
  for (int k = 0; k < 10; ++k)
    c.push_back({"STATIC", "", IDC_LAMP0 + k, 206, 33 + 25 * k, 8, 9, SS_BLACKFRAME | WS_VISIBLE, 0});
  c.push_back({"EDIT", "", IDC_COUNT, 135, 235, 29, 14, kReadOnlyEdit | WS_VISIBLE, WS_EX_RIGHT});
  c.push_back({"BUTTON", "スコア", IDC_SCORE, 90, 225, 35, 25, BS_PUSHBUTTON | kButton, 0});
  c.push_back({"STATIC", "COUNT", -1, 135, 225, 25, 8, kLabel, 0});
  // The heading's characters are set apart by ideographic spaces.
  c.push_back({"STATIC", "遺　伝　子", -1, 255, 15, 35, 8, kLabel, 0});
  c.push_back({"STATIC", "遊び方は「取り説.htm」を読んでください", -1, 10, 260, 125, 10, kLabel, 0});
  return t;
}

fw::DialogTemplate AboutBox() {
  fw::DialogTemplate t{IDD_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報 plimet", 217, 55, kDialogStyle, 0, kDialogFont, 9, {}};
  auto& c = t.items;
  c.push_back({"STATIC", "#128", -1, 11, 17, 20, 20, SS_ICON | WS_VISIBLE, 0});
  c.push_back({"STATIC", "plimet Version 1.0", -1, 40, 10, 119, 8, kLabel | SS_NOPREFIX, 0});
  c.push_back({"BUTTON", "OK", IDOK, 178, 7, 32, 14, BS_DEFPUSHBUTTON | kButton | WS_GROUP, 0});
  return t;
}

fw::DialogTemplate ScoreDialog() {
  // A title bar with the system menu but no title text; no default push button.
  fw::DialogTemplate t{IDD_SCORE_DIALOG, "", 143, 119, kDialogStyle, 0, kDialogFont, 9, {}};
  auto& c = t.items;
  c.push_back({"BUTTON", "閉じる", IDCANCEL, 115, 70, 25, 20, BS_PUSHBUTTON | kButton, 0});
  c.push_back({"LISTBOX", "", IDC_SCORE_LIST, 5, 5, 105, 89,
               LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | kButton, 0});
  c.push_back({"EDIT", "", IDC_NAME, 5, 100, 105, 15, ES_AUTOHSCROLL | WS_BORDER | kButton, 0});
  c.push_back({"BUTTON", "登録", IDC_ENTER, 115, 95, 25, 20, BS_PUSHBUTTON | kButton, 0});
  c.push_back({"BUTTON", "クリア", IDC_CLEAR, 115, 45, 25, 20, BS_PUSHBUTTON | kButton, 0});
  c.push_back({"EDIT", "", IDC_SCORE_VIEW, 115, 20, 24, 13, kReadOnlyEdit | WS_VISIBLE, WS_EX_RIGHT});
  c.push_back({"STATIC", "COUNT", -1, 115, 10, 25, 10, kLabel, 0});
  return t;
}

}  // namespace

void AddDialogs(fw::ResourceTable& table) {
  table.dialogs.push_back(MainDialog());
  table.dialogs.push_back(AboutBox());
  table.dialogs.push_back(ScoreDialog());
  table.strings.push_back({IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)..."});
  // The title of the framework's message boxes (the file-error messages of the score board).
  table.strings.push_back({static_cast<int>(AFX_IDS_APP_TITLE), "ぽてりん"});
}
