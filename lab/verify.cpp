// A recording cut short (a crash, a closed terminal) ends in a line without its newline: that
// line is left out, so the replay stops at the last whole tick and the recording is
// incomplete. The replay's board is a blank one in memory, so the result does not depend on
// the machine's own "seiseki.sco", and nothing is written to it.
#include "lab/verify.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/ctime.h"
#include "lab/runner.h"
#include "replay/board_copy.h"
#include "replay/recorder.h"
#include "scores/score_dlg.h"
#include "script/numbers.h"
#include "script/script.h"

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

// Each line of text, without its newline (nor a carriage return an editor left), numbered.
template <typename F>
void EachLine(std::string_view text, F f) {
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(++number, line);
    at = end + 1;
  }
}

// The first line whose ticks take the ticks of text since its first Start past ticks.
int LineWhereTicksRunOut(std::string_view text, long ticks) {
  ScriptReader reader(text);
  bool started = false;
  long sum = 0;
  for (Command c; reader.next(&c);) {
    started = started || c.kind == Command::Kind::Start;
    if (started && c.kind == Command::Kind::Tick && (sum += c.a) > ticks) return c.line;
  }
  return 0;
}

}  // namespace

Verification VerifyRecording(const std::string& text, long tickLimit) {
  Verification v;
  // Whole lines only.
  const size_t lastNewline = text.rfind('\n');
  const std::string_view whole(text.data(), lastNewline == std::string::npos ? 0 : lastNewline + 1);
  std::vector<Note> notes;
  std::string_view lastLine;
  EachLine(whole, [&](int number, std::string_view line) {
    v.lines = number;
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) lastLine = line;
    Note n;
    if (line.empty() || line[0] != '#') return;
    if (replay::ParseClearNote(std::string(line), &n.count)) {
      n.kind = Note::Kind::Clear;
    } else if (replay::ParseEntryNote(std::string(line), &n.count, &n.name, &n.saved)) {
      n.kind = Note::Kind::Entry;
    } else {
      return;
    }
    notes.push_back(n);
    v.lastNoteLine = number;
  });
  v.complete = whole.size() == text.size() && lastLine == replay::kEndNote;

  // The whole recording is read before anything runs: a bad line makes it unreadable, a lab
  // command or more ticks than the limit refused. Nothing but what a player could do is
  // replayed. The ticks since the first Start are those the replay must make: a recording
  // holds each tick as the game ran it.
  long expectedTicks = 0;
  {
    ScriptReader reader(whole);
    RecordingCheck check(tickLimit);
    bool started = false;
    for (Command c; reader.next(&c);) {
      if (!check.take(c, &v.error)) {
        v.readable = false;
        v.refused = true;
        return v;
      }
      started = started || c.kind == Command::Kind::Start;
      if (started && c.kind == Command::Kind::Tick) expectedTicks += c.a;
      if (v.lastNoteLine && c.line > v.lastNoteLine) {
        if (c.kind == Command::Kind::Tick) v.ticksAfterNote += c.a;
        else ++v.inputsAfterNote;
      }
    }
    if (!reader.error().empty()) {
      v.error = reader.error();
      v.readable = false;
      return v;
    }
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
  ScriptReader reader(whole);
  const RunResult result = RunScript([&](Command* c) { return reader.next(c); }, options);
  fw::SetFileSystem(before);
  fw::SetMessageObserver(nullptr);
  v.ticks = result.totalTicks;
  if (!result.ok) {
    v.readable = false;
    v.error = result.error;
    return v;
  }
  if (result.stoppedAtLine) {
    v.stoppedAtLine = result.stoppedAtLine;
    v.stopped = "the game ended before line " + std::to_string(v.stoppedAtLine) + " was done; the rest never ran";
  } else if (result.totalTicks < expectedTicks) {
    v.stoppedAtLine = LineWhereTicksRunOut(whole, result.totalTicks);
    v.stopped = "the ticks of line " + std::to_string(v.stoppedAtLine) + " never came (the game made " +
                std::to_string(result.totalTicks) + " of the recording's " + std::to_string(expectedTicks) + ")";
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
  if (v.stoppedAtLine) s += ", stopped early: " + v.stopped;
  if (!v.consistent) s += ", inconsistent: " + v.mismatch;
  s += ", " + std::to_string(v.ticks) + " ticks";
  if (v.games.empty()) s += ", no game started";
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
  // The notes prove nothing of what follows the last of them.
  if (v.inputsAfterNote || v.ticksAfterNote) {
    s += "; after the last note (line " + std::to_string(v.lastNoteLine) + "): " + std::to_string(v.inputsAfterNote) +
         (v.inputsAfterNote == 1 ? " input, " : " inputs, ") + std::to_string(v.ticksAfterNote) +
         (v.ticksAfterNote == 1 ? " tick" : " ticks");
  }
  return s;
}

int VerificationStatus(const Verification& v) {
  if (!v.readable) return 2;
  return v.complete && v.consistent && v.stoppedAtLine == 0 ? 0 : 1;
}

std::string VerificationJson(const Verification& v) {
  std::string s = "{\"readable\":" + std::string(v.readable ? "true" : "false");
  if (v.refused) s += ",\"refused\":true";
  if (!v.readable) s += ",\"error\":" + JsonString(v.error);
  s += ",\"complete\":" + std::string(v.complete ? "true" : "false");
  s += ",\"consistent\":" + std::string(v.consistent ? "true" : "false");
  if (!v.consistent) s += ",\"mismatch\":" + JsonString(v.mismatch);
  s += ",\"lines\":" + std::to_string(v.lines) + ",\"ticks\":" + std::to_string(v.ticks);
  if (v.stoppedAtLine) s += ",\"stoppedAtLine\":" + std::to_string(v.stoppedAtLine) + ",\"stopped\":" + JsonString(v.stopped);
  if (v.inputsAfterNote || v.ticksAfterNote) {
    s += ",\"afterLastNote\":{\"line\":" + std::to_string(v.lastNoteLine) + ",\"inputs\":" +
         std::to_string(v.inputsAfterNote) + ",\"ticks\":" + std::to_string(v.ticksAfterNote) + "}";
  }
  s += ",\"games\":[";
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
