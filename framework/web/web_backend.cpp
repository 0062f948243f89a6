// The browser backend, in the order every backend reads: state, windows, present, events,
// time, then the page's own hooks. The page side (framework/web/desktop.js) keeps the canvases,
// their places, the caption drag and the input listeners; this side converts pixels and
// events and waits. See web_backend.h for what it does.
// Cannot: hold the keys the browser keeps for itself (Alt+Space, Ctrl+W): the system menu
// opens from the caption's icon instead; resize windows by their border.
// Needs: a page that defines Module.page (desktop.js) and a build with ASYNCIFY.
#include "framework/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "framework/platform/platform.h"
#include "framework/ui/window.h"
#include "framework/wnd.h"

namespace fw::web {
namespace {

// ---- state -----------------------------------------------------------------------------------

struct WebWindow {
  int width = 0;
  int height = 0;
  bool visible = false;
  std::uint64_t shownOrder = 0;
  WindowId owner = 0;  // kept below this window; 0: none
  std::vector<std::uint32_t> last;  // the last frame presented, 0x00RRGGBB
  std::vector<std::uint32_t> rgba;  // the same as the canvas takes it: R, G, B, A bytes
};

// One step of timed input played into the page (Play): the clock stands still between them.
struct Step {
  enum Kind { Clock, Tick, Click, Cursor, Press, Key };
  int kind = Tick;
  int a = 0;
  int b = 0;
  int c = 0;
};

// The page's calls. Each forwards to Module.page, so that this file holds no page logic.
EM_JS(void, JsCreate, (int id, int w, int h, int x, int y, const char* title),
      { Module.page.create(id, w, h, x, y, UTF8ToString(title)); });
EM_JS(void, JsDestroy, (int id), { Module.page.destroy(id); });
EM_JS(void, JsShow, (int id, int visible), { Module.page.show(id, visible != 0); });
EM_JS(void, JsRaise, (int id), { Module.page.raise(id); });
EM_JS(void, JsWaitCursor, (int on), { Module.page.waitCursor(on !== 0); });
EM_JS(void, JsMove, (int id, int x, int y), { Module.page.move(id, x, y); });
EM_JS(void, JsTitle, (int id, const char* title), { Module.page.title(id, UTF8ToString(title)); });
EM_JS(void, JsIcon, (int id, const void* rgba, int w, int h),
      { Module.page.icon(id, HEAPU8.slice(rgba, rgba + w * h * 4), w, h); });
EM_JS(void, JsDragArea, (int id, int x, int y, int w, int h), { Module.page.dragArea(id, x, y, w, h); });
// The frame rgba of w x h, of which the rectangle x0..x1, y0..y1 (ends excluded) changed.
EM_JS(void, JsPresent, (int id, const void* rgba, int w, int h, int x0, int y0, int x1, int y1),
      { Module.page.present(id, new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h, x0, y0, x1, y1); });
EM_JS(void, JsPosition, (int id, int* xy), {
  var p = Module.page.position(id);
  HEAP32[xy >> 2] = p[0];
  HEAP32[(xy >> 2) + 1] = p[1];
});
EM_JS(void, JsCursor, (int* xy), {
  var p = Module.page.cursor();
  HEAP32[xy >> 2] = p[0];
  HEAP32[(xy >> 2) + 1] = p[1];
});
EM_JS(void, JsScreen, (int* wh), {
  var s = Module.page.screen();
  HEAP32[wh >> 2] = s[0];
  HEAP32[(wh >> 2) + 1] = s[1];
});
EM_JS(void, JsTextInput, (int id, int on, int x, int y), { Module.page.textInput(id, on != 0, x, y); });
// Fills fields (type, window, x, y, button, key, shift, ctrl, alt, wheel) and text; 0: none.
EM_JS(int, JsPoll, (int* fields, char* text, int textSize), {
  var e = Module.page.poll();
  if (!e) return 0;
  var f = [e.type, e.window, e.x | 0, e.y | 0, e.button | 0, e.key | 0, e.shift ? 1 : 0, e.ctrl ? 1 : 0,
           e.alt ? 1 : 0, e.wheel | 0];
  for (var i = 0; i < f.length; i++) HEAP32[(fields >> 2) + i] = f[i];
  stringToUTF8(e.text ? e.text : "", text, textSize);
  return 1;
});
// Resolves when the page has an event or after ms (never, when ms < 0).
EM_ASYNC_JS(void, JsWait, (double ms), { await Module.page.wait(ms); });
EM_JS(void, JsWake, (void), { Module.page.wake(); });

constexpr int kFieldCount = 10;
constexpr int kTextSize = 4096;

class WebBackend;
WebBackend* g_backend = nullptr;

class WebBackend final : public Backend {
 public:
  WebBackend() { g_backend = this; }
  ~WebBackend() override { g_backend = nullptr; }

