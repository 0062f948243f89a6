// A recording cut short (a crash, a closed terminal) ends in a line without its newline: that
// line is left out, so the replay stops at the last whole tick and the recording is
// incomplete. The replay's board is a blank one in memory, so the result does not depend on
// the machine's own "seiseki.sco", and nothing is written to it.
#include "lab/verify.h"

#include <cstdio>
#include <sstream>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/ctime.h"
#include "lab/numbers.h"
#include "lab/runner.h"
#include "lab/script.h"
#include "replay/board_copy.h"
#include "replay/recorder.h"
#include "scores/score_dlg.h"

namespace lab {

namespace {

struct Note {
  enum class Kind { Clear, Entry } kind;
  int count = 0;
  std::string name;
  bool saved = true;
};

std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The index-th entry of the whole replay was refused by the player's board when recorded.
void MarkNotSaved(Verification* v, size_t index) {
  for (VerifiedGame& g : v->games) {
    if (index < g.entries.size()) {
      g.entries[index].saved = false;
      return;
    }
    index -= g.entries.size();
  }
}

}  // namespace

Verification VerifyRecording(const std::string& text) {
  Verification v;
  // Whole lines only.
  const size_t lastNewline = text.rfind('\n');
  const std::string whole = lastNewline == std::string::npos ? "" : text.substr(0, lastNewline + 1);
  std::vector<Note> notes;
  std::string lastLine;
  {
    std::istringstream in(whole);
    std::string line;
    while (std::getline(in, line)) {
      ++v.lines;
      // A file that went through an editor of another system keeps its carriage returns.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t\r") != std::string::npos) lastLine = line;
      Note n;
      if (replay::ParseClearNote(line, &n.count)) {
        n.kind = Note::Kind::Clear;
        notes.push_back(n);
      } else if (replay::ParseEntryNote(line, &n.count, &n.name, &n.saved)) {
        n.kind = Note::Kind::Entry;
        notes.push_back(n);
      }
    }
  }
  v.complete = whole.size() == text.size() && lastLine == replay::kEndNote;

  Script script;
  if (!ParseScript(whole, &script, &v.error)) {
    v.readable = false;
    return v;
  }
  // Nothing but what a player could do is replayed: a recording that writes a file or fills
  // the board by itself is refused before anything runs.
  if (!CheckPlayerInput(script, &v.error)) {
    v.readable = false;
    v.refused = true;
    return v;
  }

  // What the replay shows, as notes in the order they happen.
  std::vector<Note> seen;
  std::string startClock;
  RunOptions options;
  options.onTick = [&](long tick, const CGameDlg& dlg) {
    if (tick == 1) {
      VerifiedGame g;
      g.clock = startClock;
      v.games.push_back(g);
    }
    if (v.games.empty()) return;
    VerifiedGame& g = v.games.back();
    g.count = dlg.m_count;
    if (dlg.m_cleared && !g.cleared) {
      g.cleared = true;
      seen.push_back(Note{Note::Kind::Clear, dlg.m_count, ""});
    }
  };
  // Entries as the board takes them: the entry button is disabled once the save went through.
  // A new game's clock is the time of day its Start read, on the virtual clock that stands
  // still while a handler runs.
  bool startsGame = false;
  fw::SetMessageObserver([&](CWnd* wnd, UINT message, WPARAM wParam, LPARAM, bool handled) {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return;
    if (auto* main = dynamic_cast<CGameDlg*>(wnd); main && LOWORD(wParam) == IDC_START) {
      if (!handled) startsGame = !main->m_paused;
      if (handled && startsGame) {
        const CTime t = CTime::GetCurrentTime();
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.GetHour(), t.GetMinute(), t.GetSecond());
        startClock = clock;
      }
      return;
    }
    if (!handled || LOWORD(wParam) != IDC_ENTER) return;
    auto* score = dynamic_cast<CScoreDlg*>(wnd);
    if (!score) return;
    CWnd* enter = score->GetDlgItem(IDC_ENTER);
    if (!enter || enter->IsWindowEnabled()) return;
    CString name;
    score->GetDlgItem(IDC_NAME)->GetWindowText(name);
    VerifiedEntry e{score->m_score, name.str(), true};
    if (!v.games.empty()) v.games.back().entries.push_back(e);
    seen.push_back(Note{Note::Kind::Entry, e.count, e.name, true});
  });
  replay::BoardCopy board;
  board.put("seiseki.sco", replay::BlankBoard());
  fw::FileSystem* before = fw::SetFileSystem(&board);
  const RunResult result = RunScript(script, options);
  fw::SetFileSystem(before);
  fw::SetMessageObserver(nullptr);
  v.ticks = result.totalTicks;
  if (!result.ok) {
    v.readable = false;
    v.error = result.error;
    return v;
  }

