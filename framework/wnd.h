// Windows, dialogs, menus, data exchange, message maps and the application object.
// A CWnd is a view onto a framework window (HWND = fw::Window*); the framework owns the
// windows of controls and gives GetDlgItem a permanent CWnd for each. Messages reach a
// CWnd through WindowProc: first its message map (and its bases'), then DefWindowProc.
#pragma once

#include "framework/cstring.h"
#include "framework/gdi.h"
#include "framework/wintypes.h"

#include <cstdint>
#include <vector>

class CCmdTarget;
class CWnd;
class CDataExchange;

// ---- message maps -------------------------------------------------------------------------
namespace fw {
struct Msg {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
// One entry: the message (and for WM_COMMAND the notification code and control id) and a
// thunk that unpacks the parameters and calls the member handler.
struct MessageMapEntry {
  UINT message;
  UINT code;
  UINT id;
  LRESULT (*thunk)(CCmdTarget* self, const Msg& msg);
};
struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;  // ends with an entry whose thunk is null
};
}  // namespace fw

#define DECLARE_MESSAGE_MAP()                                 \
 protected:                                                   \
  static const fw::MessageMap* GetThisMessageMap();           \
  const fw::MessageMap* GetMessageMap() const override;       \
                                                              \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                \
  const fw::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const fw::MessageMap* theClass::GetThisMessageMap() {                       \
    using ThisClass [[maybe_unused]] = theClass;                              \
    using TheBaseClass = baseClass;                                           \
    static const fw::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                          \
  { 0, 0, 0, nullptr }                                             \
  };                                                               \
  static const fw::MessageMap map = {TheBaseClass::GetThisMessageMap(), entries}; \
  return &map;                                                     \
  }

#define FW_THUNK(body) [](CCmdTarget* self, const fw::Msg& m) -> LRESULT { (void)m; auto* p = static_cast<ThisClass*>(self); body }

#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, FW_THUNK(p->OnSysCommand(static_cast<UINT>(m.wParam), m.lParam); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, FW_THUNK(p->OnPaint(); return 0;)},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, FW_THUNK(return reinterpret_cast<LRESULT>(p->OnQueryDragIcon());)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, FW_THUNK(p->OnTimer(static_cast<UINT>(m.wParam)); return 0;)},
#define ON_WM_LBUTTONDOWN()                                                                   \
  {WM_LBUTTONDOWN, 0, 0, FW_THUNK(p->OnLButtonDown(static_cast<UINT>(m.wParam),              \
                                                   CPoint(static_cast<short>(m.lParam & 0xFFFF), \
                                                          static_cast<short>((m.lParam >> 16) & 0xFFFF))); \
                                  return 0;)},
#define ON_WM_RBUTTONDOWN()                                                                   \
  {WM_RBUTTONDOWN, 0, 0, FW_THUNK(p->OnRButtonDown(static_cast<UINT>(m.wParam),              \
                                                   CPoint(static_cast<short>(m.lParam & 0xFFFF), \
                                                          static_cast<short>((m.lParam >> 16) & 0xFFFF))); \
                                  return 0;)},
#define ON_BN_CLICKED(id, memberFxn) {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), FW_THUNK(p->memberFxn(); return 0;)},
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, static_cast<UINT>(id), FW_THUNK(p->memberFxn(); return 0;)},

// ---- CCmdTarget / CWnd ----------------------------------------------------------------------
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

 protected:
  static const fw::MessageMap* GetThisMessageMap();
  virtual const fw::MessageMap* GetMessageMap() const;
};

class CMenu;

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;

  CDC* GetDC();
  int ReleaseDC(CDC* pDC);

  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  void SetWindowText(LPCTSTR text);
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;

  void GetClientRect(CRect* rect) const;
  void GetWindowRect(CRect* rect) const;  // screen coordinates
  void ScreenToClient(CPoint* point) const;
  void ClientToScreen(CPoint* point) const;

  UINT SetTimer(UINT nIDEvent, UINT nElapse, void* lpfnTimer);
  BOOL KillTimer(UINT nIDEvent);

  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);

  CMenu* GetSystemMenu(BOOL bRevert);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);

  CWnd* SetFocus();
  static CWnd* GetFocus();
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  BOOL DestroyWindow();

  // Framework side: every message for this window arrives here.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Default processing of the message being handled (used by the handlers below).
  LRESULT Default();
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Default handlers that the game's handlers pass messages on to.
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT nIDEvent);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);

  static const fw::MessageMap* GetThisMessageMap();
  const fw::MessageMap* GetMessageMap() const override;
};

namespace fw {
// A number that changes whenever anything may have drawn into the window's pixels: every
// device context, paint or framework drawing that can reach them takes a new one, and while
// any window or paint context is out, every call gives a new one. So two equal numbers mean
// that nothing drew there in between: what a window shows can be left as it is when it would
// only be drawn the same again. 0 for no window.
std::uint64_t DrawSerial(CWnd* wnd);
}  // namespace fw

// ---- menus --------------------------------------------------------------------------------
class CMenu {
 public:
  CMenu();
  ~CMenu();
  BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;  // 0 for a separator
  // Framework side.
  struct Item {
    UINT flags;
    UINT id;
    CString text;
  };
  const std::vector<Item>& items() const { return m_items; }
  void reset(std::vector<Item> items) { m_items = std::move(items); }

 private:
  std::vector<Item> m_items;
};

// ---- dialog data exchange -----------------------------------------------------------------
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;  // TRUE: controls -> members
  CWnd* m_pDlgWnd;
  // Framework side: set when a value could not be read back; UpdateData returns FALSE.
  bool failed = false;
};

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Makes rControl a view onto control nIDC of the dialog.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// ---- dialogs ------------------------------------------------------------------------------
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Creates the window from the template, runs a modal loop until EndDialog, destroys the
  // window and returns the result. The owner (parent, else the main window) is disabled.
  virtual int DoModal();
  // Creates the window modelessly (tests and the lab drive a dialog without a modal loop).
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);
  UINT templateId() const { return m_nIDHelp; }

  virtual BOOL OnInitDialog();
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  UINT m_nIDHelp;
  CWnd* m_pParentWnd;
  static const fw::MessageMap* GetThisMessageMap();
  const fw::MessageMap* GetMessageMap() const override;
};

// ---- the application ----------------------------------------------------------------------
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;
  virtual BOOL InitInstance();
  HICON LoadIcon(UINT nIDResource) const;
  void OnHelp();
  CWnd* m_pMainWnd = nullptr;

 protected:
  BOOL Enable3dControls();
  static const fw::MessageMap* GetThisMessageMap();
  const fw::MessageMap* GetMessageMap() const override;
};

CWinApp* AfxGetApp();
// The framework's standard message box, owned by the active window (or none).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK);
int GetSystemMetrics(int nIndex);
BOOL GetCursorPos(CPoint* point);  // screen coordinates

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
