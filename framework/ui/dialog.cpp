// CDialog: windows made from templates, modal loops and the standard OK/Cancel ends. Dialog
// units become pixels with fixed base units of the template's font (DialogBaseUnits); a
// control's position and its size are converted apart, so equal sizes give equal pixels.
#include "framework/ui/window.h"

namespace fw {

BaseUnits DialogBaseUnits(int pointSize) {
  // The dialog font as it renders here (IPA P Gothic, 9 pt = 12 px, 10 pt = 13 px) is a little
  // wider than the one the templates were laid out with, so the horizontal unit is measured to
  // hold the templates' labels ("遺　伝　子" is 65 px in 35 units at 10 pt, "COUNT" 44 px in
  // 25 units at 9 pt), while at 10 pt it stays below 1.9 so that the field's window begins at
  // pixel 18 and its client area, inside a 2-pixel edge, at (20, 20), where the game's mouse
  // rule expects it. Vertically the unit is 29/16 pixel at 10 pt, in proportion elsewhere.
  // Pixels are truncated: rounded to the nearest, no horizontal unit would both start the field
  // at 18 (below 1.85) and hold the 47-pixel "COUNT" in 25 units (1.86 or more).
  switch (pointSize) {
    case 9: return BaseUnits{57, 32, 29 * 9, 160};
    case 10: return BaseUnits{121, 64, 29, 16};
    default: return BaseUnits{29 * pointSize, 160, 29 * pointSize, 160};
  }
}

int DialogUnitsToPixelsX(int units, int pointSize) {
  const BaseUnits b = DialogBaseUnits(pointSize);
  return units * b.xNum / b.xDen;
}

int DialogUnitsToPixelsY(int units, int pointSize) {
  const BaseUnits b = DialogBaseUnits(pointSize);
  return units * b.yNum / b.yDen;
}

CRect DialogItemRect(const DialogItemTemplate& item, int pointSize) {
  // Converting the edges instead would make the lamps, 9 units high from y = 33 + 25k, 16 or
  // 17 pixels high by where they stand.
  const int x = DialogUnitsToPixelsX(item.x, pointSize);
  const int y = DialogUnitsToPixelsY(item.y, pointSize);
  return CRect(x, y, x + DialogUnitsToPixelsX(item.cx, pointSize), y + DialogUnitsToPixelsY(item.cy, pointSize));
}

Window* CreateDialogWindow(const DialogTemplate& t, CDialog* dlg, Window* owner) {
  const int pointSize = t.pointSize > 0 ? t.pointSize : 9;
  const Font* font = Font::Get(t.fontName ? t.fontName : "ＭＳ Ｐゴシック", pointSize);
  Window* w = CreateTopLevel(WindowKind::Dialog, dlg, owner, t.caption ? t.caption : "",
                             DialogUnitsToPixelsX(t.cx, pointSize), DialogUnitsToPixelsY(t.cy, pointSize),
                             t.style, t.exStyle, font, nullptr);
  for (const DialogItemTemplate& item : t.items) {
    CreateControl(w, KindFromClassName(item.className), item.id, item.text ? item.text : "",
                  DialogItemRect(item, pointSize), item.style, item.exStyle);
  }
  return w;
}

Window* FirstTabStop(Window* dialog) {
  for (Window* child : dialog->children) {
    if ((child->style & WS_TABSTOP) && TakesFocus(child)) return child;
  }
  for (Window* child : dialog->children) {
    if (TakesFocus(child)) return child;
  }
  return nullptr;
}

void InitDialogWindow(Window* w) {
  const LRESULT r = Send(w, WM_INITDIALOG);
  if (!w->alive) return;
  Context& c = Ctx();
  const bool placed = c.focus && c.focus != w && c.focus->alive && c.focus->top() == w;
  if (r || !placed) {
    if (Window* first = FirstTabStop(w)) {
      SetFocusWindow(first);
      if (first->kind == WindowKind::Edit) EditSelectAll(first);
    }
  }
}

Window* ModalOwner(CDialog* dlg, CWnd* parent) {
  Window* active = Ctx().active;
  const bool activeUsable = active && active->alive && active->enabled() && active->kind != WindowKind::Menu &&
                            (!dlg || active->cwnd != dlg);
  // A disabled candidate already has a modal popup: that one, the active window, owns the new.
  auto usable = [&](CWnd* v) -> Window* {
    if (!v || v == dlg || !v->m_hWnd || !v->m_hWnd->alive) return nullptr;
    Window* top = v->m_hWnd->top();
    return !top->enabled() && activeUsable ? active : top;
  };
  if (Window* w = usable(parent)) return w;
  if (CWinApp* app = AfxGetApp()) {
    if (Window* w = usable(app->m_pMainWnd)) return w;
  }
  return activeUsable ? active : nullptr;
}

int RunModalDialog(Window* owner, Window* (*create)(void*), void* context) {
  if (!CurrentBackend()) return -1;
  const bool disableOwner = owner && owner->alive && owner->enabled();
  if (disableOwner) owner->cwnd->EnableWindow(FALSE);
  Pin ownerPin(owner);
  Window* w = create(context);
  Pin dialogPin(w);
  int result = -1;
  if (w) {
    w->modal = true;
    if (w->backendId && owner && owner->alive) {
      CurrentBackend()->setOwner(w->backendId, owner->top()->backendId, OwnedRole::ModalDialog);
    }
    const CPoint made = ScreenPosition(w);
    InitDialogWindow(w);
    // Over its owner, wherever the player has put that, unless it placed itself.
    if (w->alive && ScreenPosition(w) == made) CentreWindow(w, owner);
    if (w->alive && !w->ended && w->cwnd) w->cwnd->ShowWindow(SW_SHOW);
    RunModalLoop(w);
    result = w->ended ? w->result : IDCANCEL;
  }
  // The owner comes back first, so that it becomes active when the dialog goes.
  if (disableOwner && owner->alive) owner->cwnd->EnableWindow(TRUE);
  if (w && w->alive) {
    if (w->cwnd) w->cwnd->ShowWindow(SW_HIDE);
    DestroyWindowTree(w, true);
  }
  return result;
}

}  // namespace fw

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

