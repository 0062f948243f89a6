// The lab's command line as a user meets it: every bad input is refused with its status and a
// message that says what is wrong; the help fits a terminal and shows the defaults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lab/bench.h"
#include "lab/cli.h"
#include "lab/display_width.h"
#include "support/lab_command.h"
#include "support/lab_csv.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace {

// Runs the lab's commands with chosen arguments and compares exit status, standard output,
// standard error and the files left behind with what is expected. Tests that need files first make
// a TempDir and then write and read by relative name, so the TempDir must stand before the first
// file is written. Most commands go through RunLab; one test calls lab::Main itself because it has
// to swap the process's standard output for a full device. Cases in a loop share one directory, so
// a file left by one is seen by the next.
const char* kScript = "clock 12:00:00\nstart\ntick 5\n";

// One table holds all the refusals. Status 2 goes with arguments or input that cannot be used;
// status 1 goes with a run that was under way but could not deliver an output, such as a full
// device or a screenshot of a tick that never came.
TEST(LabCommandLine, BadInputsAreRefusedInWords) {
  TempDir dir;
  std::ofstream("s.txt") << kScript;
  std::filesystem::create_directory("folder");
  // A well-formed header and row but no closing shard line, so merge has only that one thing to
  // object to.
  std::ofstream("whole.csv") << "game,seed,clock,policy,cleared,count,ticks,divisions,matings,meals,scramble_meals,clicks\n"
                             << "0,0,00:00:00,guide,1,5,5,0,0,0,0,0\n";
  // The length is given because the text holds a NUL: a plain C string would end after "ju". The
  // 14 bytes are "start" and its newline (6), "ju" (2), the NUL (1), "mp 3" (4) and the last
  // newline (1).
  std::ofstream("nul.txt") << std::string("start\nju\0mp 3\n", 14);
  // Here the bad file name sits in the script instead of an option, so the message names the
  // script's shot command and not --shot.
  std::ofstream("jpg.txt") << "start\ntick 1\nshot x.jpg\n";
  // 10 << 20 is 10485760 bytes on a single line, the very number the message must report after
  // quoting only the start of the line.
  std::ofstream("long.txt") << std::string(10 << 20, 'x') << "\n";
  struct Case {
    // The arguments after the program's name.
    std::vector<std::string> args;
    int status;
    // Looked for anywhere in standard error, so an entry may leave out the command's prefix or the
    // end of a long message.
    const char* message;
  } cases[] = {
      {{"frob"}, 2, "poterin-lab: unknown subcommand \"frob\""},
      {{"batch", "--bogus"}, 2, "poterin-lab batch: unknown option \"--bogus\""},
      {{"--bogus"}, 2, "poterin-lab: unknown option \"--bogus\""},
      {{"--bogus", "run", "s.txt"}, 2, "poterin-lab: unknown option \"--bogus\""},
      {{"run", "s.txt", "extra"}, 2, "poterin-lab run: unexpected argument \"extra\""},
      {{"batch", "--games", "abc"}, 2, "poterin-lab batch: --games: \"abc\" is not a number"},
      {{"batch", "--games", "0"}, 2, "--games: 0 is out of range: from 1 to 100000000"},
      {{"batch", "--ticks", "1.5"}, 2, "--ticks: \"1.5\" is not a whole number (from 0 to 100000000)"},
      {{"batch", "--seed", "99999999999999999999"}, 2, "--seed: 99999999999999999999 is out of range: 0 or more"},
      {{"batch", "--seed", "-1"}, 2, "--seed: -1 is out of range: 0 or more"},
      {{"batch", "--rate", "nan"}, 2, "--rate: \"nan\" is not a number"},
      {{"batch", "--rate", "inf"}, 2, "--rate: \"inf\" is not a number"},
      {{"batch", "--rate", "21"}, 2, "--rate: 21 is out of range: from 0 to 20"},
      {{"batch", "--jobs", "0"}, 2, "--jobs: 0 is out of range: from 1 to 4096"},
      {{"batch", "--shard", "1-3"}, 2, "--shard: \"1-3\" is not K/N with 1 <= K <= N"},
      {{"batch", "--games", "3", "--trace", "99999999999999999999:t.jsonl"}, 2,
       "--trace: the game 99999999999999999999 is out of range: from 0 to 99999999"},
      {{"batch", "--games", "3", "--emit-script", "99999999999999999999:x.txt"}, 2,
       "--emit-script: the game 99999999999999999999 is out of range"},
      {{"batch", "--games", "3", "--emit-script", "-1:x.txt"}, 2, "--emit-script: the game -1 is out of range"},
      {{"batch", "--games", "3", "--emit-script", "5:x.txt"}, 2, "--emit-script: game 5 is not played here (games 0..2)"},
      {{"batch", "--games", "3", "--emit-script", "-"}, 2, "--emit-script -: a directory cannot be stdout"},
      {{"batch", "--games", "1", "--curve", "-"}, 2, "only one output can go to stdout ('-')"},
      {{"batch", "--games", "1", "--csv", "b.csv", "--curve", "-", "--trace", "0:-"}, 2, "only one output can go"},
      {{"bench", "--ticks", "0"}, 2, "poterin-lab bench: --ticks: 0 is out of range: from 1 to 1000000000"},
      {{"soak", "--seed", "x"}, 2, "poterin-lab soak: --seed: \"x\" is not a number"},
      {{"run", "folder"}, 2, "poterin-lab run: folder is a directory, not a file"},
      {{"check", "folder"}, 2, "poterin-lab check: folder is a directory, not a file"},
      {{"run", "missing.txt"}, 2, "poterin-lab run: cannot read missing.txt: No such file or directory"},
      {{"run", "/dev/zero"}, 2, "poterin-lab run: /dev/zero is larger than 256 MB"},
      {{"run", "nul.txt"}, 2, "poterin-lab run: nul.txt: line 2: unknown command \"ju\\x00mp\""},
      {{"check", "long.txt"}, 2, "poterin-lab check: long.txt: line 1: unknown command \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" (cut; "
                                 "10485760 bytes)"},
      {{"run", "s.txt", "--shot", "x:a.png"}, 2, "--shot the tick of \"x:a.png\": \"x\" is not a number"},
      {{"run", "s.txt", "--shot", "-1:a.png"}, 2, "-1 is out of range: from 0 to 100000000"},
      {{"run", "s.txt", "--shot", "3"}, 2, "--shot wants TICK:FILE.png or TICK:FILE.png@WINDOW, not \"3\""},
      {{"run", "s.txt", "--shot", "3:x.jpg"}, 2, "--shot \"x.jpg\" is not a .png file (a screenshot is a PNG)"},
      {{"run", "jpg.txt"}, 2, "poterin-lab run: shot \"x.jpg\": not a .png file"},
      {{"run", "s.txt", "--shot", "0:3:x.png"}, 2, "--shot the game of \"0:3:x.png\" is 0; the games count from 1"},
      {{"run", "s.txt", "--shot", "2:3:"}, 2, "--shot wants GAME:TICK:FILE.png, not \"2:3:\""},
      {{"run", "s.txt", "--shot", "2:9:x.png"}, 1, "--shot 2:9:x.png: the run ended after tick 5; no screenshot"},
      {{"run", "s.txt", "--trace", "-", "--shot", "3:-"}, 2, "only one output can go to stdout ('-')"},
      {{"run", "s.txt", "--shot", "3:x.png@scroe"}, 2, "--shot unknown window \"scroe\" in \"3:x.png@scroe\""},
      {{"run", "s.txt", "--shot", "99:late.png"}, 1, "--shot 99:late.png: the run ended after tick 5; no screenshot"},
      {{"run", "s.txt", "--shot", "3:folder"}, 1, "cannot write folder: it is a directory"},
      {{"run", "s.txt", "--shot", "3:/dev/full"}, 1, "poterin-lab run: cannot write /dev/full: No space left on device"},
      {{"run", "s.txt", "--trace", "/dev/full"}, 1, "poterin-lab run: cannot write /dev/full: No space left on device"},
      {{"run", "s.txt", "--fitness", "/dev/full"}, 1, "poterin-lab run: cannot write /dev/full: No space left on device"},
      {{"run", "s.txt", "--fitness", "folder"}, 1, "cannot write folder: it is a directory"},
      {{"run", "s.txt", "--trace", "-", "--fitness", "-"}, 2, "only one output can go to stdout ('-')"},
      {{"batch", "--games", "1", "--ticks", "3", "--csv", "/dev/full"}, 1, "cannot write /dev/full: No space left"},
      {{"merge", "out.csv", "whole.csv"}, 2, "merge: whole.csv: no last line \"# shard K/N of G games: R rows, complete\""},
      {{"merge", "out.csv", "folder"}, 2, "merge: folder is a directory, not a file"},
  };
  // Every case runs even after another has failed, since only EXPECT checks are used in the loop.
  for (const Case& c : cases) {
    std::string line;
    // The joined arguments label each failure with the command that caused it.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const LabOutcome o = RunLab(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_LT(o.err.size(), 1000u);  // a bad line is shown cut, never whole
  }
  // Named as the output of both merge cases; a refused merge must not create it, not even empty.
  EXPECT_FALSE(std::filesystem::exists("out.csv"));
  EXPECT_FALSE(std::filesystem::exists("late.png"));
  // Two cases gave this directory as an output file. It must not have been replaced by one.
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  // --emit-script also accepts a directory, so a negative game number could be mistaken for a
  // directory called "-1:x.txt".
  EXPECT_FALSE(std::filesystem::exists("-1:x.txt"));
  // Putting a finished file in place by renaming it over its target would turn the device into a
  // regular file if the user may write in /dev. The device must still be a character device after
  // all the cases that wrote to it.
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A summary or result line that cannot be written makes the command fail, saying so.
TEST(LabCommandLine, AResultLineToAFullDeviceFails) {
  TempDir dir;
  std::ofstream("s.txt") << kScript;
  // merge needs a complete shard to get as far as its summary line. Shard 1/1 is the whole batch
  // with the closing line that merge insists on.
  ASSERT_EQ(RunLab({"batch", "--games", "2", "--ticks", "3", "--shard", "1/1", "--csv", "shard.csv"}).status, 0);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"batch", "--games", "1", "--ticks", "3", "--csv", "b.csv"}, "poterin-lab batch"},
      {{"merge", "m.csv", "shard.csv"}, "poterin-lab merge"},
      {{"run", "s.txt"}, "poterin-lab run"},
  };
  // In each case the requested files can be written; only the closing line on standard output
  // meets the full device.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    // Text still in the buffer belongs to the test's own output. Unflushed, it would go to the
    // full device and cause an error before the command has run.
    std::fflush(stdout);
    // A second descriptor for the real standard output, needed to put it back after dup2 has
    // replaced descriptor 1.
    const int saved = ::dup(1);
    const int full = ::open("/dev/full", O_WRONLY);
    // Checked before descriptor 1 is replaced, so a failure here leaves the test's output where it
    // was.
    ASSERT_GE(full, 0);
    ::dup2(full, 1);
    ::close(full);
    // The message is expected on standard error, which is captured apart from the redirected
    // standard output.
    testing::internal::CaptureStderr();
    // A copy of its own, since argv needs writable characters and the table is const.
    std::vector<std::string> args = c.first;
    args.insert(args.begin(), "poterin-lab");
    // The pointers lead into the strings of args, so args must not change from here until Main
    // returns. That is why the program name is inserted first.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    // argv ends with a null pointer by convention; the count passed to Main is args.size(), which
    // leaves it out.
    argv.push_back(nullptr);
    const int status = lab::Main(static_cast<int>(args.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    // Flushed while descriptor 1 is still the full device, so leftovers of the command cannot turn
    // up in the restored output.
    std::fflush(stdout);
    // The stream's error mark outlives the failed write. Left set, it could make the next case, or
    // any later test that checks stdout, see a failure that is not its own.
    std::clearerr(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find(c.second + ": cannot write to standard output: No space left on device"), std::string::npos)
        << err;
  }
}

