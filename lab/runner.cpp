// The runner drives the game the way a player would: clicks and keys are pushed as backend
// events, and the framework's own modal loop handles them. The script advances only when the
// framework would wait, so every command lands between two whole ticks.
#include "lab/runner.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "app/about_dlg.h"
#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "framework/ui/window.h"
#include "lab/output.h"
#include "lab/trace.h"
#include "lab/undrawn.h"
#include "res/game_resources.h"
#include "scores/score_dlg.h"

namespace lab {

namespace {

// The main dialog with the lab's eyes on it: it numbers the ticks of the current game and
// reports each one after it has run whole (a score dialog inside it included).
class LabDialog : public CGameDlg {
 public:
  std::function<void()> beforeTick;
  std::function<void()> afterTick;
  long tick = 0;
  bool inTick = false;  // while a tick runs (a score dialog of a clear opens inside it)

  void OnLabStart() {
    const bool newGame = !m_paused;
    CGameDlg::OnStart();
    if (newGame) tick = 0;
  }
  void OnTimer(UINT nIDEvent) {
    if (nIDEvent == kTickTimer && beforeTick) beforeTick();
    inTick = nIDEvent == kTickTimer;
    CGameDlg::OnTimer(nIDEvent);
    inTick = false;
    if (nIDEvent == kTickTimer) {
      ++tick;
      if (afterTick) afterTick();
    }
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LabDialog, CGameDlg)
ON_BN_CLICKED(IDC_START, OnLabStart)
ON_WM_TIMER()
END_MESSAGE_MAP()

// Input pushed as events only: the driver never runs the framework itself, so nothing it
// starts (a modal dialog) can call back into it.
class Input {
 public:
  explicit Input(fw::headless::HeadlessBackend& b) : m_b(b) {}

  void click(CWnd* wnd, CPoint client, int button) {
    CPoint s = client;
    wnd->ClientToScreen(&s);
    mouse(fw::Event::Type::MouseMove, s, 0);
    mouse(fw::Event::Type::MouseDown, s, button);
    mouse(fw::Event::Type::MouseUp, s, button);
  }
  // A click the game handled late: the press goes where it went down, and by the time it is
  // handled the cursor is where the game read it.
  void click(CWnd* wnd, const Command& c, int button) {
    click(wnd, CPoint(c.a, c.b), button);
    if (!c.readApart) return;
    CPoint read(c.readX, c.readY);
    wnd->ClientToScreen(&read);
    m_b.setCursor(read.x, read.y);
  }
  void moveTo(CWnd* wnd, CPoint client) {
    CPoint s = client;
    wnd->ClientToScreen(&s);
    mouse(fw::Event::Type::MouseMove, s, 0);
  }
  // A click at the centre of a control, as a player presses a button.
  bool press(CWnd* dialog, int id) {
    CWnd* item = dialog->GetDlgItem(id);
    if (!item || !item->IsWindowVisible()) return false;
    CRect r;
    item->GetClientRect(&r);
    click(item, CPoint(r.Width() / 2, r.Height() / 2), 1);
    return true;
  }
  void key(unsigned vk) { m_b.pushKey(vk); }
  void text(const std::string& utf8) { m_b.pushText(utf8); }

 private:
  void mouse(fw::Event::Type type, CPoint screen, int button) {
    fw::Event e;
    e.type = type;
    e.button = button;
    e.window = m_b.windowAt(screen.x, screen.y);
    if (const auto* w = m_b.window(e.window)) {
      e.x = screen.x - w->x;
      e.y = screen.y - w->y;
    }
    m_b.setCursor(screen.x, screen.y);
    m_b.pushEvent(e);
  }
  fw::headless::HeadlessBackend& m_b;
};

// What the driver does next, one step per call, so that each step's events are handled
// before the next one is decided.
class Driver {
 public:
  Driver(const CommandSource& source, const RunOptions& options, LabDialog& dlg,
         fw::headless::HeadlessBackend& backend, RunResult& result)
      : m_source(source), m_options(options), m_dlg(dlg), m_b(backend), m_in(backend), m_result(result) {
    for (const Shot& shot : options.shots) m_shots.push_back({shot, false, false});
  }

