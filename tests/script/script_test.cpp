// The lab's script language: what it accepts and how it names a bad line.
#include <gtest/gtest.h>

#include "script/script.h"
#include "support/lab_command.h"

using lab::Command;

TEST(LabScript, ReadsEveryCommandWithItsArguments) {
  lab::Script s;
  std::string error;
  ASSERT_TRUE(lab::ParseScript("clock 09:05:07\n"
                               "  start   # go\n"
                               "\n"
                               "# a comment line\n"
                               "tick 25\n"
                               "left 21 -3\n"
                               "right 400 500\n"
                               "cursor 1 2\n"
                               "score\n"
                               "entry 山田 太郎\n"
                               "entry\n"
                               "press 1061\n"
                               "key escape\n"
                               "type ぽて りん\n"
                               "shot out/a b.png\n"
                               "about\n",
                               &s, &error))
      << error;
  ASSERT_EQ(s.commands.size(), 14u);
  const Command& clock = s.commands[0];
  EXPECT_EQ(clock.kind, Command::Kind::Clock);
  EXPECT_EQ(clock.a, 9);
  EXPECT_EQ(clock.b, 5);
  EXPECT_EQ(clock.c, 7);
  EXPECT_EQ(s.commands[1].kind, Command::Kind::Start);
  EXPECT_EQ(s.commands[1].line, 2);
  EXPECT_EQ(s.commands[2].a, 25);
  EXPECT_EQ(s.commands[2].line, 5);
  EXPECT_EQ(s.commands[3].kind, Command::Kind::Left);
  EXPECT_EQ(s.commands[3].b, -3);
  EXPECT_EQ(s.commands[4].kind, Command::Kind::Right);
  EXPECT_EQ(s.commands[5].kind, Command::Kind::Cursor);
  EXPECT_EQ(s.commands[7].text, "山田 太郎");
  // A bare entry is accepted with an empty text, while a bare type is refused as a bad line.
  EXPECT_EQ(s.commands[8].text, "");
  EXPECT_EQ(s.commands[9].a, 1061);
  EXPECT_EQ(s.commands[10].text, "escape");
  EXPECT_EQ(s.commands[11].text, "ぽて りん");
  EXPECT_EQ(s.commands[12].text, "out/a b.png");
  EXPECT_EQ(s.commands[13].kind, Command::Kind::About);
}

// Vertical tab and form feed end the command word as a space does. The space inside "x y" belongs
// to the text and stays.
TEST(LabScript, EveryBlankSeparatesTheTextFromItsCommand) {
  lab::Script s;
  std::string error;
  ASSERT_TRUE(lab::ParseScript("type\vx y\nentry\fname\n", &s, &error)) << error;
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].text, "x y");
  EXPECT_EQ(s.commands[1].text, "name");
}

