/*
 * Turns the lab's line-based scripts into Command values and back into text. ScriptReader::next is
 * the one parsing path: it takes a line, Words splits it, and ParseLine matches the first word
 * against kForms and checks the arguments. ParseScript collects the results in a Script, while
 * CheckRecording passes them one at a time to a RecordingCheck and stores none. FormatCommand goes
 * the other way through the same kForms table, so a word changed there changes for reading and
 * writing alike. Reading stops at the first bad line, and the reader's error text is what tells a
 * failure from the normal end.
 */
#include "script/script.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "framework/own_call.h"
#include "framework/wintypes.h"
#include "script/numbers.h"

namespace lab {

namespace {

struct KeyName {
  const char* name;
  unsigned vk;
};
// Names match exactly, lower case included. "escape" and "esc" give the same code, and no entry
// may have code 0, which KeyCode returns for an unknown name.
constexpr KeyName kKeys[] = {
    {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"tab", VK_TAB},
    {"space", VK_SPACE},  {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"left", VK_LEFT},
    {"right", VK_RIGHT},  {"up", VK_UP},          {"down", VK_DOWN},     {"home", VK_HOME},
    {"end", VK_END},
};

// What separates words: the same blanks for the words and for the rest of the line.
constexpr const char* kBlanks = " \t\r\v\f";

// Where the comment of a line begins: its first '#' that no backslash escapes.
size_t CommentStart(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // Steps over the escaped character too, so pairs are read from the left: in \\# the second
    // backslash is used up by the first and the '#' does begin a comment. A backslash at the very
    // end just runs the index past the size and ends the loop.
    if (line[i] == '\\') ++i;
    else if (line[i] == '#') return i;
  }
  return std::string::npos;
}

// Splits on blanks; text after '#' is a comment. Words and ParseLine stay calls of their own
// (framework/own_call.h): with every command's parse inlined into ScriptReader::next, V8's
// optimizing compiler took longer over the reader than a short lab run took to read its lines.
FW_OWN_CALL std::vector<std::string> Words(const std::string& line, std::string* rest) {
  // Without a comment CommentStart gives npos, and substr then takes the whole line.
  std::string body = line.substr(0, CommentStart(line));
  std::vector<std::string> words;
  for (size_t p = body.find_first_not_of(kBlanks); p != std::string::npos;) {
    size_t end = body.find_first_of(kBlanks, p);
    words.push_back(body.substr(p, end == std::string::npos ? std::string::npos : end - p));
    p = end == std::string::npos ? end : body.find_first_not_of(kBlanks, end);
  }
  // The text of "type" and "entry" keeps its inner blanks: everything after the command word.
  size_t start = body.find_first_not_of(kBlanks);
  // *rest is written only when text follows the command word, so the caller must pass in an empty
  // string.
  if (start != std::string::npos) {
    size_t afterWord = body.find_first_of(kBlanks, start);
    size_t textStart = afterWord == std::string::npos ? std::string::npos : body.find_first_not_of(kBlanks, afterWord);
    if (textStart != std::string::npos) {
      // Trailing blanks go here, before any unescaping; a \s at the end is still a backslash and a
      // letter at this point and so survives.
      size_t textEnd = body.find_last_not_of(kBlanks);
      *rest = body.substr(textStart, textEnd - textStart + 1);
    }
  }
  return words;
}

// The text of "type" and "entry" as typed: \# \s \t \\ stand for what a line cannot hold.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      // 0 marks a pair that is no escape. Its backslash is then kept as an ordinary character and
      // the next one is read on its own, so \n stays two characters.
      const char plain = next == '#' ? '#' : next == 's' ? ' ' : next == 't' ? '\t' : next == '\\' ? '\\' : 0;
      if (plain) {
        out += plain;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// What Unescape reads back to text: inner blanks stay as they are, the outer ones (which the
// line would lose) and every '#' and backslash are escaped.
std::string Escape(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  const size_t last = text.find_last_not_of(kBlanks);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Text made only of blanks has no first non-blank, so all of it counts as outer. Otherwise " a
    // b " becomes \sa b\s, with the inner blank untouched.
    const bool outer = first == std::string::npos || i < first || i > last;
    if (ch == '\\') out += "\\\\";
    else if (ch == '#') out += "\\#";
    else if (outer && ch == ' ') out += "\\s";
    else if (outer && ch == '\t') out += "\\t";
    else out += ch;
  }
  return out;
}

// The cast to int loses nothing only while lo and hi fit an int, as the limits in this file do.
// *out is left alone on failure.
bool ParseInt(const std::string& s, long lo, long hi, int* out) {
  long v = 0;
  if (!ParseLong(s, lo, hi, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

// Fixed width: "09:05:00" is read, "9:05:00" is refused for its length. A failure in a later field
// leaves the earlier ones already stored in c, so c is usable only after true.
bool ParseClock(const std::string& s, Command* c) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  return ParseInt(s.substr(0, 2), 0, 23, &c->a) && ParseInt(s.substr(3, 2), 0, 59, &c->b) &&
         ParseInt(s.substr(6, 2), 0, 59, &c->c);
}

// One row serves three uses: the word finds the kind when parsing, the kind finds the word when
// formatting, and usage is quoted when the arguments don't fit.
struct Form {
  const char* word;
  Command::Kind kind;
  const char* usage;
};
constexpr Form kForms[] = {
    {"clock", Command::Kind::Clock, "clock HH:MM:SS"},
    {"start", Command::Kind::Start, "start"},
    {"tick", Command::Kind::Tick, "tick N"},
    {"left", Command::Kind::Left, "left X Y"},
    {"right", Command::Kind::Right, "right X Y"},
    {"cursor", Command::Kind::Cursor, "cursor X Y"},
    {"score", Command::Kind::Score, "score"},
    {"entry", Command::Kind::Entry, "entry [NAME]"},
    {"press", Command::Kind::Press, "press ID"},
    {"key", Command::Kind::Key, "key NAME"},
    {"type", Command::Kind::Type, "type TEXT"},
    {"shot", Command::Kind::Shot, "shot FILE.png [WINDOW]"},
    {"about", Command::Kind::About, "about"},
};

// Coordinates a click may carry: anywhere on or around the dialog, as a mouse could.
constexpr long kCoordLimit = 100000;
constexpr long kTickLimit = 100000000;

// w must hold at least one word. c must be fresh, since only the fields that a form uses are set,
// and readApart is never set back to false here.
FW_OWN_CALL bool ParseLine(const std::vector<std::string>& w, const std::string& rest, Command* c, std::string* why) {
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (w[0] == f.word) form = &f;
  if (!form) {
    *why = "unknown command " + Quoted(w[0]);
    return false;
  }
  c->kind = form->kind;
  // Returns false as well as setting *why, so a case can end in a single conditional expression.
  auto usage = [&] {
    *why = std::string("expected \"") + form->usage + "\"";
    return false;
  };
  switch (form->kind) {
    case Command::Kind::Start:
    case Command::Kind::Score:
    case Command::Kind::About:
      return w.size() == 1 ? true : usage();
    case Command::Kind::Clock:
      return w.size() == 2 && ParseClock(w[1], c) ? true : usage();
    case Command::Kind::Tick:
      return w.size() == 2 && ParseInt(w[1], 0, kTickLimit, &c->a) ? true : usage();
    case Command::Kind::Left:
    case Command::Kind::Right:
      // Where the cursor was when the game read the click, when that was elsewhere.
      if (w.size() == 5) {
        // Five words are the command and two points: "left 10 20 300 40" clicks at (10, 20) and is
        // read with the cursor at (300, 40). The first point is parsed below, in common with the
        // three-word form.
        c->readApart = true;
        if (!ParseInt(w[3], -kCoordLimit, kCoordLimit, &c->readX) || !ParseInt(w[4], -kCoordLimit, kCoordLimit, &c->readY))
          return usage();
      } else if (w.size() != 3) {
        return usage();
      }
      return ParseInt(w[1], -kCoordLimit, kCoordLimit, &c->a) && ParseInt(w[2], -kCoordLimit, kCoordLimit, &c->b)
                 ? true
                 : usage();
    case Command::Kind::Cursor:
      return w.size() == 3 && ParseInt(w[1], -kCoordLimit, kCoordLimit, &c->a) &&
                     ParseInt(w[2], -kCoordLimit, kCoordLimit, &c->b)
                 ? true
                 : usage();
    case Command::Kind::Press:
      return w.size() == 2 && ParseInt(w[1], 0, 0xFFFF, &c->a) ? true : usage();
    case Command::Kind::Key:
      if (w.size() != 2) return usage();
      // The name is kept, not the key code, so that FormatCommand can write it back; the lookup
      // below only checks it.
      c->text = w[1];
      if (KeyCode(w[1]) == 0) {
        *why = "unknown key " + Quoted(w[1]);
        return false;
      }
      return true;
    case Command::Kind::Entry:
      // An empty rest is valid here and means the empty name, unlike "type", which needs text.
      c->text = Unescape(rest);
      return true;
    case Command::Kind::Type:
      // Tested before unescaping, so "type \s" is accepted and types one blank.
      if (rest.empty()) return usage();
      c->text = Unescape(rest);
      return true;
    case Command::Kind::Shot: {
      if (rest.empty()) return usage();
      // A last word that names a window is the window; the file name may hold blanks.
      ShotWindow window = ShotWindow::Main;
      const size_t blank = rest.find_last_of(kBlanks);
      // Three words are needed, so "shot main" saves to a file called main. ShotWindowNamed leaves
      // window at Main when the last word is no window name.
      if (w.size() >= 3 && ShotWindowNamed(w.back(), &window)) {
        // Cuts the window name and the blanks before it: in "my pic.png front" the last blank is
        // at 10, the last non-blank before it at 9, and the first 10 characters are the file name.
        c->text = rest.substr(0, rest.find_last_not_of(kBlanks, blank) + 1);
      } else {
        c->text = rest;
      }
      c->a = static_cast<int>(window);
      return true;
    }
  }
  return usage();
}

}  // namespace

// Fills only these five fields; a caller that wants a click read at another point must set
// readApart, readX and readY itself.
Command MakeCommand(Command::Kind kind, int a, int b, int c, std::string text) {
  Command command;
  command.kind = kind;
  command.a = a;
  command.b = b;
  command.c = c;
  command.text = std::move(text);
  return command;
}

std::string FormatCommand(const Command& c) {
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (f.kind == c.kind) form = &f;
  std::string line = form ? form->word : "";
  switch (c.kind) {
    case Command::Kind::Clock: {
      char clock[16];
      // Padded to two digits because ParseClock insists on them: 9, 5, 0 gives 09:05:00.
      std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", c.a, c.b, c.c);
      return line + " " + clock;
    }
    case Command::Kind::Tick:
    case Command::Kind::Press:
      return line + " " + std::to_string(c.a);
    case Command::Kind::Left:
    case Command::Kind::Right:
      line += " " + std::to_string(c.a) + " " + std::to_string(c.b);
      return c.readApart ? line + " " + std::to_string(c.readX) + " " + std::to_string(c.readY) : line;
    case Command::Kind::Cursor:
      return line + " " + std::to_string(c.a) + " " + std::to_string(c.b);
    case Command::Kind::Entry:
      // No trailing blank for the empty name; the bare word reads back as the same command.
      return c.text.empty() ? line : line + " " + Escape(c.text);
    case Command::Kind::Type:
      return line + " " + Escape(c.text);
    case Command::Kind::Key:
      return line + " " + c.text;
    case Command::Kind::Shot:
      // Always named, so a file name whose last word names a window reads back whole.
      return line + " " + c.text + " " + ShotWindowName(static_cast<ShotWindow>(c.a));
    default:
      return line;
  }
}

unsigned KeyCode(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return k.vk;
  return 0;
}

// The position in kShotWindowNames is the enum value, so the two must stay in the same order.
// *window is untouched when nothing matches, which ParseLine relies on for its default.
bool ShotWindowNamed(const std::string& name, ShotWindow* window) {
  for (size_t k = 0; k < sizeof kShotWindowNames / sizeof kShotWindowNames[0]; ++k) {
    if (name == kShotWindowNames[k]) {
      *window = static_cast<ShotWindow>(k);
      return true;
    }
  }
  return false;
}

// The value is used directly as an index, so it must be one that has a name in the array.
const char* ShotWindowName(ShotWindow window) { return kShotWindowNames[static_cast<size_t>(window)]; }

ScriptReader::ScriptReader(std::string_view text) : m_text(text) {
  // An editor's UTF-8 byte-order mark is no part of the first command.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (m_text.substr(0, kBom.size()) == kBom) m_at = kBom.size();
}

// False means either the end or a bad line, so callers look at error() afterwards. Once an error
// is set, further calls return false without reading on.
bool ScriptReader::next(Command* command) {
  std::string line;
  while (m_error.empty() && m_at < m_text.size()) {
    // A last line without a newline ends at the end of the text, as find's npos is larger than the
    // size.
    const size_t end = std::min(m_text.find('\n', m_at), m_text.size());
    line.assign(m_text.substr(m_at, end - m_at));
    // May land one past the size: for "tick 5" end is 6 and m_at becomes 7. The loop condition
    // stops before substr could be called with that.
    m_at = end + 1;
    // Counted before the blank check, so empty and comment lines keep the numbers in messages in
    // step with the file.
    ++m_line;
    std::string rest;
    std::vector<std::string> words = Words(line, &rest);
    // '\r' is one of the blanks, so an empty line with a CRLF ending is skipped as well.
    if (words.empty()) continue;
    // A new Command for each line, so nothing set by an earlier click or text carries over.
    Command c;
    c.kind = Command::Kind::Start;
    c.line = m_line;
    std::string why;
    if (!ParseLine(words, rest, &c, &why)) {
      m_error = "line " + std::to_string(m_line) + ": " + why;
      return false;
    }
    *command = std::move(c);
    return true;
  }
  return false;
}

// On failure the commands before the bad line remain in script; only the return value says that it
// is incomplete.
bool ParseScript(const std::string& text, Script* script, std::string* error) {
  script->commands.clear();
  ScriptReader reader(text);
  // c is moved from on each round, which is fine because next assigns it a whole new Command
  // before returning true.
  for (Command c; reader.next(&c);) script->commands.push_back(std::move(c));
  if (reader.error().empty()) return true;
  *error = reader.error();
  return false;
}

// A kind missing from both lists falls through to false, so a new command is refused in recordings
// until it is added to the first list.
bool IsPlayerInput(Command::Kind kind) {
  switch (kind) {
    case Command::Kind::Clock:
    case Command::Kind::Start:
    case Command::Kind::Tick:
    case Command::Kind::Left:
    case Command::Kind::Right:
    case Command::Kind::Cursor:
    case Command::Kind::Score:
    case Command::Kind::Press:
    case Command::Kind::Key:
    case Command::Kind::Type:
    case Command::Kind::About:
      return true;
    case Command::Kind::Shot:
    case Command::Kind::Entry:
      return false;
  }
  return false;
}

bool CheckPlayerInput(const Command& c, std::string* error) {
  if (IsPlayerInput(c.kind)) return true;
  // Formatting the command and cutting at the first blank gives back its word; for a bare word
  // find gives npos and the whole line is kept.
  const std::string line = FormatCommand(c);
  *error = "line " + std::to_string(c.line) + ": \"" + line.substr(0, line.find(' ')) +
           "\" is a lab command, not a player's input; a recording may hold only what a player does "
           "(poterin-lab run plays any script)";
  return false;
}

bool CheckPlayerInput(const Script& script, std::string* error) {
  for (const Command& c : script.commands)
    if (!CheckPlayerInput(c, error)) return false;
  return true;
}

// The total runs across calls, so one object serves one recording. The limit itself is allowed:
// with a limit of 100, "tick 60" and "tick 40" pass and a further "tick 1" is refused. Other kinds
// add nothing to the total.
bool RecordingCheck::take(const Command& c, std::string* error) {
  if (!CheckPlayerInput(c, error)) return false;
  if (c.kind != Command::Kind::Tick) return true;
  m_ticks += c.a;
  if (m_ticks <= m_limit) return true;
  *error = "line " + std::to_string(c.line) + ": more than " + std::to_string(m_limit) +
           " ticks, more than any day of play holds; nothing was replayed (--max-ticks raises the limit)";
  return false;
}

// Syntax and content are checked in the same pass, so the error is for whichever bad line comes
// first in the text.
bool CheckRecording(std::string_view text, long tickLimit, std::string* error) {
  ScriptReader reader(text);
  RecordingCheck check(tickLimit);
  for (Command c; reader.next(&c);)
    if (!check.take(c, error)) return false;
  if (reader.error().empty()) return true;
  *error = reader.error();
  return false;
}

// Written by hand and not built from kForms, kKeys or kShotWindowNames, so a change to any of them
// needs the matching change in this text.
const char* ScriptHelp() {
  return R"(Script: one command a line; blank lines and text after '#' are ignored.
  clock HH:MM:SS   set the virtual local time of day (default 00:00:00); it
                   advances 100 ms per timer period. Start seeds from it.
  start            press "スタート" (ignored while it is disabled)
  tick N           let N timer periods of 100 ms pass; while a game runs each is
                   a tick
  left X Y         left click at main-dialog client pixel (X, Y), between ticks
  left X Y CX CY   the same click, handled once the cursor had moved on to
                   (CX, CY): the game takes a click where the cursor is then
  right X Y        right click at main-dialog client pixel (X, Y); CX CY as left
  cursor X Y       move the cursor to (X, Y) without clicking
  score            press "スコア" (ignored while disabled); the board is then
                   closed with "閉じる"
  entry [NAME]     at the next clear, type NAME (none: the empty name) into the
                   score dialog and press "登録" before it is closed
                   (without "entry" the dialog is just closed)
  press ID         press the control with this id in the window in front
  key NAME         send a key to the window in front: enter escape tab space
                   backspace delete left right up down home end
  type TEXT        type TEXT into the focused control of the window in front
                   (in TEXT and NAME: \# a '#', \s a blank, \t a tab, \\ a '\')
  shot FILE [WIN]  save a PNG of a window now ('-': to stdout); WIN is main (the
                   default), front (the window in front), score, about or
                   message
  about            choose the About item of the system menu (the game goes on
                   behind it)
)";
}

}  // namespace lab
