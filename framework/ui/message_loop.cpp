// The thread's message loop. Each turn does the first thing that is waiting, in this order:
// a posted message, an input event from the backend, a paint, a due timer (the times but the
// last of a display frame's that run together go before the paints). When nothing is waiting
// it presents the framebuffers that changed and waits for input or the next timer.
// Timers are the lowest priority and never pile up: one WM_TIMER per due time at most, and one
// for all the times a timer missed unless the backend's clock lets it catch up on them.
#include <algorithm>

#include "framework/application.h"
#include "framework/file.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

constexpr UINT kMinimumTimerPeriod = 10;  // as the classic window system rounded up to

struct DispatchScope {
  explicit DispatchScope(Context& c, Window* w, const Msg& m) : context(c) {
    c.current.push_back(CurrentMessage{w, m});
    ++c.dispatchDepth;
  }
  ~DispatchScope() {
    --context.dispatchDepth;
    context.current.pop_back();
  }
  Context& context;
};

FW_OWN_CALL bool PaintOne() {
  Context& c = Ctx();
  for (Window* top : c.topLevels) {
    if (top->frameInvalid) {
      PaintFrame(top);
      return true;
    }
  }
  if (c.invalidCount <= 0) return false;
  // Parents before their controls, so that a control is drawn over its dialog.
  for (Window* top : c.topLevels) {
    if (top->invalid) {
      Validate(top);
      top->dirty = true;
      Send(top, WM_PAINT);
      return true;
    }
    for (Window* child : top->children) {
      if (child->invalid) {
        Validate(child);
        top->dirty = true;
        Send(child, WM_PAINT);
        return true;
      }
    }
  }
  return false;
}

std::uint64_t TimerCatchUp() {
  Backend* b = CurrentBackend();
  return b ? b->timerCatchUp() : 0;
}

// How long past its due time a timer due at least twice a display frame (a clock running
// fast) may wait for its wake-up: it is woken for once a frame, for as many of its times as the
// frame holds. The screen shows them no more often, and each wake-up of a sleeping core cools
// the caches the ticks run in. Only where the backend's clock is real (it lets timers catch
// up): a virtual clock, whose input comes at given times, wakes for each.
std::uint64_t FrameSlack(const Timer& t, std::uint64_t catchUp, std::uint64_t frame) {
  if (!catchUp || frame < 2 * static_cast<std::uint64_t>(t.period)) return 0;
  return (frame / t.period - 1) * t.period;
}

std::uint64_t PresentInterval() {
  Backend* b = CurrentBackend();
  return b ? b->presentInterval() : 0;
}

void PresentHeldTooLong();

// beforePaints: only a time of a timer whose times of a display frame run together (below)
// that is not the last one due: the paints wait for the last, since only what it leaves shows.
// The last waits behind them as any timer does, so that a loop whose ticks cannot keep up
// still paints, each time it gives up catching up.
FW_OWN_CALL bool FireDueTimer(bool beforePaints) {
  Context& c = Ctx();
  if (c.timers.empty()) return false;
  const std::uint64_t now = Now();
  size_t best = c.timers.size();
  for (size_t i = 0; i < c.timers.size(); ++i) {
    const Timer& t = c.timers[i];
    if (t.due > now) continue;
    if (best == c.timers.size() || t.due < c.timers[best].due ||
        (t.due == c.timers[best].due && t.order < c.timers[best].order)) {
      best = i;
    }
  }
  if (best == c.timers.size()) return false;
  Timer& t = c.timers[best];
  // The next time is one period on, due at once if the clock has passed it too: a wake-up a
  // little late runs each period it missed. A clock that ran further past several periods
  // gets one message, and the next time is the first one still to come.
  const std::uint64_t catchUp = TimerCatchUp();
  const std::uint64_t frameSlack = catchUp ? FrameSlack(t, catchUp, PresentInterval()) : 0;
  const std::uint64_t mayCatchUp = catchUp + frameSlack;
  std::uint64_t next = t.due + t.period;
  if (beforePaints && (frameSlack == 0 || next > now || now - t.due > mayCatchUp)) return false;
  if (next <= now && now - t.due > mayCatchUp) next = t.due + t.period * ((now - t.due) / t.period + 1);
  t.due = next;
  Window* w = t.window;
  const UINT id = t.id;
  Send(w, WM_TIMER, id);
  // Windows present when the loop idles. A loop whose timers take longer than their period
  // never idles (a fast speed on a slow machine), so what they draw must still reach the
  // screen now and then.
  PresentHeldTooLong();
  return true;
}

}  // namespace

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->alive || !w->cwnd) return 0;
  Context& c = *w->context;
  DispatchScope scope(c, w, Msg{message, wParam, lParam});
  // A copy: the observer may replace itself, and the window may go, while the handler runs.
  const auto observer = c.observer;
  CWnd* const view = w->cwnd;
  if (observer) observer(view, message, wParam, lParam, false);
  LRESULT result = 0;
  try {
    result = view->WindowProc(message, wParam, lParam);
  } catch (const CException& e) {
    // The rest of the handler is abandoned; the window stays as it is.
    e.ReportError();
  }
  // A view that went with its window during the handler (a menu's) is not shown again.
  if (observer) observer(w->alive && w->cwnd == view ? view : nullptr, message, wParam, lParam, true);
  return result;
}

