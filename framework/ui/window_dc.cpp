// Window device contexts: a view into the top-level framebuffer with the origin at the
// window's client corner, clipped to its client area and its parents'. The game takes and
// gives back a couple of dozen per tick, so the contexts are pooled and rebuilt in place:
// no allocation once the pool has grown to the most in use at once.
#include "framework/ui/window.h"

CDC* CWnd::GetDC() {
  fw::Window* w = m_hWnd;
  if (!w || !w->alive) return nullptr;
  fw::Context& c = *w->context;
  auto& slots = c.dcSlots;
  fw::Context::DcSlot* free = nullptr;
  for (auto& slot : slots) {
    if (!slot->inUse) {
      free = slot.get();
      break;
    }
  }
  if (!free) {
    slots.push_back(std::make_unique<fw::Context::DcSlot>());
    free = slots.back().get();
  }
  CDC* dc = new (free->storage) CDC();
  free->inUse = true;
  ++c.liveDcs;
  // Whatever is drawn through it must reach the screen at the next present; for a backend
  // that compares frames it notes the patches it draws, so that a present compares only those.
  fw::Backend* b = fw::CurrentBackend();
  const bool note = b && b->usesChangedAreas();
  dc->attach(fw::ClientSurface(w, false), note ? &w->top()->drawn : nullptr);
  w->top()->dirty = true;
  return dc;
}

std::uint64_t fw::DrawSerial(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd || !wnd->m_hWnd->alive) return 0;
  fw::Context& c = *wnd->m_hWnd->context;
  // A context still out may draw at any moment: nothing it reaches can be vouched for.
  if (c.liveDcs > 0) return ++c.surfaceSerial;
  return wnd->m_hWnd->drawSerial;
}

int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  fw::Context& c = m_hWnd ? *m_hWnd->context : fw::Ctx();
  for (auto& slot : c.dcSlots) {
    if (slot->inUse && slot->dc() == pDC) {
      pDC->~CDC();
      slot->inUse = false;
      --c.liveDcs;
      return 1;
    }
  }
  return 0;
}