TEST(LabScript, BadLinesAreNamedWithTheirNumber) {
  struct Case {
    // A std::string, not a plain pointer, since the last row has a NUL inside it. The explicit
    // length 11 carries the bytes after it into the parser, which must not take the line for a
    // good "tick 5".
    std::string script;
    const char* error;
  } cases[] = {
      {"start\njump 3\n", "line 2: unknown command \"jump\""},
      {"tick\n", "line 1: expected \"tick N\""},
      {"tick -1\n", "line 1: expected \"tick N\""},
      {"tick 12x\n", "line 1: expected \"tick N\""},
      {"tick 99999999999999999999\n", "line 1: expected \"tick N\""},
      {"\n\nleft 3\n", "line 3: expected \"left X Y\""},
      {"right 1 2 3\n", "line 1: expected \"right X Y\""},
      {"clock 24:00:00\n", "line 1: expected \"clock HH:MM:SS\""},
      {"clock 1:2:3\n", "line 1: expected \"clock HH:MM:SS\""},
      {"start now\n", "line 1: expected \"start\""},
      {"key f13\n", "line 1: unknown key \"f13\""},
      {"type\n", "line 1: expected \"type TEXT\""},
      {"press 70000\n", "line 1: expected \"press ID\""},
      {std::string("tick 5\0abc\n", 11), "line 1: expected \"tick N\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    lab::Script s;
    std::string error;
    EXPECT_FALSE(lab::ParseScript(c.script, &s, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The last word picks the window only when it is a known window name and a file name stands before
// it. So "a score main" gives file "a score" and window Main, while "a.png scores" is all file
// name. With no window word the window is Main.
TEST(LabScript, AShotNamesItsWindowLast) {
  struct Case {
    const char* line;
    const char* file;
    lab::ShotWindow window;
  } cases[] = {
      {"shot a.png", "a.png", lab::ShotWindow::Main},
      {"shot a.png score", "a.png", lab::ShotWindow::Score},
      {"shot my file.png about", "my file.png", lab::ShotWindow::About},
      {"shot box.png message", "box.png", lab::ShotWindow::Message},
      {"shot - front", "-", lab::ShotWindow::Front},
      {"shot score", "score", lab::ShotWindow::Main},  // one word is the file
      {"shot a score main", "a score", lab::ShotWindow::Main},
      {"shot a.png scores", "a.png scores", lab::ShotWindow::Main},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lab::Script s;
    std::string error;
    // These lines have no newline at their end, so the last line of a script must parse without
    // one.
    ASSERT_TRUE(lab::ParseScript(c.line, &s, &error)) << error;
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].text, c.file);
    EXPECT_EQ(static_cast<lab::ShotWindow>(s.commands[0].a), c.window);
  }
}

TEST(LabScript, ABomIsSkippedAndBadWordsAreShownQuotedAndCut) {
  lab::Script s;
  std::string error;
  // The three leading bytes are the UTF-8 byte order mark. If they stayed, the first word would no
  // longer match start.
  ASSERT_TRUE(lab::ParseScript("\xEF\xBB\xBFstart\ntick 3\n", &s, &error)) << error;
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].kind, Command::Kind::Start);
  // Only at the start: elsewhere it is no command.
  EXPECT_FALSE(lab::ParseScript("start\n\xEF\xBB\xBFtick 3\n", &s, &error));
  EXPECT_EQ(error, "line 2: unknown command \"\xEF\xBB\xBFtick\"");

  // NUL is shown as \x00, and a quote or backslash gets a backslash before it, so the quotes
  // around the word stay unambiguous.
  EXPECT_FALSE(lab::ParseScript(std::string("ju\0mp 3\n", 9), &s, &error));
  EXPECT_EQ(error, "line 1: unknown command \"ju\\x00mp\"");
  EXPECT_FALSE(lab::ParseScript("key \"\\\n", &s, &error));
  EXPECT_EQ(error, "line 1: unknown key \"\\\"\\\\\"");
  // 1 << 20 is the 1048576 in the message: the count covers the whole word, though just 40 bytes
  // of it are quoted.
  EXPECT_FALSE(lab::ParseScript(std::string(1 << 20, 'x'), &s, &error));
  EXPECT_EQ(error, "line 1: unknown command \"" + std::string(40, 'x') + "\" (cut; 1048576 bytes)");
  // A cut never splits a character.
  std::string kana;
  // Each kana takes three bytes in UTF-8, so thirty make 90. A plain cut at 40 would keep thirteen
  // of them (39 bytes) and the lone lead byte \xE3 of the next, which the first search below looks
  // for in front of the closing quote.
  for (int i = 0; i < 30; ++i) kana += "ぽ";
  EXPECT_FALSE(lab::ParseScript(kana, &s, &error));
  EXPECT_EQ(error.find("\xE3\""), std::string::npos);
  EXPECT_NE(error.find("ぽ\" (cut; 90 bytes)"), std::string::npos) << error;
}

// A typed text or name holds what a line cannot (a '#', blanks at either end, a backslash):
// the escaped form reads back to exactly that text, and a plain one is left as it was.
TEST(LabScript, TypedTextKeepsHashesOuterBlanksAndBackslashesThroughItsLine) {
  struct Row {
    const char* text;
    const char* line;  // what FormatCommand writes for "type"
  };
  const Row rows[] = {
      {"ぽて りん", "type ぽて りん"},
      {"#1", "type \\#1"},
      {" lead and trail\t", "type \\slead and trail\\t"},
      {"a\\b", "type a\\\\b"},
      {"\\s is not a blank", "type \\\\s is not a blank"},
      {"   ", "type \\s\\s\\s"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    Command c;
    c.kind = Command::Kind::Type;
    c.text = r.text;
    EXPECT_EQ(lab::FormatCommand(c), r.line);
    // Both kinds carry free text, so both have to undo the same escapes.
    for (Command::Kind kind : {Command::Kind::Type, Command::Kind::Entry}) {
      c.kind = kind;
      lab::Script s;
      std::string error;
      // The added blanks and comment must fall away while the escaped ones stay. Three spaces go
      // out as "\s\s\s"; written raw they would be trimmed and leave type without its text.
      ASSERT_TRUE(lab::ParseScript(lab::FormatCommand(c) + "  # a comment\n", &s, &error)) << error;
      ASSERT_EQ(s.commands.size(), 1u);
      EXPECT_EQ(s.commands[0].text, r.text);
    }
  }
  // A backslash before anything else is itself, as in a script written before escapes.
  lab::Script s;
  std::string error;
  // Neither \d nor \x is an escape, so both keep their backslash.
  ASSERT_TRUE(lab::ParseScript("type C:\\dir\\x\n", &s, &error)) << error;
  EXPECT_EQ(s.commands[0].text, "C:\\dir\\x");
}

TEST(LabScript, OnlyAPlayersInputIsPlayerInput) {
  // Every command a recorder writes is player input; a lab command is refused by its line.
  const lab::Script recorded = ParsedScript(
      "clock 00:41:22\nstart\ntick 3\nleft 100 120\nright 5 6\ncursor 7 8\nscore\npress 1002\nkey enter\n"
      "type a\\sb\nabout\n# end\n");
  // A value set beforehand shows that success leaves the error alone.
  std::string error = "untouched";
  EXPECT_TRUE(lab::CheckPlayerInput(recorded, &error));
  EXPECT_EQ(error, "untouched");
  const struct {
    const char* script;
    const char* error;
  } refused[] = {
      {"start\ntick 5\nshot victim.txt\n", "line 3: \"shot\" is a lab command"},
      {"start\n\n# a note\nshot - score\n", "line 4: \"shot\" is a lab command"},
      {"clock 00:00:01\nentry mallory\n", "line 2: \"entry\" is a lab command"},
      {"entry\nshot a.png\n", "line 1: \"entry\""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.script);
    EXPECT_FALSE(lab::CheckPlayerInput(ParsedScript(c.script), &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(LabScript, AClickMayCarryWhereTheCursorWasWhenTheGameReadIt) {
  // Old recordings read as before; a click read elsewhere keeps both points through its line.
  for (const char* line : {"left 100 120", "right -5 7", "left 100 120 128 429", "right 1 2 -3 -4"}) {
    SCOPED_TRACE(line);
    const lab::Script s = ParsedScript(std::string(line) + "\n");
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(lab::FormatCommand(s.commands[0]), line);
    // The longest row with one point, "left 100 120", has 12 characters and the shortest with two
    // has 15, so length tells them apart. A new row has to keep to that split.
    EXPECT_EQ(s.commands[0].readApart, std::string(line).size() > 12);
  }
  const lab::Script apart = ParsedScript("left 100 120 128 429\n");
  EXPECT_EQ(apart.commands[0].a, 100);
  EXPECT_EQ(apart.commands[0].b, 120);
  EXPECT_EQ(apart.commands[0].readX, 128);
  EXPECT_EQ(apart.commands[0].readY, 429);
  // A click takes two numbers or four, not three or five, and cursor takes no second point. The
  // usage text differs by command, so just its beginning is searched for.
  for (const char* bad : {"left 1 2 3\n", "left 1 2 3 4 5\n", "cursor 1 2 3 4\n", "right 1 2 x 4\n"}) {
    lab::Script s;
    std::string error;
    EXPECT_FALSE(lab::ParseScript(bad, &s, &error)) << bad;
    EXPECT_NE(error.find("line 1: expected"), std::string::npos) << error;
  }
}
