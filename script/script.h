// Lab scripts: one command a line, stamped by the ticks that pass between them; blank lines
// and text after '#' are ignored. ParseScript checks a whole script before anything runs.
// In the text of "type" and "entry" a backslash keeps what a line cannot: \# a '#', \s a
// blank, \t a tab, \\ a backslash (any other backslash is itself).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lab {

struct Command {
  enum class Kind {
    Clock,   // clock HH:MM:SS   virtual local time of day (a, b, c)
    Start,   // start            press "スタート"
    Tick,    // tick N           let N timer periods of 100 ms pass (a)
    Left,    // left X Y [CX CY] left click at main-dialog client pixel (a, b) (d)
    Right,   // right X Y [CX CY] right click (d)
    Cursor,  // cursor X Y       move the cursor there without clicking
    Score,   // score            press "スコア"; the dialog is closed with "閉じる"
    Entry,   // entry [NAME]     at the next clear, enter the count under NAME (text)
    Press,   // press ID         press control ID of the window in front (a)
    Key,     // key NAME         a key to the window in front (text: enter, escape, tab, ...)
    Type,    // type TEXT        type TEXT into the focused control (text)
    Shot,    // shot FILE [WIN]  screenshot of a window now (text; a: a ShotWindow)
    About,   // about            choose the About item of the system menu
  };
  Kind kind = Kind::Start;
  int line = 0;  // 1-based line in the script, for messages
  int a = 0;
  int b = 0;
  int c = 0;
  std::string text;
  // (d) A click the game handled late: it went down at (a, b), but the cursor had moved on to
  // (readX, readY) by the time the game read it, which is where the game takes a click.
  bool readApart = false;
  int readX = 0;
  int readY = 0;
};

// The windows a screenshot can show: the main dialog, the window in front, or the first open
// one of a kind.
enum class ShotWindow { Main, Front, Score, About, Message };
constexpr const char* kShotWindowNames[] = {"main", "front", "score", "about", "message"};
// False when the name is none of kShotWindowNames.
bool ShotWindowNamed(const std::string& name, ShotWindow* window);
const char* ShotWindowName(ShotWindow window);

struct Script {
  std::vector<Command> commands;
};

// Keys that "key" accepts, with their virtual-key codes.
unsigned KeyCode(const std::string& name);  // 0 when unknown

// A command as a line of a script would give it.
Command MakeCommand(Command::Kind kind, int a = 0, int b = 0, int c = 0, std::string text = {});

// The line that parses back to c (its line number aside); a text that needs it is escaped.
std::string FormatCommand(const Command& c);

// Parses a whole script. On a bad line returns false with *error = "line N: what is wrong".
bool ParseScript(const std::string& text, Script* script, std::string* error);

// Reads a script a command at a time from text that outlives it, holding no copy of it: a
// replayer of a large file keeps in memory the file and little more.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text);
  // The next command; false at the end, or at a bad line with error() = "line N: ...".
  bool next(Command* command);
  const std::string& error() const { return m_error; }

 private:
  std::string_view m_text;
  size_t m_at = 0;
  int m_line = 0;
  std::string m_error;
};

// Whether a command is input a player gives the game in its windows (the time of day, Start,
// ticks, clicks, the cursor, buttons, keys, typed text, the About item) rather than one of the
// lab's own, which reach past the windows: "shot" writes a file, "entry" fills the board
// without the player's keys. A recording is somebody else's file: every replayer (verify,
// poterin --play, the page's replays) takes only player input from it.
bool IsPlayerInput(Command::Kind kind);
// False with *error = "line N: ..." at the first command of script that is not player input.
bool CheckPlayerInput(const Script& script, std::string* error);
bool CheckPlayerInput(const Command& command, std::string* error);

// More ticks than any day of play holds (a day is 864,000): a replay stops here unless told.
constexpr long kReplayTickLimit = 10000000;
// What every replayer checks of a recording before anything runs, a command at a time: only
// player input, and no more than limit ticks in all. False with *error = "line N: ...".
class RecordingCheck {
 public:
  explicit RecordingCheck(long limit = kReplayTickLimit) : m_limit(limit) {}
  bool take(const Command& command, std::string* error);
  long ticks() const { return m_ticks; }

 private:
  long m_limit;
  long m_ticks = 0;
};
// text read whole by ScriptReader through RecordingCheck: false with *error at the first
// bad line, unplayable command or tick past the limit.
bool CheckRecording(std::string_view text, long tickLimit, std::string* error);

// The help text that describes the commands (shown by --help).
const char* ScriptHelp();

}  // namespace lab