  void operator()(std::uint64_t /*deadline*/) {
    noteMessageBoxes();
    takeDueShots();
    if (CScoreDlg* score = fw::headless::FindWindow<CScoreDlg>()) {
      // No tick runs behind the board; its time is not taken from the ticks still to run.
      m_b.setTimeLimit(m_b.now());
      handleScoreDialog(score);
      return;
    }
    m_scoreSeen = nullptr;
    if (m_tickLimit) {
      m_b.setTimeLimit(*m_tickLimit);
      if (m_b.now() < *m_tickLimit) return;  // the clock still runs toward the limit
      m_tickLimit.reset();
    }
    // Commands that neither push input nor let time pass (clock, entry, shot) run at once,
    // so that every call ends with something for the framework to do.
    while (!m_b.hasPendingEvents() && !m_tickLimit) {
      if (!waiting() && m_options.onIdle) {
        std::vector<Command> more;
        m_options.onIdle(m_dlg, &more);
        m_pending.insert(m_pending.end(), more.begin(), more.end());
      }
      if (m_pending.empty()) {
        finish();
        return;
      }
      Command c = m_pending.front();
      m_pending.pop_front();
      run(c);
    }
  }

  bool failed() const { return !m_result.ok; }

  // Where the run stopped short of its commands: the tick command it was in, or the next.
  int stoppedAtLine() {
    if (m_tickLimit && m_b.now() < *m_tickLimit) return m_tickLine;
    return waiting() ? m_pending.front().line : 0;
  }

  // Screenshots after a tick wait until the tick's last paints are done (the count box
  // repaints after the tick's data exchange), so they show what a player sees between two
  // ticks.
  void tickDone(long tick) {
    for (PendingShot& p : m_shots)
      if (p.shot.tick == tick && inGame(p.shot)) p.due = true;
  }
  // The world as Start and the clicks before the first tick left it; a game begins.
  void firstTickBegins() {
    if (m_dlg.tick != 0) return;
    ++m_game;
    for (PendingShot& p : m_shots)
      if (p.shot.tick == 0 && inGame(p.shot)) p.due = true;
    takeDueShots();
  }
  void takeDueShots() {
    for (PendingShot& p : m_shots) {
      if (p.taken) continue;
      // A dialog that opens inside its tick is taken while it is open.
      const bool open = m_dlg.inTick && m_dlg.tick + 1 == p.shot.tick && inGame(p.shot) &&
                        p.shot.window != ShotWindow::Main && shotWindow(p.shot.window);
      if (!p.due && !open) continue;
      p.taken = true;
      CWnd* w = shotWindow(p.shot.window);
      std::string error;
      if (!w) {
        fail("after tick " + std::to_string(p.shot.tick) + " " + Describe(p.shot.window) + " is not open: nothing written to " +
             p.shot.path);
      } else if (!SaveShot(w, p.shot.path, &error)) {
        fail(error);
      }
    }
  }
  // The shots whose tick never came.
  void missedShots(std::vector<Shot>* missed) const {
    for (const PendingShot& p : m_shots)
      if (!p.taken) missed->push_back(p.shot);
  }

 private:
  struct PendingShot {
    Shot shot;
    bool due;
    bool taken;
  };
  bool inGame(const Shot& shot) const { return shot.game == 0 || shot.game == m_game; }
  long m_game = 0;  // the script's games begun so far; ticks restart at each

  static std::string Describe(ShotWindow window) {
    switch (window) {
      case ShotWindow::Main: return "the main dialog";
      case ShotWindow::Front: return "a window in front";
      case ShotWindow::Score: return "the score dialog";
      case ShotWindow::About: return "the About box";
      case ShotWindow::Message: return "a message box";
    }
    return "the window";
  }

  CWnd* shotWindow(ShotWindow window) {
    switch (window) {
      case ShotWindow::Main: return &m_dlg;
      case ShotWindow::Front: return front();
      case ShotWindow::Score: return fw::headless::FindWindow<CScoreDlg>();
      case ShotWindow::About: return fw::headless::FindWindow<CAboutDlg>();
      case ShotWindow::Message: {
        std::vector<CWnd*> all = fw::headless::TopLevelWindows();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
          if (fw::headless::IsMessageBox(*it)) return *it;
        return nullptr;
      }
    }
    return nullptr;
  }

  static bool SaveShot(CWnd* w, const std::string& path, std::string* error) {
    std::string png;
    if (!fw::headless::EncodePng(fw::headless::Snapshot(w), &png)) {
      *error = "cannot write " + path + ": the window has no picture";
      return false;
    }
    return WriteOutput(path, png, error);
  }

  // Every message box the game shows is reported, once: it is how the game tells of a fault.
  void noteMessageBoxes() {
    for (CWnd* w : fw::headless::TopLevelWindows()) {
      if (!fw::headless::IsMessageBox(w) || !w->m_hWnd) continue;
      if (m_boxesSeen.insert(w->m_hWnd->backendId).second)
        m_result.messages.push_back(fw::headless::MessageBoxText(w));
    }
  }

