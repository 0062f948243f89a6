// The game's page: the application on the browser backend, behind a clock the page can run
// faster or hold, and what the page shows beside the game: a row of fitness counts a tick for
// the chart, the recording of every game (the native recorder's, through the framework's
// messages) and the replay of each board entry kept beside the board in /board. The page's
// scripts (web/*.js) call the hooks at the end; the game itself is the same without them.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game_dlg.h"
#include "display/sprite_slots.h"
#include "framework/application.h"
#include "framework/backend/clock_backend.h"
#include "framework/draw/raster.h"
#include "framework/web/stored_files.h"
#include "framework/web/web_backend.h"
#include "lab/trace.h"
#include "replay/board_replays.h"
#include "replay/fitness_rows.h"
#include "replay/recorder.h"

namespace {

EM_JS(void, JsEnded, (int status), { Module.page.ended(status); });
EM_JS(void, JsGameStarted, (void), { if (Module.game) Module.game.started(); });
// tick, count, cleared, then the creatures at fitness 0..8.
EM_JS(void, JsFitnessRow, (const int* row), {
  if (Module.game) Module.game.row(HEAP32.slice(row >> 2, (row >> 2) + 12));
});
EM_JS(void, JsHeld, (int tick), { if (Module.game) Module.game.held(tick); });
EM_JS(void, JsEntryKept, (const char* path), { if (Module.game) Module.game.entryKept(UTF8ToString(path)); });

class GamePage {
 public:
  explicit GamePage(fw::Backend& web)
      : m_clock(web, 1.0, std::nullopt),
        m_recorder(nullptr, Reads(), [](int count, const std::string& name, const std::string& script) {
          const std::string path = replay::KeepReplay(replay::kReplayFolder, count, name, script);
          if (!path.empty()) JsEntryKept(path.c_str());
        }) {}

  fw::ClockBackend& clock() { return m_clock; }

  void observe(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled) {
    m_recorder.observe(wnd, message, wParam, lParam, handled);
    auto* main = dynamic_cast<CGameDlg*>(wnd);
    if (!main) return;
    m_main = main;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_START) {
      if (!handled) {
        m_startsGame = !main->m_paused;
      } else if (m_startsGame) {
        m_tick = 0;
        m_rows.clear();
        m_trace.clear();
        JsGameStarted();
        row(*main);  // the world Start made
      }
    } else if (message == WM_TIMER && wParam == kTickTimer && !handled) {
      m_tickBegan = m_clock.now();
    } else if (message == WM_TIMER && wParam == kTickTimer && !m_rows.empty()) {
      ++m_tick;
      row(*main);
      if (m_tracing) lab::AppendTraceLine(m_trace, m_tick, *main);
      if (m_tick == m_holdAt) {
        m_clock.holdAt(m_tickBegan);  // the next tick is due after that, whatever this one took
        JsHeld(static_cast<int>(m_tick));
      }
    }
  }

  void finish() { m_recorder.finish(); }

  std::string fitnessCsv() const {
    std::string csv = replay::FitnessCsvHeader();
    for (const replay::FitnessRow& r : m_rows) csv += replay::FitnessCsvLine(r);
    return csv;
  }
  // The current game as a recording of its own, whole up to now.
  std::string gameScript() const { return m_recorder.gameScript() + replay::kEndNote + "\n"; }
  long tick() const { return m_tick; }
  void holdAt(long tick) { m_holdAt = tick; }
  void traceOn() {
    m_tracing = true;
    m_trace.clear();
  }
  const std::string& trace() const { return m_trace; }

 private:
  replay::HandlerReads Reads() {
    replay::HandlerReads reads;
    reads.timeOfDay = [this] { return m_clock.lastLocalTime(); };
    reads.cursor = [this] {
      CPoint p;
      m_clock.lastCursor(&p.x, &p.y);
      return p;
    };
    return reads;
  }

  void row(const CGameDlg& dlg) {
    m_rows.push_back(replay::ReadFitnessRow(m_tick, dlg));
    const replay::FitnessRow& r = m_rows.back();
    int flat[12] = {static_cast<int>(r.tick), r.count, r.cleared ? 1 : 0};
    for (int f = 0; f <= kMaxFitness; ++f) flat[3 + f] = r.creatures[static_cast<size_t>(f)];
    JsFitnessRow(flat);
  }