// bench measures each job count once, however few jobs it may use, and its --seed is batch's:
// the second of the day the game starts at.
TEST(LabCommandLine, BenchMeasuresEachJobCountOnceFromBatchsSeed) {
  // Each limit is paired with the labels it must produce, in order: a limit of 2 gives 1 and 2,
  // with neither repeated.
  for (const auto& c : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"1", {" 1 job : "}}, {"2", {" 1 job : ", " 2 jobs: "}}, {"3", {" 1 job : ", " 2 jobs: ", " 3 jobs: "}}}) {
    SCOPED_TRACE("--jobs " + c.first);
    // 90061 is one day (86400) plus 3661 seconds, so the game starts at 01:01:01 and the wrap past
    // midnight is tested too.
    const LabOutcome o = RunLab({"bench", "--ticks", "20", "--repeats", "1", "--batch-ticks", "5", "--jobs", c.first,
                                 "--seed", "90061"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("games started at 01:01:01 (--seed 90061)"), std::string::npos) << o.out;
    std::vector<std::string> jobLines;
    std::istringstream lines(o.out);
    // Only the timing lines carry both " job" and " games in "; the rest of the report is passed
    // over.
    for (std::string l; std::getline(lines, l);)
      if (l.find(" job") != std::string::npos && l.find(" games in ") != std::string::npos) jobLines.push_back(l);
    ASSERT_EQ(jobLines.size(), 2 * c.second.size()) << o.out;  // drawn, then undrawn
    for (size_t k = 0; k < jobLines.size(); ++k) EXPECT_EQ(jobLines[k].find(c.second[k % c.second.size()]), 4u) << jobLines[k];
  }
  // The time of day is read as one decimal number of hours, minutes and seconds: 43200 seconds is
  // 12:00:00, hence 120000. The next line wraps past a day to 01:01:01, and the leading zero is
  // lost: 10101.
  EXPECT_EQ(lab::StartSeed(43200), 120000u);
  EXPECT_EQ(lab::StartSeed(86400 + 3661), 10101u);
  EXPECT_EQ(lab::StartSeed(86399), 235959u);
}

