// Message maps: a message goes to the first matching entry of the most derived class's map,
// then its bases'; WM_COMMAND entries match on control id and notification code. Whatever no
// entry takes goes to DefWindowProc, which is the behaviour of the window's kind.
#include "framework/ui/window.h"

namespace {

const fw::MessageMapEntry kNoEntries[] = {{0, 0, 0, nullptr}};

const fw::MessageMapEntry* FindEntry(const fw::MessageMap* map, UINT message, WPARAM wParam) {
  for (; map; map = map->base) {
    for (const fw::MessageMapEntry* e = map->entries; e->thunk; ++e) {
      if (e->message != message) continue;
      if (message == WM_COMMAND && (e->id != LOWORD(wParam) || e->code != HIWORD(wParam))) continue;
      return e;
    }
  }
  return nullptr;
}

}  // namespace

const fw::MessageMap* CCmdTarget::GetThisMessageMap() {
  static const fw::MessageMap map = {nullptr, kNoEntries};
  return &map;
}
const fw::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const fw::MessageMap* CWnd::GetThisMessageMap() {
  static const fw::MessageMap map = {CCmdTarget::GetThisMessageMap(), kNoEntries};
  return &map;
}
const fw::MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const fw::MessageMap* CDialog::GetThisMessageMap() {
  static const fw::MessageMap map = {CWnd::GetThisMessageMap(), kNoEntries};
  return &map;
}
const fw::MessageMap* CDialog::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const fw::MessageMapEntry* e = FindEntry(GetMessageMap(), message, wParam)) {
    return e->thunk(this, fw::Msg{message, wParam, lParam});
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::Default() {
  if (!m_hWnd) return 0;
  const fw::Context& c = *m_hWnd->context;
  if (c.current.empty() || c.current.back().window != m_hWnd) return 0;
  const fw::Msg m = c.current.back().msg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd || !m_hWnd->alive) return 0;
  return fw::KindProc(m_hWnd, message, wParam, lParam);
}

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
