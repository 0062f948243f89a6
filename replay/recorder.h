// Records a game as a lab script by watching the framework's messages, the way a player's
// input reaches the game: the time of day each Start read, every click on the main dialog
// after the tick it came after, the buttons of the score board and the name entered there.
// The game itself knows nothing of it. Each tick is written as it begins, so that what the
// player does in a score board opened by that tick follows it in the script.
//
// Besides commands the recording holds notes, which the lab's reader skips and `poterin-lab
// verify` checks: "# clear at count N" when a game is cleared, "# entered COUNT NAME" when an
// entry reached the board ("# entry not saved COUNT NAME" when the board refused it), and
// "# end" when the program ended.
#pragma once

#include <functional>
#include <string>

#include "framework/backend/backend.h"
#include "framework/wnd.h"
#include "replay/script_file.h"

namespace replay {

// What a handler read from the backend while it ran: the recorder writes what the game saw.
struct HandlerReads {
  std::function<fw::LocalTime()> timeOfDay;  // default: the framework's local time now
  std::function<CPoint()> cursor;            // screen point; default: the cursor now
};

// Called when an entry made it to the board, with the count and name as entered and the
// script of its game up to that entry.
using EntryKept = std::function<void(int count, const std::string& name, const std::string& script)>;

class Recorder {
 public:
  // file may be null (the game's own script is still kept for onEntry).
  Recorder(ScriptFile* file, HandlerReads reads, EntryKept onEntry);
  // Install with fw::SetMessageObserver([&](auto... a) { recorder.observe(a...); }).
  void observe(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled);
  // The program ends: the recording is complete.
  void finish();

  // The script of the current game, from its Start (the page offers it as a file).
  std::string gameScript() const { return m_game.text(); }

 private:
  void line(const std::string& text);
  void note(const std::string& text);
  void tick();

  ScriptFile* m_file;
  HandlerReads m_reads;
  EntryKept m_onEntry;
  ScriptText m_game;
  std::string m_typedName;  // the name as the entry button was pressed
  bool m_startsGame = false;  // the Start being handled begins a new game
  bool m_inTick = false;
  bool m_clearNoted = false;
};

// The text of the note for an entry, and reading one back: the name is the rest of the line.
std::string EntryNote(int count, const std::string& name, bool saved = true);
bool ParseEntryNote(const std::string& line, int* count, std::string* name, bool* saved);
bool ParseClearNote(const std::string& line, int* count);
constexpr const char* kEndNote = "# end";

}  // namespace replay