  // ---- windows -------------------------------------------------------------------------------

  WindowId createWindow(int width, int height, int screenX, int screenY, const std::string& title) override {
    const WindowId id = m_nextId++;
    WebWindow& w = m_windows[id];
    w.width = std::max(1, width);
    w.height = std::max(1, height);
    JsCreate(id, w.width, w.height, screenX, screenY, title.c_str());
    return id;
  }

  void destroyWindow(WindowId id) override {
    if (m_windows.erase(id) != 0) JsDestroy(id);
    for (auto& [other, w] : m_windows) {
      if (w.owner == id) w.owner = 0;
    }
  }

  void setOwner(WindowId id, WindowId owner, OwnedRole) override {
    WebWindow* w = find(id);
    if (!w) return;
    for (WindowId up = owner; up != 0; up = find(up) ? find(up)->owner : 0) {
      if (up == id) return;
    }
    w->owner = find(owner) ? owner : 0;
  }

  void showWindow(WindowId id, bool visible) override {
    WebWindow* w = find(id);
    if (!w) return;
    w->visible = visible;
    JsShow(id, visible ? 1 : 0);
    if (visible) toFront(id);
  }

  void raiseWindow(WindowId id) override {
    if (WebWindow* w = find(id); w && w->visible) toFront(id);
  }

  void setWaitCursor(bool on) override { JsWaitCursor(on ? 1 : 0); }

  void moveWindow(WindowId id, int screenX, int screenY) override {
    if (find(id)) JsMove(id, screenX, screenY);
  }

  void setTitle(WindowId id, const std::string& title) override {
    if (find(id)) JsTitle(id, title.c_str());
  }

  void setIcon(WindowId id, const PixelImage& image) override {
    if (!find(id) || image.width <= 0 || image.height <= 0) return;
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      const bool clear = i < image.transparent.size() && image.transparent[i];
      rgba[i] = clear ? 0 : 0xFF000000 | ToRgba(image.pixels[i]);
    }
    JsIcon(id, rgba.data(), image.width, image.height);
  }

  void setDragArea(WindowId id, int x, int y, int width, int height) override {
    if (find(id)) JsDragArea(id, x, y, width, height);
  }

  void windowPosition(WindowId id, int* screenX, int* screenY) override {
    int xy[2] = {0, 0};
    if (find(id)) JsPosition(id, xy);
    *screenX = xy[0];
    *screenY = xy[1];
  }

  void cursorPosition(int* screenX, int* screenY) override {
    if (m_playedCursor) {
      *screenX = m_playedCursorAt.x;
      *screenY = m_playedCursorAt.y;
      return;
    }
    int xy[2] = {0, 0};
    JsCursor(xy);
    *screenX = xy[0];
    *screenY = xy[1];
  }

  void screenSize(int* width, int* height) override {
    int wh[2] = {640, 480};
    JsScreen(wh);
    *width = wh[0];
    *height = wh[1];
  }

  // id to the front of the page, then the windows it owns over it in their order: a click
  // on a window never covers one it owns.
  void toFront(WindowId id) {
    find(id)->shownOrder = ++m_shownCounter;
    JsRaise(id);
    std::vector<std::pair<std::uint64_t, WindowId>> owned;
    for (const auto& [other, w] : m_windows) {
      if (w.owner == id) owned.emplace_back(w.shownOrder, other);
    }
    std::sort(owned.begin(), owned.end());
    for (const auto& [order, other] : owned) toFront(other);
  }

  // The front-most visible window whose rectangle holds the screen point; 0 for none.
  WindowId windowAt(int screenX, int screenY) {
    WindowId best = 0;
    std::uint64_t order = 0;
    for (const auto& [id, w] : m_windows) {
      if (!w.visible) continue;
      int x = 0;
      int y = 0;
      windowPosition(id, &x, &y);
      if (screenX < x || screenY < y || screenX >= x + w.width || screenY >= y + w.height) continue;
      if (best == 0 || w.shownOrder > order) {
        best = id;
        order = w.shownOrder;
      }
    }
    return best;
  }