  void fail(const std::string& why) {
    if (m_result.ok) {
      m_result.ok = false;
      m_result.error = why;
    }
    m_pending.clear();
    m_sourceDone = true;
  }

  // Whether a command waits to run (pulled from the source when none is pending yet).
  bool waiting() {
    if (m_pending.empty() && !m_sourceDone) {
      Command c;
      if (m_source(&c)) m_pending.push_back(std::move(c));
      else m_sourceDone = true;
    }
    return !m_pending.empty();
  }

  // The window that takes a command's keys and presses: the front one.
  CWnd* front() {
    CWnd* w = fw::headless::ActiveWindow();
    return w ? w : &m_dlg;
  }

  void run(const Command& c) {
    switch (c.kind) {
      case Command::Kind::Clock: m_b.setLocalTime(c.a, c.b, c.c); break;
      case Command::Kind::Start: m_in.press(&m_dlg, IDC_START); break;
      case Command::Kind::Score: m_in.press(&m_dlg, IDC_SCORE); break;
      case Command::Kind::Tick:
        if (c.a > 0) {
          m_tickLine = c.line;
          m_tickLimit = m_b.now() + 100ull * static_cast<unsigned>(c.a);
          m_b.setTimeLimit(*m_tickLimit);
        }
        break;
      case Command::Kind::Left: m_in.click(&m_dlg, c, 1); break;
      case Command::Kind::Right: m_in.click(&m_dlg, c, 3); break;
      case Command::Kind::Cursor: m_in.moveTo(&m_dlg, CPoint(c.a, c.b)); break;
      case Command::Kind::Entry:
        m_entry = true;
        m_entryName = c.text;
        break;
      case Command::Kind::Press: m_in.press(front(), c.a); break;
      case Command::Kind::Key: m_in.key(KeyCode(c.text)); break;
      case Command::Kind::Type: m_in.text(c.text); break;
      case Command::Kind::Shot: {
        const ShotWindow window = static_cast<ShotWindow>(c.a);
        CWnd* w = shotWindow(window);
        std::string error;
        if (!w)
          fail("line " + std::to_string(c.line) + ": " + Describe(window) + " is not open: nothing written to " + c.text);
        else if (!SaveShot(w, c.text, &error))
          fail("line " + std::to_string(c.line) + ": " + error);
        break;
      }
      case Command::Kind::About: {
        m_dlg.PostMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        // A posted message is no event to the backend, which would take the loop for stuck
        // and send it Esc, closing the box as it opens; an Expose changes nothing and counts.
        fw::Event e;
        e.type = fw::Event::Type::Expose;
        e.window = m_b.frontWindow();
        m_b.pushEvent(e);
        break;
      }
    }
  }

  // A score dialog in front: after a clear it takes the pending entry; the commands that
  // talk to dialogs (press, key, type, shot) go to it; anything else closes it with "閉じる".
  void handleScoreDialog(CScoreDlg* score) {
    if (score != m_scoreSeen) {
      m_scoreSeen = score;
      ++m_result.scoreDialogs;
      m_entryStep = m_entry && score->m_allowEntry ? 1 : 0;
      if (m_entryStep) m_entry = false;
    }
    switch (m_entryStep) {
      case 1:
        m_in.press(score, IDC_NAME);  // the focus into the name edit
        m_entryStep = 2;
        return;
      case 2:
        // An empty name is a name too: the entry is the count and the stops alone.
        if (m_entryName.empty()) {
          m_in.press(score, IDC_ENTER);
          m_entryStep = 0;
          return;
        }
        m_in.text(m_entryName);
        m_entryStep = 3;
        return;
      case 3:
        m_in.press(score, IDC_ENTER);
        m_entryStep = 0;
        return;
      default: break;
    }
    const bool more = waiting();
    if (!more && !m_options.onIdle) ended();
    if (more) {
      const Command& c = m_pending.front();
      if (c.kind == Command::Kind::Press || c.kind == Command::Kind::Key ||
          c.kind == Command::Kind::Type || c.kind == Command::Kind::Shot) {
        Command next = c;
        m_pending.pop_front();
        run(next);
        return;
      }
    }
    // A message box over the score dialog (a file error) is closed first.
    CWnd* top = fw::headless::ActiveWindow();
    if (top && fw::headless::IsMessageBox(top)) {
      m_in.key(VK_RETURN);
      return;
    }
    m_in.press(score, IDCANCEL);
  }

  void ended() {
    if (m_ended) return;
    m_ended = true;
    if (m_options.onEnd) m_options.onEnd();
  }

