// The game program's command line: what it takes and what it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "replay/command_line.h"

using Mode = replay::ProgramOptions::Mode;

// Each row is parsed on its own; an accepted row must match in all four fields, a refused one only
// in its verdict and a piece of its message.
TEST(ProgramOptions, TakesItsOptionsAndRefusesTheRest) {
  struct Row {
    std::vector<const char*> args;
    bool ok;
    Mode mode;
    const char* record;
    const char* play;
    double speed;
    const char* error;  // part of the message when refused
  };
  // In a refused row the mode, record, play and speed columns are fillers that the loop never
  // compares. An accepted row spells out the defaults too: {"--play", "g.txt", "--help"} expects
  // Help mode with play still "g.txt" and speed 1.0.
  const Row rows[] = {
      {{}, true, Mode::Game, "", "", 1.0, ""},
      {{"--help"}, true, Mode::Help, "", "", 1.0, ""},
      {{"-h"}, true, Mode::Help, "", "", 1.0, ""},
      {{"--version"}, true, Mode::Version, "", "", 1.0, ""},
      {{"--record", "g.txt"}, true, Mode::Game, "g.txt", "", 1.0, ""},
      {{"--record=g.txt", "--speed", "2.5"}, true, Mode::Game, "g.txt", "", 2.5, ""},
      {{"--play", "g.txt", "--speed=10"}, true, Mode::Play, "", "g.txt", 10.0, ""},
      {{"--play", "g.txt", "--help"}, true, Mode::Help, "", "g.txt", 1.0, ""},
      {{"--bogus"}, false, Mode::Game, "", "", 1.0, "unknown option \"--bogus\""},
      {{"game.txt"}, false, Mode::Game, "", "", 1.0, "unexpected argument \"game.txt\""},
      {{"--record"}, false, Mode::Game, "", "", 1.0, "--record needs a value"},
      {{"--record="}, false, Mode::Game, "", "", 1.0, "--record needs a file name"},
      {{"--play", "a", "--play", "b"}, false, Mode::Game, "", "", 1.0, "--play given twice"},
      {{"--record", "a", "--play", "b"}, false, Mode::Game, "", "", 1.0, "do not go together"},
      {{"--speed", "0"}, false, Mode::Game, "", "", 1.0, "--speed wants a number from 0.1 to 100"},
      {{"--speed", "101"}, false, Mode::Game, "", "", 1.0, "--speed wants"},
      {{"--speed", "2x"}, false, Mode::Game, "", "", 1.0, "--speed wants"},
      {{"--speed", "nan"}, false, Mode::Game, "", "", 1.0, "--speed wants"},
      {{"--version=1"}, false, Mode::Game, "", "", 1.0, "--version takes no value"},
  };
  for (const Row& r : rows) {
    // The program's name takes slot 0 as in main, so the row without arguments passes a count of
    // 1. No null pointer ends this array, so the parser has to stop at the count.
    std::vector<const char*> argv{"poterin"};
    std::string label;
    for (const char* a : r.args) {
      argv.push_back(a);
      label += std::string(a) + " ";
    }
    SCOPED_TRACE(label);
    // Fresh for each row, or an option taken by one row would show up in the next.
    replay::ProgramOptions o;
    std::string error;
    // A wrong verdict ends the whole test here, as the checks below depend on it.
    ASSERT_EQ(replay::ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), &o, &error), r.ok) << error;
    if (!r.ok) {
      EXPECT_NE(error.find(r.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(o.mode, r.mode);
    EXPECT_EQ(o.record, r.record);
    EXPECT_EQ(o.play, r.play);
    EXPECT_DOUBLE_EQ(o.speed, r.speed);
  }
}

TEST(ProgramOptions, UsageNamesEveryForm) {
  const std::string usage = replay::ProgramUsage("poterin");
  for (const char* form : {"--record FILE", "--play FILE", "--speed N", "--help", "--version"})
    EXPECT_NE(usage.find(form), std::string::npos) << form;
  // The help must contain the usage text verbatim, so the forms checked above are in it too.
  EXPECT_NE(replay::ProgramHelp("poterin").find(usage), std::string::npos);
}
