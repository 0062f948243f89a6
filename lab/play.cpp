#include "lab/play.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/game_dlg.h"
#include "framework/headless/headless.h"
#include "framework/ui/window.h"
#include "lab/runner.h"
#include "replay/board_copy.h"
#include "script/script.h"

namespace lab {

namespace {

constexpr double kDialogStepMs = 400;     // a score board's steps, at speed 1, so they can be seen
constexpr std::uint64_t kMarkerMs = 600;  // how long a click's marker stays
constexpr std::uint64_t kBehindMs = 250;  // further behind than this, the pace starts afresh
constexpr int kMarkerRadius = 7;

// The headless game's windows, shown on the display.
class Viewer : public fw::headless::HeadlessBackend {
 public:
  Viewer(fw::Backend& screen, double speed, int screenWidth, int screenHeight)
      : HeadlessBackend(screenWidth, screenHeight), m_screen(screen), m_speed(speed), m_realStart(screen.now()) {}

  fw::WindowId createWindow(int width, int height, int screenX, int screenY, const std::string& title) override {
    const fw::WindowId id = HeadlessBackend::createWindow(width, height, screenX, screenY, title);
    m_shown[id] = Shown{m_screen.createWindow(width, height, screenX, screenY, title)};
    return id;
  }
  void destroyWindow(fw::WindowId id) override {
    HeadlessBackend::destroyWindow(id);
    auto it = m_shown.find(id);
    if (it == m_shown.end()) return;
    m_screen.destroyWindow(it->second.id);
    m_shown.erase(it);
  }
  void setOwner(fw::WindowId id, fw::WindowId owner, fw::OwnedRole role) override {
    HeadlessBackend::setOwner(id, owner, role);
    auto* s = find(id);
    auto* o = find(owner);
    if (s && o) m_screen.setOwner(s->id, o->id, role);
  }
  void raiseWindow(fw::WindowId id) override {
    HeadlessBackend::raiseWindow(id);
    if (auto* s = find(id)) m_screen.raiseWindow(s->id);
  }
  void setWaitCursor(bool on) override {
    HeadlessBackend::setWaitCursor(on);
    m_screen.setWaitCursor(on);
  }
  void showWindow(fw::WindowId id, bool visible) override {
    HeadlessBackend::showWindow(id, visible);
    if (auto* s = find(id)) m_screen.showWindow(s->id, visible);
  }
  void moveWindow(fw::WindowId id, int screenX, int screenY) override {
    HeadlessBackend::moveWindow(id, screenX, screenY);
    if (auto* s = find(id)) m_screen.moveWindow(s->id, screenX, screenY);
  }
  void setTitle(fw::WindowId id, const std::string& title) override {
    HeadlessBackend::setTitle(id, title);
    if (auto* s = find(id)) m_screen.setTitle(s->id, title);
  }
  void setIcon(fw::WindowId id, const fw::PixelImage& image) override {
    HeadlessBackend::setIcon(id, image);
    if (auto* s = find(id)) m_screen.setIcon(s->id, image);
  }
  void setDragArea(fw::WindowId id, int x, int y, int width, int height) override {
    HeadlessBackend::setDragArea(id, x, y, width, height);
    if (auto* s = find(id)) m_screen.setDragArea(s->id, x, y, width, height);
  }
  void present(fw::WindowId id, const std::uint32_t* pixels, int width, int height) override {
    HeadlessBackend::present(id, pixels, width, height);
    if (auto* s = find(id)) {
      s->pixels = pixels;
      s->width = width;
      s->height = height;
      show(id);
    }
  }
  bool pollEvent(fw::Event* event) override {
    if (!HeadlessBackend::pollEvent(event)) return false;
    if (event->type == fw::Event::Type::MouseDown) {
      // The script's click: marked where it went down (the cursor may be elsewhere already).
      Mark m;
      const WindowState* w = window(event->window);
      m.x = event->x + (w ? w->x : 0);
      m.y = event->y + (w ? w->y : 0);
      m.right = event->button == 3;
      m.until = m_screen.now() + kMarkerMs;
      m.window = event->window;
      m_marks.push_back(m);
      show(m.window);
    }
    return true;
  }
  void waitUntil(std::uint64_t deadline) override {
    const std::uint64_t before = now();
    HeadlessBackend::waitUntil(deadline);
    if (m_stopped) return;
    if (now() > before) {
      pace(now());
    } else if (CWnd* front = fw::headless::ActiveWindow(); front && !dynamic_cast<CGameDlg*>(front)) {
      // A board in front: its steps take no game time, so they get a moment of their own.
      pause(static_cast<std::uint64_t>(kDialogStepMs / m_speed));
    }
  }