  // End of the script: close whatever is in front, then the main dialog itself.
  void finish() {
    ended();
    CWnd* top = fw::headless::ActiveWindow();
    if (top && top != &m_dlg) {
      m_in.key(VK_ESCAPE);
      return;
    }
    // No tick ran: the dialog as it stands is the one before the first tick.
    if (m_result.totalTicks == 0) {
      for (PendingShot& p : m_shots)
        if (p.shot.tick == 0) p.due = true;
      takeDueShots();
    }
    m_dlg.EndDialog(IDOK);
  }

  const CommandSource& m_source;
  bool m_sourceDone = false;
  const RunOptions& m_options;
  LabDialog& m_dlg;
  fw::headless::HeadlessBackend& m_b;
  Input m_in;
  RunResult& m_result;
  std::deque<Command> m_pending;
  std::optional<std::uint64_t> m_tickLimit;  // while a tick command runs: when it ends
  int m_tickLine = 0;                        // and its line
  bool m_entry = false;
  std::string m_entryName;
  int m_entryStep = 0;
  CScoreDlg* m_scoreSeen = nullptr;
  std::vector<PendingShot> m_shots;
  std::set<fw::WindowId> m_boxesSeen;
  bool m_ended = false;
};

}  // namespace

void TickDone(long tick, const CGameDlg& dlg, const RunOptions& options, TraceFile& trace, RunResult& result) {
  ++result.totalTicks;
  if (dlg.m_cleared && result.clearTick == 0) result.clearTick = tick;
  trace.add(tick, dlg);
  if (options.onTick) options.onTick(tick, dlg);
}

namespace {

void RunDrawn(const CommandSource& source, const RunOptions& options, fw::headless::HeadlessBackend& backend,
              TraceFile& trace, RunResult& result) {
  LabDialog dlg;
  Driver driver(source, options, dlg, backend, result);
  dlg.beforeTick = [&] {
    driver.firstTickBegins();
    if (options.beforeTick) options.beforeTick(dlg.tick + 1, dlg);
  };
  dlg.afterTick = [&] {
    driver.tickDone(dlg.tick);
    TickDone(dlg.tick, dlg, options, trace, result);
  };
  backend.setTimeLimit(0);
  fw::headless::SetDriver(std::ref(driver));
  if (dlg.DoModal() == -1) {
    result.ok = false;
    result.error = "the main dialog could not be created";
  }
  fw::headless::SetDriver(nullptr);
  driver.missedShots(&result.missedShots);
  if (result.ok) result.stoppedAtLine = driver.stoppedAtLine();
  result.ticks = dlg.tick;
  result.count = dlg.m_count;
  result.cleared = dlg.m_cleared != FALSE;
  fw::ResetThreadState();
}

}  // namespace

namespace {

// A drawn run pulls its commands from source; an undrawn one is given its script whole.
RunResult RunWith(const CommandSource& source, const RunOptions& options, const Script* undrawn) {
  RunResult result;
  InstallGameResources();
  fw::headless::HeadlessBackend own;
  fw::headless::HeadlessBackend& backend = options.backend ? *options.backend : own;
  fw::ResetThreadState();
  fw::SetBackend(&backend);
  backend.setLocalTime(options.startHour, options.startMinute, options.startSecond);

  TraceFile trace;
  std::string traceError;
  if (!options.tracePath.empty() && !trace.open(options.tracePath, &traceError)) {
    result.ok = false;
    result.error = traceError;
    fw::SetBackend(nullptr);
    return result;
  }
  if (undrawn) {
    RunUndrawn(*undrawn, options, backend, trace, result);
  } else {
    RunDrawn(source, options, backend, trace, result);
  }
  if (!trace.commit(&traceError) && result.ok) {
    result.ok = false;
    result.error = traceError;
  }
  fw::SetBackend(nullptr);
  return result;
}

}  // namespace

RunResult RunScript(const Script& script, const RunOptions& options) {
  if (!options.draw) return RunWith(CommandSource(), options, &script);
  size_t next = 0;
  return RunScript(
      [&](Command* c) {
        if (next == script.commands.size()) return false;
        *c = script.commands[next++];
        return true;
      },
      options);
}

RunResult RunScript(const CommandSource& source, const RunOptions& options) {
  if (options.draw) return RunWith(source, options, nullptr);
  // Undrawn runs hold their script whole.
  Script script;
  for (Command c; source(&c);) script.commands.push_back(std::move(c));
  return RunWith(CommandSource(), options, &script);
}

}  // namespace lab
