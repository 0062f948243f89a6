// The replays kept beside the board: a player's name becomes a safe file name, and a second
// replay of the same entry never overwrites the first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <filesystem>
#include <fstream>

#include "replay/board_copy.h"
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

// A replay's board copy whose process was killed stays behind; the next one made removes it,
// and never one whose owner still lives.
TEST(BoardCopy, TheNextCopyRemovesOneWhoseProcessDied) {
  TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies without a word, as on SIGKILL: no destructor runs.
    auto* copy = new replay::BoardCopy;
    copy->put("seiseki.sco", replay::BlankBoard());
    const std::string& f = copy->folder();
    if (write(ends[1], f.data(), f.size()) != static_cast<ssize_t>(f.size())) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  std::string abandoned;
  char chunk[512];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) abandoned.append(chunk, static_cast<size_t>(got));
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(std::filesystem::exists(abandoned + "/seiseki.sco")) << abandoned;
  // Somebody else's folder, a file and a link with the same prefix are none of its business.
  std::filesystem::create_directory("poterin-replay-older");
  std::ofstream("poterin-replay-file") << "a file";
  std::filesystem::create_directory_symlink(dir.path() / "poterin-replay-older", "poterin-replay-link");
  {
    replay::BoardCopy alive;
    ASSERT_TRUE(alive.ok());
    EXPECT_FALSE(std::filesystem::exists(abandoned)) << "the dead process's copy is still there";
    replay::BoardCopy next;
    EXPECT_TRUE(std::filesystem::exists(alive.folder())) << "a living copy was removed";
    EXPECT_TRUE(std::filesystem::exists("poterin-replay-older"));
    EXPECT_TRUE(std::filesystem::exists("poterin-replay-file"));
    EXPECT_TRUE(std::filesystem::is_symlink("poterin-replay-link"));
  }
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}