// The failure comes from a second output, the script of game 1, whose directory does not exist.
// The CSV itself could have been written, yet it must not replace the old one when the batch as a
// whole fails.
TEST(LabCommandLine, AFailedBatchLeavesTheOldCsvAndNoTemporaryFile) {
  TempDir dir;
  std::ofstream("out.csv") << "old";
  const LabOutcome o = RunLab({"batch", "--games", "3", "--ticks", "5", "--csv", "out.csv", "--emit-script",
                         "1:no/such/dir/game.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot write no/such/dir/game.txt"), std::string::npos) << o.err;
  EXPECT_EQ(Slurp("out.csv"), "old");
  size_t files = 0;
  // Each regular file adds one. The old out.csv is the only one allowed, so a leftover under any
  // name makes the count 2.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  // Done, the batch's CSV takes the name whole.
  ASSERT_EQ(RunLab({"batch", "--games", "3", "--ticks", "5", "--csv", "out.csv"}).status, 0);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // other tests use the same idiom.
  EXPECT_EQ(FromHeader(Slurp("out.csv")).rfind("game,seed,", 0), 0u);
}

TEST(LabCommandLine, HelpFitsEightyColumnsAndShowsDefaults) {
  // Every subcommand the top help lists, so that a new one is held to the same.
  std::vector<std::string> subs = {""};
  {
    // The empty name already in the list stands for the top help itself.
    std::istringstream top(RunLab({"--help"}).out);
    bool listing = false;
    for (std::string l; std::getline(top, l);) {
      // Names are taken between the "Subcommands:" heading and the next blank line. An entry is
      // indented by exactly two spaces, so a third space marks a continuation line and is skipped.
      // From "  run  ..." the name runs from column 2 to the next space; with no space after it,
      // substr stops at the end of the line.
      if (l == "Subcommands:") listing = true;
      else if (listing && l.empty()) listing = false;
      else if (listing && l.size() > 2 && l[2] != ' ') subs.push_back(l.substr(2, l.find(' ', 2) - 2));
    }
  }
  // Guards the parsing above: if the heading or the indentation changed, the list would hold only
  // the empty name and the loop would pass while checking almost nothing.
  EXPECT_GE(subs.size(), 7u);
  for (const std::string& sub : subs) {
    SCOPED_TRACE(sub);
    std::vector<std::string> args;
    if (!sub.empty()) args.push_back(sub);
    args.push_back("--help");
    const LabOutcome o = RunLab(args);
    EXPECT_EQ(o.status, 0);
    // A help text that came out empty would pass the width check without a single line being
    // measured.
    ASSERT_GT(o.out.size(), 100u);
    std::istringstream lines(o.out);
    // Measured in terminal columns and not in bytes, since a character beyond ASCII may take
    // several bytes.
    for (std::string l; std::getline(lines, l);) EXPECT_LE(lab::DisplayWidth(l), 80u) << l;
  }
  const std::string batch = RunLab({"batch", "--help"}).out;
  for (const char* shown : {"--games N", "(default: 100)", "(default: 9998)", "(default: guide)", "(default: 0.1)"})
    EXPECT_NE(batch.find(shown), std::string::npos) << shown;
  EXPECT_NE(RunLab({"bench", "--help"}).out.find("(default: 100000)"), std::string::npos);
}