  // ---- present -------------------------------------------------------------------------------

  // Only the rectangle around what changed goes to the canvas, and only the pixels that changed
  // are converted; only the areas the framework drew into are compared with the last frame.
  // A display frame of 60 Hz: the page shows no more, and a clock run faster presents less.
  std::uint64_t presentInterval() override { return 16; }

  void present(WindowId id, const std::uint32_t* pixels, int width, int height) override {
    const CRect whole(0, 0, width, height);
    presentChanged(id, pixels, width, height, &whole, 1);
  }

  bool usesChangedAreas() override { return true; }

  void presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height, const CRect* changed,
                      int count) override {
    WebWindow* w = find(id);
    if (!w || !pixels || width <= 0 || height <= 0) return;
    const std::size_t size = static_cast<std::size_t>(width) * height;
    const CRect whole(0, 0, width, height);
    const bool sameSize = w->last.size() == size && w->width == width;
    if (!sameSize) {
      // Every pixel is new; what the framework drew into since does not matter.
      w->last.assign(size, 0);
      w->rgba.assign(size, 0);
      changed = &whole;
      count = 1;
    }
    w->width = width;
    w->height = height;
    CRect box(width, height, 0, 0);  // around the pixels that changed
    for (int i = 0; i < count; ++i) {
      const CRect& c = changed[i];
      const int left = std::clamp(static_cast<int>(c.left), 0, width);
      const int right = std::clamp(static_cast<int>(c.right), left, width);
      const int top = std::clamp(static_cast<int>(c.top), 0, height);
      const int bottom = std::clamp(static_cast<int>(c.bottom), top, height);
      for (int y = top; y < bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width;
        int first = 0;
        int end = 0;
        if (!UpdateRow(pixels + at, w->last.data() + at, w->rgba.data() + at, left, right, !sameSize, &first, &end)) {
          continue;
        }
        box.left = std::min(static_cast<int>(box.left), first);
        box.right = std::max(static_cast<int>(box.right), end);
        box.top = std::min(static_cast<int>(box.top), y);
        box.bottom = std::max(static_cast<int>(box.bottom), y + 1);
      }
    }
    if (box.left >= box.right) return;
    JsPresent(id, w->rgba.data(), width, height, box.left, box.top, box.right, box.bottom);
  }

  // ---- events --------------------------------------------------------------------------------

  void textInput(WindowId id, bool on, int caretX, int caretY) override {
    JsTextInput(id, on ? 1 : 0, caretX, caretY);
  }

  bool pollEvent(Event* event) override {
    if (!m_played.empty()) {
      *event = std::move(m_played.front());
      m_played.pop_front();
      // The cursor is where the played input put it, until the page's own pointer moves.
      if (event->type == Event::Type::MouseMove) {
        int x = 0;
        int y = 0;
        windowPosition(event->window, &x, &y);
        m_playedCursor = true;
        m_playedCursorAt = CPoint(x + event->x, y + event->y);
      }
      return true;
    }
    int f[kFieldCount] = {};
    static char text[kTextSize];
    if (!JsPoll(f, text, kTextSize)) return false;
    *event = Event{};
    event->type = static_cast<Event::Type>(f[0]);
    event->window = f[1];
    event->x = f[2];
    event->y = f[3];
    event->button = f[4];
    event->key = static_cast<unsigned>(f[5]);
    event->shift = f[6] != 0;
    event->ctrl = f[7] != 0;
    event->alt = f[8] != 0;
    event->wheel = f[9];
    event->text = text;
    if (event->type == Event::Type::MouseMove || event->type == Event::Type::MouseDown) m_playedCursor = false;
    return true;
  }

  // ---- time ----------------------------------------------------------------------------------

  std::uint64_t now() override {
    if (m_virtual) return m_virtualNow;
    return static_cast<std::uint64_t>(emscripten_get_now() - m_realOffset);
  }

  // Each wake of the page costs the browser a task of its own, about a millisecond of the main
  // thread: a fast clock's ticks that fall due within a few milliseconds of each other run
  // after one wake (two at x16, none below), as a screen at 60 Hz would show them anyway.
  // Played input in virtual time must meet every tick at its own time, so there it is none.
  std::uint64_t timerCatchUp() override { return m_virtual ? 0 : 13; }