namespace {

struct TemplateRequest {
  const fw::DialogTemplate* t;
  CDialog* dlg;
  fw::Window* owner;
};

fw::Window* CreateFromRequest(void* context) {
  auto* r = static_cast<TemplateRequest*>(context);
  return fw::CreateDialogWindow(*r->t, r->dlg, r->owner);
}

}  // namespace

int CDialog::DoModal() {
  const fw::DialogTemplate* t = fw::Resources().findDialog(static_cast<int>(m_nIDHelp));
  if (!t) return -1;
  if (m_hWnd && m_hWnd->alive) return -1;
  if (fw::Ctx().quitting) return IDCANCEL;
  TemplateRequest request{t, this, fw::ModalOwner(this, m_pParentWnd)};
  return fw::RunModalDialog(request.owner, CreateFromRequest, &request);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  const fw::DialogTemplate* t = fw::Resources().findDialog(static_cast<int>(nIDTemplate));
  if (!t || (m_hWnd && m_hWnd->alive)) return FALSE;
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
  fw::Window* owner = pParentWnd && pParentWnd->m_hWnd ? pParentWnd->m_hWnd->top() : nullptr;
  fw::Window* w = fw::CreateDialogWindow(*t, this, owner);
  fw::InitDialogWindow(w);
  if (w->alive && (t->style & WS_VISIBLE) && !w->ended) ShowWindow(SW_SHOW);
  return w->alive ? TRUE : FALSE;
}

void CDialog::EndDialog(int nResult) {
  fw::Window* w = m_hWnd;
  if (!w || !w->alive) return;
  w->ended = true;
  w->result = nResult;
  // A modeless dialog is only hidden; its owner destroys it.
  if (!w->modal) ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return 0;
    }
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
