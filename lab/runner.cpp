// The runner drives the game the way a player would: clicks and keys are pushed as backend
// events, and the framework's own modal loop handles them. The script advances only when the
// framework would wait, so every command lands between two whole ticks.
#include "lab/runner.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "lab/trace.h"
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

  void OnLabStart() {
    const bool newGame = !m_paused;
    CGameDlg::OnStart();
    if (newGame) tick = 0;
  }
  void OnTimer(UINT nIDEvent) {
    if (nIDEvent == kTickTimer && beforeTick) beforeTick();
    CGameDlg::OnTimer(nIDEvent);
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
  void key(unsigned vk) {
    fw::Event e;
    e.window = m_b.frontWindow();
    e.key = vk;
    e.type = fw::Event::Type::KeyDown;
    m_b.pushEvent(e);
    e.type = fw::Event::Type::KeyUp;
    m_b.pushEvent(e);
  }
  void text(const std::string& utf8) {
    fw::Event e;
    e.type = fw::Event::Type::Text;
    e.window = m_b.frontWindow();
    e.text = utf8;
    m_b.pushEvent(e);
  }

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
  Driver(const Script& script, const RunOptions& options, LabDialog& dlg,
         fw::headless::HeadlessBackend& backend, RunResult& result)
      : m_options(options), m_dlg(dlg), m_b(backend), m_in(backend), m_result(result),
        m_pending(script.commands.begin(), script.commands.end()) {}

  void operator()(std::uint64_t /*deadline*/) {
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
      if (m_pending.empty() && m_options.onIdle) {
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
      if (c.kind == Command::Kind::About) return;  // a posted message is progress too
    }
  }

  bool failed() const { return !m_result.ok; }

  // Screenshots wait until the tick's last paints are done (the count box repaints after
  // the tick's data exchange), so they show what a player sees between two ticks.
  void shotDue(const std::string& path) { m_dueShots.push_back(path); }
  void takeDueShots() {
    for (const std::string& path : m_dueShots) {
      if (!fw::headless::SavePng(fw::headless::Snapshot(&m_dlg), path)) fail("cannot write " + path);
    }
    m_dueShots.clear();
  }

 private:
  void fail(const std::string& why) {
    if (m_result.ok) {
      m_result.ok = false;
      m_result.error = why;
    }
    m_pending.clear();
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
          m_tickLimit = m_b.now() + 100ull * static_cast<unsigned>(c.a);
          m_b.setTimeLimit(*m_tickLimit);
        }
        break;
      case Command::Kind::Left: m_in.click(&m_dlg, CPoint(c.a, c.b), 1); break;
      case Command::Kind::Right: m_in.click(&m_dlg, CPoint(c.a, c.b), 3); break;
      case Command::Kind::Cursor: m_in.moveTo(&m_dlg, CPoint(c.a, c.b)); break;
      case Command::Kind::Entry:
        m_entry = true;
        m_entryName = c.text;
        break;
      case Command::Kind::Press: m_in.press(front(), c.a); break;
      case Command::Kind::Key: m_in.key(KeyCode(c.text)); break;
      case Command::Kind::Type: m_in.text(c.text); break;
      case Command::Kind::Shot:
        if (!fw::headless::SavePng(fw::headless::Snapshot(&m_dlg), c.text))
          fail("line " + std::to_string(c.line) + ": cannot write " + c.text);
        break;
      case Command::Kind::About:
        m_dlg.PostMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        break;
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
        if (!m_entryName.empty()) m_in.text(m_entryName);
        m_entryStep = 3;
        return;
      case 3:
        m_in.press(score, IDC_ENTER);
        m_entryStep = 0;
        return;
      default: break;
    }
    if (!m_pending.empty()) {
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

  // End of the script: close whatever is in front, then the main dialog itself.
  void finish() {
    CWnd* top = fw::headless::ActiveWindow();
    if (top && top != &m_dlg) {
      m_in.key(VK_ESCAPE);
      return;
    }
    m_dlg.EndDialog(IDOK);
  }

  const RunOptions& m_options;
  LabDialog& m_dlg;
  fw::headless::HeadlessBackend& m_b;
  Input m_in;
  RunResult& m_result;
  std::deque<Command> m_pending;
  std::optional<std::uint64_t> m_tickLimit;  // while a tick command runs: when it ends
  bool m_entry = false;
  std::string m_entryName;
  int m_entryStep = 0;
  CScoreDlg* m_scoreSeen = nullptr;
  std::vector<std::string> m_dueShots;
};

// Trace lines are gathered and written in large pieces.
class TraceFile {
 public:
  bool open(const std::string& path) {
    m_file = std::fopen(path.c_str(), "wb");
    return m_file != nullptr;
  }
  ~TraceFile() { close(); }
  bool close() {
    bool ok = flush();
    if (m_file && std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    return ok;
  }
  void add(long tick, const CGameDlg& dlg) {
    if (!m_file) return;
    AppendTraceLine(m_buffer, tick, dlg);
    if (m_buffer.size() > (1u << 20)) m_ok = flush() && m_ok;
  }
  bool ok() const { return m_ok; }

 private:
  bool flush() {
    if (!m_file || m_buffer.empty()) return true;
    bool ok = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size();
    m_buffer.clear();
    return ok;
  }
  std::FILE* m_file = nullptr;
  std::string m_buffer;
  bool m_ok = true;
};

}  // namespace

RunResult RunScript(const Script& script, const RunOptions& options) {
  RunResult result;
  InstallGameResources();
  fw::headless::HeadlessBackend backend;
  fw::ResetThreadState();
  fw::SetBackend(&backend);
  backend.setLocalTime(options.startHour, options.startMinute, options.startSecond);

  TraceFile trace;
  if (!options.tracePath.empty() && !trace.open(options.tracePath)) {
    result.ok = false;
    result.error = "cannot write the trace " + options.tracePath;
    fw::SetBackend(nullptr);
    return result;
  }
  {
    LabDialog dlg;
    Driver driver(script, options, dlg, backend, result);
    if (options.beforeTick) dlg.beforeTick = [&] { options.beforeTick(dlg.tick + 1, dlg); };
    dlg.afterTick = [&] {
      ++result.totalTicks;
      if (dlg.m_cleared && result.clearTick == 0) result.clearTick = dlg.tick;
      trace.add(dlg.tick, dlg);
      for (const Shot& s : options.shots)
        if (s.tick == dlg.tick) driver.shotDue(s.path);
      if (options.onTick) options.onTick(dlg.tick, dlg);
    };
    backend.setTimeLimit(0);
    fw::headless::SetDriver(std::ref(driver));
    if (dlg.DoModal() == -1) {
      result.ok = false;
      result.error = "the main dialog could not be created";
    }
    fw::headless::SetDriver(nullptr);
    result.ticks = dlg.tick;
    result.count = dlg.m_count;
    result.cleared = dlg.m_cleared != FALSE;
    fw::ResetThreadState();
  }
  if (!trace.close() || !trace.ok()) {
    if (result.ok) {
      result.ok = false;
      result.error = "cannot write the trace " + options.tracePath;
    }
  }
  fw::SetBackend(nullptr);
  return result;
}

}  // namespace lab
