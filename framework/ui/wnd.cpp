// CWnd: every call forwards to the window behind m_hWnd; a view without a window does nothing
// and answers with zeros.
#include "framework/ui/window.h"

// Changes to a window set its style bits first, then bring the shared context (focus, mouse
// capture, active window) into line with them and ask for repainting. Top-level windows and
// controls part ways here: the former involve activation and, for showing, the backend, the latter
// only areas of their parent. Positions on the screen are the top window's position plus an offset
// inside it. Lookups answer with the cwnd stored in the found window, which is why a dying view
// has to cut that link.
CWnd::CWnd() = default;

CWnd::~CWnd() {
  // The application must not keep a main window that no longer exists.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  fw::Window* w = m_hWnd;
  // A window that has died or now points to another view is not this object's to tear down.
  if (!w || !w->alive || w->cwnd != this) return;
  // The object is half gone: its window goes without messages, a control's falls back to
  // the framework's own view.
  if (w->topLevel()) {
    fw::DestroyWindowTree(w, false);
  } else {
    fw::AttachView(w, nullptr);
  }
  m_hWnd = nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  fw::Window* c = fw::FindChild(m_hWnd, nID);
  return c ? c->cwnd : nullptr;
}


CWnd* CWnd::GetParent() const {
  if (!m_hWnd) return nullptr;
  // A real parent wins; a window without one answers with its owner, as a dialog would.
  fw::Window* p = m_hWnd->parent ? m_hWnd->parent : m_hWnd->owner;
  return p && p->alive ? p->cwnd : nullptr;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  fw::Window* w = m_hWnd;
  if (!w) return FALSE;
  const BOOL wasDisabled = w->enabled() ? FALSE : TRUE;
  const bool enable = bEnable != FALSE;
  // The result tells the state before the call: enabling an enabled window returns FALSE and
  // touches neither focus nor painting.
  if (enable == w->enabled()) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  if (!enable) {
    // A disabled window cannot keep the focus or the mouse; the dialog keeps the keyboard.
    fw::Context& c = fw::Ctx();
    if (c.capture == w) fw::ReleaseCapture(w);
    if (c.focus == w) {
      fw::Window* top = w->top();
      // The focus moves up to the top window, or to nothing when w is that window itself. Enabling
      // w later does not bring it back.
      fw::SetFocusWindow(top->topLevel() && top != w ? top : nullptr);
    }
  }
  if (w->topLevel()) {
    // A disabled window cannot be dragged either: a press on its caption is one on it.
    fw::UpdateDragArea(w);
    if (!enable && fw::Ctx().active == w) fw::ActivateNext(w);
  } else {
    fw::Invalidate(w);
  }
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->enabled() ? TRUE : FALSE; }

BOOL CWnd::ShowWindow(int nCmdShow) {
  fw::Window* w = m_hWnd;
  if (!w) return FALSE;
  const BOOL wasVisible = w->visible() ? TRUE : FALSE;
  // Any command but SW_HIDE simply shows the window; there is no minimized or maximized state,
  // which is also why IsIconic answers FALSE.
  const bool show = nCmdShow != SW_HIDE;
  if (show == w->visible()) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (w->topLevel()) {
    if (fw::Backend* b = fw::CurrentBackend(); b && w->backendId) b->showWindow(w->backendId, show);
    fw::Context& c = fw::Ctx();
    if (show) {
      fw::InvalidateFrame(w);
      fw::Invalidate(w);
      for (fw::Window* child : w->children) fw::Invalidate(child);
      // A disabled window is shown and painted but does not become the active one.
      if (w->enabled()) fw::Activate(w);
    } else if (c.active == w) {
      fw::ActivateNext(w);
    }
  } else {
    if (!show && fw::Ctx().focus == w) fw::SetFocusWindow(w->top());
    if (!show && fw::Ctx().capture == w) fw::ReleaseCapture(w);
    // The parent repaints the control's rectangle both ways: when hiding, to fill the place the
    // control leaves.
    fw::InvalidateRect(w->parent, w->rect);
    if (show) fw::Invalidate(w);
  }
  return wasVisible;
}

