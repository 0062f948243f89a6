// Window device contexts: a view into the top-level framebuffer with the origin at the
// window's client corner, clipped to its client area and its parents'. The game takes and
// gives back a couple of dozen per tick, so the contexts are pooled and rebuilt in place:
// no allocation once the pool has grown to the most in use at once.
#include <new>

#include "framework/window.h"

namespace fw {
namespace {

struct DcSlot {
  alignas(CDC) unsigned char storage[sizeof(CDC)];
  bool inUse = false;
  CDC* dc() { return std::launder(reinterpret_cast<CDC*>(storage)); }
};

struct DcPool {
  std::vector<std::unique_ptr<DcSlot>> slots;
  ~DcPool() {
    for (auto& slot : slots) {
      if (slot->inUse) slot->dc()->~CDC();
    }
  }
};

DcPool& Pool() {
  thread_local DcPool pool;
  return pool;
}

}  // namespace
}  // namespace fw

CDC* CWnd::GetDC() {
  fw::Window* w = m_hWnd;
  if (!w || !w->alive) return nullptr;
  fw::DcPool& pool = fw::Pool();
  fw::DcSlot* free = nullptr;
  for (auto& slot : pool.slots) {
    if (!slot->inUse) {
      free = slot.get();
      break;
    }
  }
  if (!free) {
    pool.slots.push_back(std::make_unique<fw::DcSlot>());
    free = pool.slots.back().get();
  }
  CDC* dc = new (free->storage) CDC();
  free->inUse = true;
  ++fw::Ctx().liveDcs;
  dc->attach(fw::ClientSurface(w));
  // Whatever is drawn through it must reach the screen at the next present.
  w->top()->dirty = true;
  return dc;
}

std::uint64_t fw::DrawSerial(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd || !wnd->m_hWnd->alive) return 0;
  fw::Context& c = fw::Ctx();
  // A context still out may draw at any moment: nothing it reaches can be vouched for.
  if (c.liveDcs > 0) return ++c.surfaceSerial;
  return wnd->m_hWnd->drawSerial;
}

int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  for (auto& slot : fw::Pool().slots) {
    if (slot->inUse && slot->dc() == pDC) {
      pDC->~CDC();
      slot->inUse = false;
      --fw::Ctx().liveDcs;
      return 1;
    }
  }
  return 0;
}