void SetMessageObserver(MessageObserver observer) { Ctx().observer = std::move(observer); }

void Post(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->alive) return;
  w->context->posted.push_back(PostedMessage{w, message, wParam, lParam});
}

void InvalidateRect(Window* w, const CRect& r) {
  // A hidden window gets no paint; showing it invalidates it again.
  if (!w || !w->alive || !w->visible()) return;
  const CRect client(0, 0, ClientWidth(w), ClientHeight(w));
  CRect part(std::max(r.left, client.left), std::max(r.top, client.top),
             std::min(r.right, client.right), std::min(r.bottom, client.bottom));
  if (part.IsRectEmpty()) return;
  if (!w->invalid) {
    w->invalid = true;
    w->invalidRect = part;
    ++w->context->invalidCount;
    return;
  }
  CRect& u = w->invalidRect;
  u = CRect(std::min(u.left, part.left), std::min(u.top, part.top), std::max(u.right, part.right),
            std::max(u.bottom, part.bottom));
}

void Invalidate(Window* w) {
  if (!w) return;
  InvalidateRect(w, CRect(0, 0, ClientWidth(w), ClientHeight(w)));
}

void InvalidateFrame(Window* top) {
  if (top && top->alive && top->topLevel()) top->frameInvalid = true;
}

void Validate(Window* w) {
  if (!w || !w->invalid) return;
  w->paintRect = w->invalidRect;
  w->invalid = false;
  --w->context->invalidCount;
}

// PumpOne and Idle are calls of their own (framework/own_call.h): a modal loop is entered once
// and runs a whole game. What PumpOne does for each kind of message is one in turn.
FW_OWN_CALL bool PumpOne() {
  Context& c = Ctx();
  CollectDeadWindows();
  if (!c.posted.empty()) {
    const PostedMessage m = c.posted.front();
    c.posted.pop_front();
    Send(m.window, m.message, m.wParam, m.lParam);
    return true;
  }
  if (Backend* b = CurrentBackend()) {
    Event e;
    if (b->pollEvent(&e)) {
      HandleEvent(e);
      return true;
    }
  }
  if (FireDueTimer(true)) return true;
  if (PaintOne()) return true;
  if (FlashStep()) return true;
  return FireDueTimer(false);
}