// One hidden ancestor is enough for FALSE, even if the control's own visible bit is set. Owners
// are not followed, only parents.
BOOL CWnd::IsWindowVisible() const {
  for (const fw::Window* w = m_hWnd; w; w = w->parent) {
    if (!w->visible()) return FALSE;
  }
  return m_hWnd ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const { return FALSE; }

void CWnd::SetWindowText(LPCTSTR text) {
  fw::Window* w = m_hWnd;
  if (!w) return;
  const std::string s = text ? text : "";
  // An edit takes even its own text again as new (caret home, repainted), unless nothing of
  // that would show: a tick sets all three of the game's edits, one of them changed.
  if (s == w->text && (w->kind != fw::WindowKind::Edit || fw::EditAsPaintedAtRest(w))) return;
  w->text = s;
  fw::TextChanged(w);
}

void CWnd::GetWindowText(CString& text) const {
  if (!m_hWnd) {
    text.Empty();
    return;
  }
  // An edit's text is read through EditText, not from the text field; GetWindowTextLength makes
  // the same choice, so the two agree.
  text = CString(m_hWnd->kind == fw::WindowKind::Edit ? fw::EditText(m_hWnd) : m_hWnd->text);
}

int CWnd::GetWindowTextLength() const {
  if (!m_hWnd) return 0;
  return static_cast<int>(m_hWnd->kind == fw::WindowKind::Edit ? fw::EditText(m_hWnd).size()
                                                                : m_hWnd->text.size());
}

void CWnd::GetClientRect(CRect* rect) const {
  if (!rect) return;
  *rect = m_hWnd ? CRect(0, 0, fw::ClientWidth(m_hWnd), fw::ClientHeight(m_hWnd)) : CRect();
}

void CWnd::GetWindowRect(CRect* rect) const {
  if (!rect) return;
  if (!m_hWnd) {
    *rect = CRect();
    return;
  }
  fw::Window* top = m_hWnd->top();
  // With the top window at (100, 50), a corner at (10, 30) in it and a size of 80 x 20, the result
  // is (110, 80, 190, 100).
  const CPoint screen = fw::ScreenPosition(top);
  const CPoint corner = fw::WindowOriginInTop(m_hWnd);
  *rect = CRect(screen.x + corner.x, screen.y + corner.y, screen.x + corner.x + m_hWnd->rect.Width(),
                screen.y + corner.y + m_hWnd->rect.Height());
}

void CWnd::ScreenToClient(CPoint* point) const {
  if (!point || !m_hWnd) return;
  fw::Window* top = m_hWnd->top();
  const CPoint screen = fw::ScreenPosition(top);
  const CPoint origin = fw::ClientOriginInTop(m_hWnd);
  // The exact inverse of ClientToScreen: with screen (100, 50) and origin (4, 24), the point (110,
  // 80) becomes (6, 6).
  point->x -= screen.x + origin.x;
  point->y -= screen.y + origin.y;
}

void CWnd::ClientToScreen(CPoint* point) const {
  if (!point || !m_hWnd) return;
  fw::Window* top = m_hWnd->top();
  const CPoint screen = fw::ScreenPosition(top);
  const CPoint origin = fw::ClientOriginInTop(m_hWnd);
  point->x += screen.x + origin.x;
  point->y += screen.y + origin.y;
}

UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, void*) {
  return m_hWnd ? fw::SetWindowTimer(m_hWnd, nIDEvent, nElapse) : 0;
}

BOOL CWnd::KillTimer(UINT nIDEvent) {
  return m_hWnd && fw::KillWindowTimer(m_hWnd, nIDEvent) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

CWnd* CWnd::SetFocus() {
  // Read before the change, or the caller would get this view back instead of the one that had the
  // focus.
  CWnd* previous = GetFocus();
  if (m_hWnd) fw::SetFocusWindow(m_hWnd);
  return previous;
}

CWnd* CWnd::GetFocus() {
  fw::Window* f = fw::Ctx().focus;
  return f && f->alive ? f->cwnd : nullptr;
}

void CWnd::Invalidate(BOOL) {
  if (m_hWnd) fw::Invalidate(m_hWnd);
}

void CWnd::UpdateWindow() {
  fw::Window* w = m_hWnd;
  if (!w) return;
  if (w->topLevel() && w->frameInvalid) fw::PaintFrame(w);
  if (w->invalid) {
    // Validated before the message goes out, so that an Invalidate made while painting stays
    // pending for a later paint.
    fw::Validate(w);
    fw::Send(w, WM_PAINT);
  }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? fw::Send(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return FALSE;
  fw::Post(m_hWnd, message, wParam, lParam);
  // TRUE means only that there was a window to post to; the handler's answer is available through
  // SendMessage alone.
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  fw::DestroyWindowTree(m_hWnd, true);
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  // The exchange object carries the direction in and the failed flag out, so an override reports
  // bad input through it.
  DoDataExchange(&dx);
  return dx.failed ? FALSE : TRUE;
}