  void waitUntil(std::uint64_t deadline) override {
    if (!m_played.empty()) return;
    if (m_virtual && playStep(deadline)) return;
    const std::uint64_t t = now();
    if (deadline != UINT64_MAX && deadline <= t) return;
    JsWait(deadline == UINT64_MAX ? -1.0 : static_cast<double>(deadline - t));
  }

  LocalTime localTime() override {
    if (m_clockSet) {
      const std::uint64_t seconds = (m_clockBase + (now() - m_clockAt) / 1000) % 86400;
      return LocalTime{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                       static_cast<int>(seconds % 60)};
    }
    const std::tm local = platform::LocalTime();
    return LocalTime{local.tm_hour, local.tm_min, local.tm_sec};
  }

  // ---- timed input (the page's Play) ------------------------------------------------------------

  void play(const int* steps, int count) {
    for (int i = 0; i + 3 < count * 4; i += 4) m_steps.push_back(Step{steps[i], steps[i + 1], steps[i + 2], steps[i + 3]});
    if (!m_virtual && !m_steps.empty()) {
      m_virtualNow = now();
      m_virtual = true;
    }
    JsWake();
  }

  bool playing() const { return m_virtual; }

 private:
  // Takes the pixels of now[left..right) that differ from was (all of them when every one is
  // new) into was and, converted, into rgba; false when none did, else the first that did and
  // the end of the last. Equal pixels are skipped two at a time: a frame is mostly the last
  // one, and only what changed is converted.
  static bool UpdateRow(const std::uint32_t* now, std::uint32_t* was, std::uint32_t* rgba, int left, int right,
                        bool all, int* first, int* end) {
    *first = -1;
    auto take = [&](int x) {
      was[x] = now[x];
      rgba[x] = 0xFF000000 | ToRgba(now[x]);
      if (*first < 0) *first = x;
      *end = x + 1;
    };
    int x = left;
    for (; x + 2 <= right; x += 2) {
      std::uint64_t p = 0;
      std::uint64_t q = 0;
      std::memcpy(&p, now + x, 8);
      std::memcpy(&q, was + x, 8);
      if (p == q && !all) continue;
      if (all || now[x] != was[x]) take(x);
      if (all || now[x + 1] != was[x + 1]) take(x + 1);
    }
    if (x < right && (all || now[x] != was[x])) take(x);
    return *first >= 0;
  }

  static std::uint32_t ToRgba(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }

  // The period of the main window's shortest timer, the program's tick; 0 while it has none,
  // so that a tick played then lets no time pass.
  static std::uint64_t ProgramTimerPeriod() {
    CWinApp* app = AfxGetApp();
    const Window* main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    std::uint64_t period = 0;
    for (const Timer& t : Ctx().timers) {
      if (main && t.window == main && t.period > 0 && (period == 0 || t.period < period)) period = t.period;
    }
    return period;
  }

  WebWindow* find(WindowId id) {
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
  }

  // Runs the next step: moves the stopped clock toward a tick's end (never past deadline, so
  // every timer on the way fires in turn) or pushes a step's input. False when no step is
  // left: the clock runs again from where the steps left it.
  bool playStep(std::uint64_t deadline) {
    while (!m_steps.empty()) {
      const Step s = m_steps.front();
      switch (s.kind) {
        case Step::Clock:
          m_clockSet = true;
          m_clockBase = static_cast<std::uint64_t>(((s.a * 60 + s.b) * 60 + s.c) % 86400);
          m_clockAt = m_virtualNow;
          m_steps.pop_front();
          continue;
        case Step::Tick:
          if (m_tickTarget == 0) m_tickTarget = m_virtualNow + ProgramTimerPeriod() * static_cast<unsigned>(std::max(0, s.a));
          if (m_virtualNow < m_tickTarget) {
            m_virtualNow = std::min(deadline, m_tickTarget);
            if (m_virtualNow == m_tickTarget) {
              m_tickTarget = 0;
              m_steps.pop_front();
            }
            return true;
          }
          m_tickTarget = 0;
          m_steps.pop_front();
          continue;
        default:
          m_steps.pop_front();
          if (pushInput(s)) return true;
          continue;
      }
    }
    m_realOffset = emscripten_get_now() - static_cast<double>(m_virtualNow);
    m_virtual = false;
    return false;
  }