namespace {

// Presents what was drawn, each window held back until `frames` display frames have passed
// since its last present; returns when the next window held back is due (UINT64_MAX: none is).
std::uint64_t PresentWindows(std::uint64_t frames) {
  Backend* b = CurrentBackend();
  if (!b) return UINT64_MAX;
  // A window DC still out holds back its last drawing's area; what it drew since the window
  // was last presented must show too.
  Context& c = Ctx();
  if (c.liveDcs > 0) {
    for (auto& slot : c.dcSlots) {
      if (slot->inUse) slot->dc()->flushDrawn();
    }
  }
  const std::uint64_t interval = b->presentInterval() * frames;
  const std::uint64_t now = interval ? b->now() : 0;
  std::uint64_t next = UINT64_MAX;
  for (Window* top : c.topLevels) {
    if ((!top->dirty && top->drawn.empty()) || !top->backendId) continue;
    if (interval && top->presentedOnce && now < top->presentedAt + interval) {
      next = std::min(next, top->presentedAt + interval);
      continue;
    }
    top->dirty = false;
    top->presentedAt = now;
    top->presentedOnce = true;
    if (b->usesChangedAreas()) {
      b->presentChanged(top->backendId, top->pixels.data(), top->rect.Width(), top->rect.Height(),
                        top->drawn.data(), static_cast<int>(top->drawn.size()));
      top->drawn.clear();
    } else {
      b->present(top->backendId, top->pixels.data(), top->rect.Width(), top->rect.Height());
    }
  }
  return next;
}

// Presents the windows drawn into that no present has shown for two display frames, from a
// loop that has had no time to idle. Without display frames every present is made when idle.
void PresentHeldTooLong() {
  Backend* b = CurrentBackend();
  const std::uint64_t interval = b ? 2 * b->presentInterval() : 0;
  if (!interval) return;
  // Most ticks: every window was presented within the frames; nothing more to look at.
  const std::uint64_t now = b->now();
  const Context& c = Ctx();
  for (const Window* top : c.topLevels) {
    if (!top->backendId || (top->presentedOnce && now < top->presentedAt + interval)) continue;
    if (top->dirty || !top->drawn.empty() || c.liveDcs > 0) {
      PresentWindows(2);
      return;
    }
  }
}

// When the loop must wake for its timers. A wake-up costs more than a tick: a timer that falls
// due several times within half of what the backend lets it catch up on is woken for at the
// last of those times, and they run together, still well within the catch-up; one due several
// times a display frame waits the longer of that and its frame's slack. A slower timer is
// woken for at its time.
std::uint64_t NextTimerWake() {
  const Context& c = Ctx();
  std::uint64_t wake = c.flashing ? c.flashDue : UINT64_MAX;
  if (c.timers.empty()) return wake;
  const std::uint64_t catchUp = TimerCatchUp();
  const std::uint64_t frame = catchUp ? PresentInterval() : 0;
  for (const Timer& t : c.timers) {
    wake = std::min(wake, t.due + std::max(catchUp / 2 / t.period * t.period, FrameSlack(t, catchUp, frame)));
  }
  return wake;
}

}  // namespace

// Each window at most once a display frame.
std::uint64_t PresentAll() { return PresentWindows(1); }

FW_OWN_CALL void Idle() {
  const std::uint64_t present = PresentAll();
  if (Backend* b = CurrentBackend()) b->waitUntil(std::min(NextTimerWake(), present));
}

void RunModalLoop(Window* w) {
  Context& c = Ctx();
  while (w->alive && !w->ended && !c.quitting) {
    if (!CurrentBackend()) break;
    if (!PumpOne()) Idle();
  }
}

std::uint64_t Now() {
  Backend* b = CurrentBackend();
  return b ? b->now() : 0;
}

UINT SetWindowTimer(Window* w, UINT id, UINT period) {
  if (!w || !w->alive) return 0;
  Context& c = Ctx();
  KillWindowTimer(w, id);
  const UINT p = std::max(period, kMinimumTimerPeriod);
  c.timers.push_back(Timer{w, id, p, Now() + p, c.timerOrder++});
  return id == 0 ? 1 : id;
}

bool KillWindowTimer(Window* w, UINT id) {
  auto& timers = Ctx().timers;
  const auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.window == w && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

void KillAllTimers(Window* w) {
  auto& timers = Ctx().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w; }),
               timers.end());
}

std::uint64_t NextTimerDue() {
  std::uint64_t due = UINT64_MAX;
  for (const Timer& t : Ctx().timers) due = std::min(due, t.due);
  if (Ctx().flashing) due = std::min(due, Ctx().flashDue);
  return due;
}

}  // namespace fw
