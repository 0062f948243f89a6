// The framework's state is per thread: the lab runs independent games on several threads,
// each with its own backend, windows, queue and timers. Nothing here is shared. The state is
// reached through a plain pointer in a thread slot of the platform's and freed by
// EndThreadState, never by a thread_local destructor: the Windows toolchain runs those at
// thread exit after the thread's storage, where the object itself lives, has been given back.
#include <algorithm>

#include "framework/application.h"
#include "framework/platform/platform.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

const platform::ThreadSlot& BackendSlot() {
  static const platform::ThreadSlot slot;
  return slot;
}

const platform::ThreadSlot& ContextSlot() {
  static const platform::ThreadSlot slot;
  return slot;
}

}  // namespace

void SetBackend(Backend* backend) { BackendSlot().set(backend); }
Backend* CurrentBackend() { return static_cast<Backend*>(BackendSlot().get()); }

Context& Ctx() {
  auto* c = static_cast<Context*>(ContextSlot().get());
  if (!c) {
    c = new Context;
    ContextSlot().set(c);
  }
  return *c;
}

void EndThreadState() {
  auto* c = static_cast<Context*>(ContextSlot().get());
  if (!c) return;
  ResetThreadState();
  delete c;
  ContextSlot().set(nullptr);
}

namespace {
// A thread has few top-level windows at once: the main dialog and the one or two over it.
constexpr std::size_t kSpareFramebuffers = 4;
}  // namespace

Window::~Window() {
  if (!context || pixels.capacity() == 0) return;
  auto& spare = context->spareFramebuffers;
  if (spare.size() >= kSpareFramebuffers) return;
  try {
    spare.push_back(std::move(pixels));
  } catch (const std::bad_alloc&) {
    // Then it is freed with the window, as it would be without spares.
  }
}

std::vector<std::uint32_t> TakeFramebuffer(Context& c, std::size_t size) {
  auto& spare = c.spareFramebuffers;
  auto best = spare.end();
  for (auto it = spare.begin(); it != spare.end(); ++it) {
    if (it->capacity() >= size && (best == spare.end() || it->capacity() < best->capacity())) best = it;
  }
  std::vector<std::uint32_t> pixels;
  if (best != spare.end()) {
    pixels = std::move(*best);
    spare.erase(best);
  }
  return pixels;
}

bool IsLive(const Window* w) {
  if (!w) return false;
  for (const auto& p : Ctx().windows) {
    if (p.get() == w) return p->alive;
  }
  return false;
}

void CollectDeadWindows() {
  Context& c = Ctx();
  if (c.dispatchDepth != 0 || c.dead.empty()) return;
  auto held = [&](const Window* w) { return std::find(c.pinned.begin(), c.pinned.end(), w) != c.pinned.end(); };
  for (auto it = c.posted.begin(); it != c.posted.end();) {
    it = it->window->alive || held(it->window) ? it + 1 : c.posted.erase(it);
  }
  c.dead.erase(std::remove_if(c.dead.begin(), c.dead.end(), [&](const auto& w) { return !held(w.get()); }),
               c.dead.end());
}

Pin::~Pin() {
  if (!m_w) return;
  auto& pinned = Ctx().pinned;
  auto it = std::find(pinned.rbegin(), pinned.rend(), m_w);
  if (it != pinned.rend()) pinned.erase(std::next(it).base());
}

void ResetThreadState() {
  Context& c = Ctx();
  Backend* backend = CurrentBackend();
  for (auto& w : c.windows) {
    w->alive = false;
    if (w->cwnd && w->cwnd->m_hWnd == w.get()) w->cwnd->m_hWnd = nullptr;
    if (w->ownView) w->ownView->m_hWnd = nullptr;
    if (w->backendId != 0 && backend) backend->destroyWindow(w->backendId);
    w->backendId = 0;
  }
  c.dead.clear();
  c.pinned.clear();
  // Views of freed windows are gone with them; only then the windows themselves.
  std::vector<std::unique_ptr<Window>> windows;
  windows.swap(c.windows);
  windows.clear();
  c.topLevels.clear();
  c.posted.clear();
  c.timers.clear();
  c.invalidCount = 0;
  c.focus = nullptr;
  c.active = nullptr;
  c.capture = nullptr;
  c.keyboardMove = Context::KeyboardMove{};
  c.swallowRelease = 0;
  c.iconPressWindow = nullptr;
  c.flashing = nullptr;
  c.flashSteps = 0;
  c.quitting = false;
  c.dispatchDepth = 0;
  c.current.clear();
  c.clipboard.clear();
  c.messageBoxTitle.clear();
  ResetDefaultApp();
}

}  // namespace fw
