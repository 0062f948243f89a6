#include "replay/recorder.h"

#include <cstdio>
#include <cstring>

#include "app/game_dlg.h"
#include "framework/ctime.h"
#include "framework/ui/window.h"
#include "scores/score_dlg.h"
#include "script/numbers.h"
#include "script/script.h"

namespace replay {

namespace {

std::string Format(lab::Command::Kind kind, int a = 0, int b = 0, int c = 0, const std::string& text = "") {
  return lab::FormatCommand(lab::MakeCommand(kind, a, b, c, text));
}

std::string ControlText(CWnd* dialog, int id) {
  CString text;
  if (CWnd* item = dialog->GetDlgItem(id)) item->GetWindowText(text);
  return text.str();
}

// Clicks reach the game as WM_?BUTTONDOWN on the main dialog itself (not on a control).
bool IsClick(UINT message) { return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN; }

}  // namespace

Recorder::Recorder(ScriptFile* file, HandlerReads reads, EntryKept onEntry)
    : m_file(file), m_reads(std::move(reads)), m_onEntry(std::move(onEntry)) {
  if (!m_reads.timeOfDay) {
    m_reads.timeOfDay = [] {
      CTime t = CTime::GetCurrentTime();
      return fw::LocalTime{t.GetHour(), t.GetMinute(), t.GetSecond()};
    };
  }
  if (!m_reads.cursor) {
    m_reads.cursor = [] {
      CPoint p;
      GetCursorPos(&p);
      return p;
    };
  }
}

void Recorder::line(const std::string& text) {
  if (m_file) m_file->line(text);
  m_game.line(text);
}

void Recorder::note(const std::string& text) {
  if (m_file) m_file->line(text);
  m_game.line(text);
}

void Recorder::tick() {
  if (m_file) m_file->tick();
  m_game.tick();
}

void Recorder::observe(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled) {
  using Kind = lab::Command::Kind;
  if (!wnd) return;
  if (auto* main = dynamic_cast<CGameDlg*>(wnd)) {
    if (message == WM_TIMER && wParam == kTickTimer) {
      m_inTick = !handled;
      m_clearNoted = false;
      if (!handled) tick();
    } else if (IsClick(message) && handled) {
      // Where it went down, and where the game read the cursor when that is elsewhere (the
      // game was busy while the player moved on): a replay presses the same window, the
      // handler reads the same point.
      lab::Command click;
      click.kind = message == WM_LBUTTONDOWN ? Kind::Left : Kind::Right;
      const CPoint down = fw::PointFromParam(lParam);
      CPoint read = m_reads.cursor();
      main->ScreenToClient(&read);
      click.a = down.x;
      click.b = down.y;
      click.readApart = read != down;
      click.readX = read.x;
      click.readY = read.y;
      line(lab::FormatCommand(click));
    } else if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      const int id = LOWORD(wParam);
      if (id == IDC_START && !handled) {
        m_startsGame = !main->m_paused;
      } else if (id == IDC_START) {
        // A new game's script begins with the time its Start read; a resumed game goes on.
        if (m_startsGame) {
          m_game.clear();
          const fw::LocalTime t = m_reads.timeOfDay();
          line(Format(Kind::Clock, t.hour, t.minute, t.second));
        }
        line(Format(Kind::Start));
      } else if (id == IDC_SCORE && !handled) {
        line(Format(Kind::Score));
      }
    }
    return;
  }
  auto* score = dynamic_cast<CScoreDlg*>(wnd);
  if (!score) return;
  if (message == WM_INITDIALOG && handled && score->m_allowEntry && m_inTick && !m_clearNoted) {
    m_clearNoted = true;  // the board opens again after Enter; the game was cleared once
    // Opened for a cleared game: m_score is the count before the tick that cleared it.
    note("# clear at count " + std::to_string(score->m_score + 1));
    return;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return;
  switch (LOWORD(wParam)) {
    case IDC_ENTER:
      if (!handled) {
        // The name as it stands when the entry is made, typed into a fresh edit on replay.
        m_typedName = ControlText(score, IDC_NAME);
        line(Format(Kind::Press, IDC_NAME));
        if (!m_typedName.empty()) line(Format(Kind::Type, 0, 0, 0, m_typedName));
        line(Format(Kind::Press, IDC_ENTER));
      } else if (CWnd* enter = score->GetDlgItem(IDC_ENTER); enter && !enter->IsWindowEnabled()) {
        // The board took it (a failed save leaves the button enabled).
        note(EntryNote(score->m_score, m_typedName));
        if (m_onEntry) m_onEntry(score->m_score, m_typedName, m_game.text() + kEndNote + "\n");
      } else {
        // The player's board refused it (a missing or locked file); a replay's board will not.
        note(EntryNote(score->m_score, m_typedName, false));
      }
      break;
    case IDC_CLEAR:
      if (!handled) line(Format(Kind::Press, IDC_CLEAR));
      break;
    case IDCANCEL:
      if (!handled) line(Format(Kind::Press, IDCANCEL));
      break;
    case IDOK:
      // Enter in the list or the name edit: the board closes and opens again.
      if (!handled) {
        line(Format(Kind::Press, IDC_NAME));
        line(Format(Kind::Key, 0, 0, 0, "enter"));
      }
      break;
    default: break;
  }
}

void Recorder::finish() {
  if (m_file) m_file->line(kEndNote);
}

namespace {
constexpr const char* kEnteredNote = "# entered ";
constexpr const char* kNotSavedNote = "# entry not saved ";
}  // namespace

std::string EntryNote(int count, const std::string& name, bool saved) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", count);
  return std::string(saved ? kEnteredNote : kNotSavedNote) + digits + " " + name;
}

bool ParseEntryNote(const std::string& line, int* count, std::string* name, bool* saved) {
  *saved = line.compare(0, std::strlen(kEnteredNote), kEnteredNote) == 0;
  const std::string head = *saved ? kEnteredNote : kNotSavedNote;
  if (line.compare(0, head.size(), head) != 0 || line.size() < head.size() + 4) return false;
  long v = 0;
  if (!lab::ParseLong(line.substr(head.size(), 4), 0, 9999, &v)) return false;
  *count = static_cast<int>(v);
  const size_t rest = head.size() + 4;
  *name = line.size() > rest + 1 ? line.substr(rest + 1) : "";
  return line.size() == rest || line[rest] == ' ';
}

bool ParseClearNote(const std::string& line, int* count) {
  const std::string head = "# clear at count ";
  if (line.compare(0, head.size(), head) != 0) return false;
  long v = 0;
  if (!lab::ParseLong(line.substr(head.size()), 0, 9999, &v)) return false;
  *count = static_cast<int>(v);
  return true;
}

}  // namespace replay
