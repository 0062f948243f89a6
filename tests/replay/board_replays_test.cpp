// The replays kept beside the board: a player's name becomes a safe file name, and a second
// replay of the same entry never overwrites the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "replay/board_replays.h"
#include "support/temp_dir.h"

TEST(BoardReplays, NamesBecomeSafeFileNames) {
  struct Row {
    int count;
    const char* name;
    const char* stem;
  };
  const Row rows[] = {
      {961, "tester", "0961-tester"},
      {7, "", "0007"},
      {123, "../../etc/passwd", "0123-______etc_passwd"},
      {123, "..", "0123-__"},
      {123, "a/b\\c:d*e?f\"g<h>i|j", "0123-a_b_c_d_e_f_g_h_i_j"},
      {123, "tab\there\nnew\x7f", "0123-tab_here_new_"},
      {123, "ぽてりん 1号", "0123-ぽてりん_1号"},
      // 48 bytes at most, never half a character: 16 three-byte characters fit, the 17th not.
      {1, "ああああああああああああああああああ", "0001-ああああああああああああああああ"},
      {1, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "0001-abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(replay::ReplayStem(r.count, r.name), r.stem);
  }
}

TEST(BoardReplays, ASecondReplayOfTheSameEntryGetsANameOfItsOwn) {
  TempDir dir;
  EXPECT_EQ(replay::KeepReplay("replays", 42, "me", "first\n"), "replays/0042-me.txt");
  EXPECT_EQ(replay::KeepReplay("replays", 42, "me", "second\n"), "replays/0042-me-2.txt");
  EXPECT_EQ(replay::KeepReplay("replays", 42, "me", "third\n"), "replays/0042-me-3.txt");
  std::ifstream first("replays/0042-me.txt");
  std::string text;
  std::getline(first, text);
  EXPECT_EQ(text, "first");
  // A folder that cannot be made: nothing is kept, nothing breaks, and the reason is told.
  std::ofstream("blocked") << "a file where the folder would go";
  EXPECT_EQ(replay::KeepReplay("blocked", 1, "x", "y\n"), "");
  std::string why;
  EXPECT_EQ(replay::KeepReplay("blocked", 1, "x", "y\n", &why), "");
  EXPECT_EQ(why, "blocked is a file, not a folder");
  EXPECT_EQ(replay::NotKeptLine("blocked", 1, why),
            "the entry 0001 is on the board, but its replay could not be kept in blocked/: blocked is a file, not a folder");
  // The game says so on its standard error, naming itself.
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  replay::KeepReplayOrSay("blocked", 7, "x", "y\n", "poterin", err);
  EXPECT_TRUE(replay::KeepReplayOrSay("replays", 7, "x", "y\n", "poterin", err));
  std::rewind(err);
  char said[256] = {};
  const size_t got = std::fread(said, 1, sizeof said - 1, err);
  std::fclose(err);
  EXPECT_EQ(std::string(said, got),
            "poterin: the entry 0007 is on the board, but its replay could not be kept in blocked/: blocked is a file, not a folder\n");
}