  fw::ClockBackend m_clock;
  replay::Recorder m_recorder;
  CGameDlg* m_main = nullptr;
  bool m_startsGame = false;
  long m_tick = 0;
  long m_holdAt = -1;
  std::uint64_t m_tickBegan = 0;
  std::vector<replay::FitnessRow> m_rows;  // the current game's, from its Start
  bool m_tracing = false;
  std::string m_trace;
};

GamePage* g_page = nullptr;
std::string g_text;  // what the last hook that returns text returned

const char* Text(std::string text) {
  g_text = std::move(text);
  return g_text.c_str();
}

}  // namespace

int main() {
  std::string hint;
  if (!fw::Font::JapaneseFontAvailable(&hint)) {
    std::fprintf(stderr, "poterin: no Japanese font. %s\n", hint.c_str());
    JsEnded(1);
    return 1;
  }
  fw::SetFileSystem(&fw::web::StoredFileSystem());
  std::unique_ptr<fw::Backend> backend = fw::web::OpenWebBackend();
  GamePage page(*backend);
  g_page = &page;
  fw::SetBackend(&page.clock());
  fw::SetMessageObserver([&](CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled) {
    page.observe(wnd, message, wParam, lParam, handled);
  });
  const int status = fw::RunApplication();
  fw::SetMessageObserver(nullptr);
  fw::SetBackend(nullptr);
  page.finish();
  g_page = nullptr;
  JsEnded(status);
  return status;
}

// ---- the page's hooks ---------------------------------------------------------------------------
extern "C" {

// The clock runs speed times as fast from now on; 0 holds it. The page wakes the wait.
EMSCRIPTEN_KEEPALIVE void poterin_set_speed(double speed) {
  if (g_page) g_page->clock().setSpeed(speed);
}
EMSCRIPTEN_KEEPALIVE double poterin_speed() { return g_page ? g_page->clock().speed() : 1.0; }

// Holds the clock as soon as the current game's tick reaches tick (-1: never).
EMSCRIPTEN_KEEPALIVE void poterin_hold_at(int tick) {
  if (g_page) g_page->holdAt(tick);
}
// Where the main dialog's client pixel (0, 0) is on the screen, in xy; 0 before it opens.
EMSCRIPTEN_KEEPALIVE int poterin_client_origin(int* xy) {
  CWnd* main = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
  if (!main) return 0;
  CPoint p(0, 0);
  main->ClientToScreen(&p);
  xy[0] = p.x;
  xy[1] = p.y;
  return 1;
}

// Ticks of the current game since its Start.
EMSCRIPTEN_KEEPALIVE int poterin_tick() { return g_page ? static_cast<int>(g_page->tick()) : 0; }

// The body colour of the creatures at each fitness 0..8 (0x00RRGGBB), as the sprites are drawn.
EMSCRIPTEN_KEEPALIVE void poterin_fitness_colours(int* out) {
  for (int f = 0; f <= kMaxFitness; ++f) {
    CBitmap sprite;
    sprite.LoadBitmap(SpriteResourceId(CGameDlg::SpriteSetBase(f)));
    const fw::PixelImage* image = sprite.image();
    out[f] = image ? static_cast<int>(image->pixels[static_cast<size_t>(kCreatureSpriteSize / 2 * image->width +
                                                                        kCreatureSpriteSize / 2)])
                   : 0;
  }
}

// The current game's fitness rows as `poterin-lab run --fitness` writes them.
EMSCRIPTEN_KEEPALIVE const char* poterin_fitness_csv() { return Text(g_page ? g_page->fitnessCsv() : ""); }
// The current game's recording, from its Start, ended with the end note.
EMSCRIPTEN_KEEPALIVE const char* poterin_game_script() { return Text(g_page ? g_page->gameScript() : ""); }

// From now on the page keeps the per-tick trace of the current game (lab/trace.h), for tests.
EMSCRIPTEN_KEEPALIVE void poterin_trace_on() {
  if (g_page) g_page->traceOn();
}
EMSCRIPTEN_KEEPALIVE const char* poterin_trace() { return Text(g_page ? g_page->trace() : ""); }
}
