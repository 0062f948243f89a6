// CPaintDC: the device context of WM_PAINT, the window's whole client area; the window counts
// as painted once it ends.
#include "framework/ui/window.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_wnd(pWnd) {
  if (m_wnd && m_wnd->m_hWnd && m_wnd->m_hWnd->alive) {
    attach(fw::ClientSurface(m_wnd->m_hWnd));
    m_wnd->m_hWnd->top()->dirty = true;
    m_counted = true;
    ++fw::Ctx().liveDcs;
  }
}

CPaintDC::~CPaintDC() {
  if (m_counted) --fw::Ctx().liveDcs;
  if (m_wnd && m_wnd->m_hWnd && m_wnd->m_hWnd->alive) fw::Validate(m_wnd->m_hWnd);
}