  // The end of the script: the last picture until the player stops watching.
  void hold() {
    while (!m_stopped) {
      screenEvents();
      if (m_stopped) break;
      m_screen.waitUntil(m_marks.empty() ? UINT64_MAX : nextMarkEnd());
    }
  }
  bool stopped() const { return m_stopped; }

 private:
  struct Mark {
    int x = 0;  // screen point
    int y = 0;
    bool right = false;
    std::uint64_t until = 0;  // on the display's clock
    fw::WindowId window = 0;
  };
  struct Shown {
    fw::WindowId id = 0;
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
  };
  Shown* find(fw::WindowId id) {
    auto it = m_shown.find(id);
    return it == m_shown.end() ? nullptr : &it->second;
  }

  // Waits until the display's clock has caught up with the game's.
  void pace(std::uint64_t gameTime) {
    const auto due = [&] { return m_realStart + static_cast<std::uint64_t>(static_cast<double>(gameTime) / m_speed); };
    if (m_screen.now() > due() + kBehindMs) m_realStart = m_screen.now() - static_cast<std::uint64_t>(static_cast<double>(gameTime) / m_speed);
    while (!m_stopped) {
      screenEvents();
      const std::uint64_t t = m_screen.now();
      if (m_stopped || t >= due()) break;
      m_screen.waitUntil(m_marks.empty() ? due() : std::min(due(), nextMarkEnd()));
    }
  }
  void pause(std::uint64_t ms) {
    const std::uint64_t until = m_screen.now() + ms;
    while (!m_stopped && m_screen.now() < until) {
      screenEvents();
      m_screen.waitUntil(until);
    }
    // The game's clock stood still meanwhile; its pace goes on from here.
    m_realStart += ms;
  }

  // The player's input: only what stops watching counts.
  void screenEvents() {
    fw::Event e;
    while (m_screen.pollEvent(&e)) {
      switch (e.type) {
        case fw::Event::Type::Close:
        case fw::Event::Type::Quit: stop(); break;
        case fw::Event::Type::KeyDown:
          if (e.key == VK_ESCAPE || e.key == VK_RETURN) stop();
          break;
        case fw::Event::Type::MouseDown:
          if (e.button == 1 && onExitControl(e)) stop();
          break;
        case fw::Event::Type::Expose:
          for (auto& [id, s] : m_shown)
            if (s.id == e.window) show(id);
          break;
        default: break;
      }
    }
    // Marks that have had their time go, and their windows are shown without them.
    const std::uint64_t t = m_screen.now();
    std::vector<fw::WindowId> cleared;
    for (auto it = m_marks.begin(); it != m_marks.end();) {
      if (it->until > t) {
        ++it;
        continue;
      }
      cleared.push_back(it->window);
      it = m_marks.erase(it);
    }
    for (fw::WindowId id : cleared) show(id);
  }

  // A press on "終了" or on the close box of the main dialog.
  bool onExitControl(const fw::Event& e) {
    CGameDlg* main = fw::headless::FindWindow<CGameDlg>();
    if (!main || !main->m_hWnd) return false;
    const Shown* s = find(main->m_hWnd->backendId);
    if (!s || s->id != e.window) return false;
    if (fw::CloseBoxRect(main->m_hWnd).PtInRect(CPoint(e.x, e.y))) return true;
    CWnd* exitButton = main->GetDlgItem(IDOK);
    if (!exitButton) return false;
    CRect button, dialog;
    exitButton->GetWindowRect(&button);
    main->GetWindowRect(&dialog);
    return button.PtInRect(CPoint(dialog.left + e.x, dialog.top + e.y));
  }