  // Notes: every one the recording holds must be what the replay did, clears and entries each
  // in order; a cut recording may stop before some of them, never hold one the replay did not
  // make. An entry is made inside the tick that clears, so the two are compared apart.
  for (const Note::Kind kind : {Note::Kind::Clear, Note::Kind::Entry}) {
    std::vector<Note> claimed, made;
    for (const Note& n : notes)
      if (n.kind == kind) claimed.push_back(n);
    for (const Note& n : seen)
      if (n.kind == kind) made.push_back(n);
    for (size_t i = 0; i < claimed.size() && v.consistent; ++i) {
      const Note& n = claimed[i];
      const bool same = i < made.size() && made[i].count == n.count &&
                        (kind != Note::Kind::Entry || Trimmed(made[i].name) == Trimmed(n.name));
      if (same) {
        if (!n.saved) MarkNotSaved(&v, i);
        continue;
      }
      v.consistent = false;
      v.mismatch = (kind == Note::Kind::Clear
                        ? "the recording notes a clear at count " + std::to_string(n.count)
                        : "the recording notes the entry " + std::to_string(n.count) + " \"" + n.name + "\"") +
                   " that the replay does not make";
    }
    if (v.consistent && v.complete && made.size() != claimed.size()) {
      v.consistent = false;
      v.mismatch = kind == Note::Kind::Clear ? "the replay clears a game the recording does not note"
                                             : "the replay makes an entry the recording does not note";
    }
  }
  return v;
}

std::string DescribeVerification(const Verification& v) {
  if (!v.readable) return (v.refused ? "refused: " : "unreadable: ") + v.error;
  std::string s = v.complete ? "complete" : "incomplete (cut after line " + std::to_string(v.lines) + ")";
  if (!v.consistent) s += ", inconsistent: " + v.mismatch;
  s += ", " + std::to_string(v.ticks) + " ticks";
  if (v.games.empty()) return s + ", no game started";
  for (size_t i = 0; i < v.games.size(); ++i) {
    const VerifiedGame& g = v.games[i];
    s += v.games.size() == 1 ? "; " : "; game " + std::to_string(i + 1) + " ";
    s += "(clock " + g.clock + ") ";
    s += g.cleared ? "cleared at count " + std::to_string(g.count) : "not cleared, count " + std::to_string(g.count);
    for (const VerifiedEntry& e : g.entries) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%04d", e.count);
      s += std::string(", entered ") + digits + " as \"" + e.name + "\"" + (e.saved ? "" : " (the board did not take it)");
    }
  }
  return s;
}

std::string VerificationJson(const Verification& v) {
  std::string s = "{\"readable\":" + std::string(v.readable ? "true" : "false");
  if (v.refused) s += ",\"refused\":true";
  if (!v.readable) s += ",\"error\":" + JsonString(v.error);
  s += ",\"complete\":" + std::string(v.complete ? "true" : "false");
  s += ",\"consistent\":" + std::string(v.consistent ? "true" : "false");
  if (!v.consistent) s += ",\"mismatch\":" + JsonString(v.mismatch);
  s += ",\"lines\":" + std::to_string(v.lines) + ",\"ticks\":" + std::to_string(v.ticks) + ",\"games\":[";
  for (size_t i = 0; i < v.games.size(); ++i) {
    const VerifiedGame& g = v.games[i];
    if (i) s += ",";
    s += "{\"clock\":" + JsonString(g.clock) + ",\"cleared\":" + (g.cleared ? "true" : "false") +
         ",\"count\":" + std::to_string(g.count) + ",\"entries\":[";
    for (size_t k = 0; k < g.entries.size(); ++k) {
      if (k) s += ",";
      s += "{\"count\":" + std::to_string(g.entries[k].count) + ",\"name\":" + JsonString(g.entries[k].name) +
           (g.entries[k].saved ? "" : ",\"saved\":false") + "}";
    }
    s += "]}";
  }
  return s + "]}";
}

}  // namespace lab