// When '-' gives standard output to one product, that output must hold nothing else, so it can be
// piped onward. The human-readable summary then moves to standard error.
TEST(LabCommandLine, DashIsStdoutAndTheSummaryNeverMixesIn) {
  TempDir dir;
  std::ofstream("s.txt") << kScript;
  // The trace alone on stdout; the result line goes to stderr.
  LabOutcome o = RunLab({"run", "s.txt", "--trace", "-"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("{\"tick\":1,", 0), 0u);
  // One line for each of the script's five ticks; an extra line would mean that the summary had
  // slipped in.
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 5);
  EXPECT_NE(o.err.find("ticks 5, count 5"), std::string::npos);

  o = RunLab({"run", "s.txt", "--shot", "2:-"});
  EXPECT_EQ(o.status, 0) << o.err;
  // The eight-byte PNG signature has to come first, so nothing may be printed ahead of the image.
  EXPECT_EQ(o.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  // batch: the rows in a file, the curve on stdout, the summary on stderr.
  o = RunLab({"batch", "--games", "2", "--ticks", "20", "--csv", "b.csv", "--curve", "-"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(FromHeader(o.out).rfind("tick,f0.0,", 0), 0u);
  EXPECT_EQ(o.out.find("games 2,"), std::string::npos);
  EXPECT_NE(o.err.find("games 2, cleared"), std::string::npos);
  o = RunLab({"batch", "--games", "2", "--ticks", "20", "--csv", "b.csv", "--trace", "1:-"});
  EXPECT_EQ(o.status, 0) << o.err;
  // Only game 1 is traced: 20 ticks give 20 lines, where both games would give 40.
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 20);
  o = RunLab({"batch", "--games", "2", "--ticks", "20", "--csv", "b.csv", "--emit-script", "0:-"});
  EXPECT_EQ(o.out.rfind("clock 00:00:00\nstart\n", 0), 0u);
  // Without --csv the rows are stdout's, and only they.
  o = RunLab({"batch", "--games", "2", "--ticks", "20"});
  // b.csv was last written by the --emit-script run just above, with the same games and ticks. The
  // comparison depends on that, and on a batch giving the same rows each time.
  EXPECT_EQ(FromHeader(o.out), FromHeader(Slurp("b.csv")));
}

// The three bytes before "clock" are the UTF-8 mark some editors put at the start of a file. Taken
// as text they would make the first command unknown. The whole output is compared, so the mark
// must not change the game either.
TEST(LabCommandLine, AScriptRunsWithAByteOrderMark) {
  TempDir dir;
  std::ofstream("bom.txt") << "\xEF\xBB\xBF" << kScript;
  const LabOutcome o = RunLab({"run", "bom.txt"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "ticks 5, count 5, not cleared\n");
}

}  // namespace
