// poterin-lab verify as a user meets it: its line, its JSON and its exit status for a whole
// recording, one cut short, one that went through a Windows editor and a file that is no script.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lab/cli.h"
#include "support/lab_command.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace {

// Writes variants of one recorded script to disk, runs the verify command on each and compares
// what comes back with a table. Every variant must exist before the loop starts, since the cases
// refer to them by file name. A case passes on its exit status, a fragment of the output and the
// number of newlines.
LabOutcome Verify(std::vector<std::string> args) {
  // Cases list only what follows the command name: {"--json", "cut.txt"} runs as verify --json
  // cut.txt.
  args.insert(args.begin(), "verify");
  return RunLab(std::move(args));
}

std::string Recording() { return Slurp(POTERIN_SOURCE_DIR "/tests/lab/scripts/recorded_game.txt"); }

}  // namespace

TEST(VerifyCommand, SaysWhatTheRecordingHoldsWithItsStatus) {
  TempDir dir;
  const std::string whole = Recording();
  std::string crlf;
  // Built by hand and written in binary mode, so the line endings are the same on every platform.
  for (char ch : whole) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::ofstream("whole.txt", std::ios::binary) << whole;
  // The cut is counted in bytes and may fall inside a line, so its case expects no line number.
  std::ofstream("cut.txt", std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
  std::ofstream("crlf.txt", std::ios::binary) << crlf;
  std::ofstream("bad.txt", std::ios::binary) << "clock 00:41:22\nstart\njump 3\n";
  std::ofstream("shot.txt", std::ios::binary) << "clock 00:41:22\nstart\ntick 5\nshot shot.txt\n# end\n";
  // Ended by a press on "終了" in the middle: the second game's last lines never run.
  std::string ended = whole;
  // One extra input after the last note: 7 become 8 in the JSON case. Without that "left" line in
  // the recording, find gives npos and insert throws.
  ended.insert(ended.find("left 100 100\n"), "press 1\n");
  std::ofstream("ended.txt", std::ios::binary) << ended;
  std::ofstream("long.txt", std::ios::binary) << "clock 00:41:22\nstart\ntick 400\ntick 400\n# end\n";
  struct Case {
    std::vector<std::string> args;
    // 0 for a complete run, 1 for one cut or stopped early, 2 for a file refused, unreadable or
    // missing.
    int status;
    const char* says;
  } cases[] = {
      {{"whole.txt"}, 0, "whole.txt: complete, 2577 ticks; game 1 (clock 00:41:22) cleared at count 962, entered 0961 as \"tester\"; "
                         "game 2 (clock 00:41:22) not cleared, count 404; after the last note (line 13): 7 inputs, 1615 ticks"},
      {{"ended.txt"}, 1, "ended.txt: complete, stopped early: the game ended before line 20 was done; the rest never ran, 2294 ticks"},
      {{"--json", "ended.txt"}, 1, "\"ticks\":2294,\"stoppedAtLine\":20,\"stopped\":\"the game ended before line 20 was done; the rest never ran\","
                                   "\"afterLastNote\":{\"line\":13,\"inputs\":8,\"ticks\":1615}"},
      {{"long.txt"}, 0, "long.txt: complete, 800 ticks"},
      {{"--max-ticks", "700", "long.txt"}, 2, "long.txt: refused: line 4: more than 700 ticks"},
      {{"crlf.txt"}, 0, "complete"},
      {{"cut.txt"}, 1, "cut.txt: incomplete (cut after line"},
      {{"--json", "whole.txt"}, 0, "{\"readable\":true,\"complete\":true,\"consistent\":true,"},
      {{"whole.txt", "--json"}, 0, "\"games\":[{\"clock\":\"00:41:22\",\"cleared\":true,\"count\":962,\"entries\":[{\"count\":961,\"name\":\"tester\"}]}"},
      {{"--json", "cut.txt"}, 1, "\"complete\":false"},
      {{"bad.txt"}, 2, "unreadable: line 3"},
      {{"missing.txt"}, 2, ""},
      {{"shot.txt"}, 2, "shot.txt: refused: line 4: \"shot\" is a lab command"},
      {{"--json", "shot.txt"}, 2, "{\"readable\":false,\"refused\":true,\"error\":\"line 4: "},
  };
  for (const Case& c : cases) {
    // The size check keeps one-argument cases from reading past the end of args.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const LabOutcome o = Verify(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
    EXPECT_LE(std::count(o.out.begin(), o.out.end(), '\n'), 1) << "one line at most";
  }
}