  void stop() {
    if (m_stopped) return;
    m_stopped = true;
    fw::Event quit;
    quit.type = fw::Event::Type::Quit;
    pushEvent(quit);
  }

  // The window's picture, with the marks of the clicks on it over it while they last.
  void show(fw::WindowId id) {
    Shown* s = find(id);
    if (!s || !s->pixels) return;
    bool marked = false;
    for (const Mark& m : m_marks) marked = marked || m.window == id;
    if (!marked) {
      m_screen.present(s->id, s->pixels, s->width, s->height);
      return;
    }
    m_copy.assign(s->pixels, s->pixels + static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
    const fw::headless::HeadlessBackend::WindowState* w = window(id);
    const int outer = (kMarkerRadius + 1) * (kMarkerRadius + 1), inner = (kMarkerRadius - 2) * (kMarkerRadius - 2);
    for (const Mark& m : m_marks) {
      if (m.window != id) continue;
      // A ring with a white rim, so that it shows on the white field and on the creatures.
      const int cx = m.x - (w ? w->x : 0), cy = m.y - (w ? w->y : 0);
      const std::uint32_t ring = m.right ? 0x2060FF : 0xFF2020;
      for (int dy = -kMarkerRadius - 1; dy <= kMarkerRadius + 1; ++dy) {
        for (int dx = -kMarkerRadius - 1; dx <= kMarkerRadius + 1; ++dx) {
          const int x = cx + dx, y = cy + dy, d2 = dx * dx + dy * dy;
          if (x < 0 || y < 0 || x >= s->width || y >= s->height || d2 > outer || d2 < inner) continue;
          m_copy[static_cast<size_t>(y) * static_cast<size_t>(s->width) + static_cast<size_t>(x)] =
              d2 >= kMarkerRadius * kMarkerRadius ? 0xFFFFFF : ring;
        }
      }
    }
    m_screen.present(s->id, m_copy.data(), s->width, s->height);
  }

  std::uint64_t nextMarkEnd() const {
    std::uint64_t end = UINT64_MAX;
    for (const Mark& m : m_marks) end = std::min(end, m.until);
    return end;
  }

  fw::Backend& m_screen;
  double m_speed;
  std::uint64_t m_realStart;
  std::map<fw::WindowId, Shown> m_shown;
  std::vector<std::uint32_t> m_copy;
  bool m_stopped = false;
  std::vector<Mark> m_marks;  // the clicks of the last moment
};

}  // namespace

bool CheckPlayable(std::string* text, const std::string& name, const char* me, long tickLimit) {
  std::string error;
  if (lab::CheckRecording(*text, tickLimit, &error)) return true;
  // A recording cut short (a crash) may end in half a line: it plays up to the last whole one.
  const size_t lastNewline = text->rfind('\n');
  std::string why;
  const bool cutLine = !text->empty() && text->back() != '\n' && lastNewline != std::string::npos;
  if (!cutLine || !lab::CheckRecording(std::string_view(*text).substr(0, lastNewline + 1), tickLimit, &why)) {
    std::fprintf(stderr, "%s: %s: %s\n", me, name.c_str(), error.c_str());
    return false;
  }
  text->resize(lastNewline + 1);
  std::fprintf(stderr, "%s: %s ends in half a line; it plays up to the last whole one\n", me, name.c_str());
  return true;
}

int PlayOnScreen(const std::string& text, double speed, fw::Backend& screen, const char* me) {
  int width = 0, height = 0;
  screen.screenSize(&width, &height);
  Viewer viewer(screen, speed, width, height);
  lab::RunOptions options;
  options.backend = &viewer;
  options.onEnd = [&] { viewer.hold(); };
  // The player's board as it is now, in memory: what the replay enters stays there.
  replay::BoardCopy board;
  board.put("seiseki.sco", replay::BlankBoard());
  board.copyFromDisk("seiseki.sco");
  fw::FileSystem* before = fw::SetFileSystem(&board);
  lab::ScriptReader reader(text);
  const lab::RunResult result = lab::RunScript([&](lab::Command* c) { return reader.next(c); }, options);
  fw::SetFileSystem(before);
  if (!result.ok) {
    std::fprintf(stderr, "%s: %s\n", me, result.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lab