  // A step's input as the page would deliver it; false when it has nowhere to go.
  bool pushInput(const Step& s) {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    Window* active = Ctx().active;
    CWnd* front = active && active->alive && active->cwnd ? active->cwnd : main;
    CPoint p;
    switch (s.kind) {
      case Step::Click:
      case Step::Cursor:
        if (!main) return false;
        p = CPoint(s.a, s.b);
        main->ClientToScreen(&p);
        break;
      case Step::Press: {
        CWnd* item = front ? front->GetDlgItem(s.a) : nullptr;
        if (!item) return false;
        CRect r;
        item->GetWindowRect(&r);
        p = CPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
        break;
      }
      case Step::Key: {
        Event e;
        e.window = active && active->alive ? active->backendId : 0;
        e.key = static_cast<unsigned>(s.a);
        e.type = Event::Type::KeyDown;
        m_played.push_back(e);
        e.type = Event::Type::KeyUp;
        m_played.push_back(e);
        return true;
      }
      default:
        return false;
    }
    const WindowId id = windowAt(p.x, p.y);
    if (id == 0) return false;
    int x = 0;
    int y = 0;
    windowPosition(id, &x, &y);
    Event e;
    e.window = id;
    e.x = p.x - x;
    e.y = p.y - y;
    e.type = Event::Type::MouseMove;
    m_played.push_back(e);
    if (s.kind == Step::Cursor) return true;
    e.button = s.kind == Step::Click ? std::max(1, s.c) : 1;
    e.type = Event::Type::MouseDown;
    m_played.push_back(e);
    e.type = Event::Type::MouseUp;
    m_played.push_back(e);
    return true;
  }

  std::map<WindowId, WebWindow> m_windows;
  WindowId m_nextId = 1;
  std::uint64_t m_shownCounter = 0;
  std::deque<Event> m_played;  // input of played steps, before the page's own
  bool m_playedCursor = false;
  CPoint m_playedCursorAt;
  double m_realOffset = 0;     // real milliseconds minus now() while the clock runs
  bool m_virtual = false;
  std::uint64_t m_virtualNow = 0;
  std::uint64_t m_tickTarget = 0;
  std::deque<Step> m_steps;
  bool m_clockSet = false;     // a step set the time of day
  std::uint64_t m_clockBase = 0;
  std::uint64_t m_clockAt = 0;
};

}  // namespace

std::unique_ptr<Backend> OpenWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace fw::web

// ---- the page's hooks ------------------------------------------------------------------------------
extern "C" {

// Plays count steps of four numbers each (kind, a, b, c; Step's kinds) with the clock stopped;
// a Tick step lets a periods of the main window's timer pass.
EMSCRIPTEN_KEEPALIVE void fw_web_play(const int* steps, int count) {
  if (fw::web::g_backend) fw::web::g_backend->play(steps, count);
}

// Whether played steps are still running.
EMSCRIPTEN_KEEPALIVE int fw_web_playing() { return fw::web::g_backend && fw::web::g_backend->playing() ? 1 : 0; }

// The text of control id of the main window (UTF-8, cut to size); 0 when there is none.
EMSCRIPTEN_KEEPALIVE int fw_web_control_text(int id, char* out, int size) {
  CWnd* main = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
  CWnd* item = main ? main->GetDlgItem(id) : nullptr;
  if (!item || size <= 0) return 0;
  CString text;
  item->GetWindowText(text);
  const std::string s(text);
  const std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return 1;
}

// The centre of control id of the window in front, logical screen pixels, in xy; 0 when
// there is no such control.
EMSCRIPTEN_KEEPALIVE int fw_web_control_point(int id, int* xy) {
  fw::Window* active = fw::Ctx().active;
  CWnd* front = active && active->alive ? active->cwnd : nullptr;
  if (!front && AfxGetApp()) front = AfxGetApp()->m_pMainWnd;
  CWnd* item = front ? front->GetDlgItem(id) : nullptr;
  if (!item || !item->IsWindowVisible()) return 0;
  CRect r;
  item->GetWindowRect(&r);
  xy[0] = r.left + r.Width() / 2;
  xy[1] = r.top + r.Height() / 2;
  return 1;
}
}
