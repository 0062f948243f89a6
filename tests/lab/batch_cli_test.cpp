// The batch and merge command lines: bad usage exits with 2 before any game runs; a small
// batch writes its CSV and a plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lab/cli.h"
#include "lab/plot.h"
#include "support/lab_command.h"
#include "support/lab_csv.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace {

// Runs a lab command line inside the test process and gives back its exit status. The program name
// is put in front, as a shell would do. args is taken by value, so the strings that argv points
// into belong to this call and stay alive until lab::Main returns.
int Lab(std::vector<std::string> args) {
  args.insert(args.begin(), "poterin-lab");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which can move the strings and would leave
  // earlier pointers dangling.
  for (std::string& a : args) argv.push_back(&a[0]);
  // argv ends with a null pointer, as main's does. The count passed on comes from args, so it
  // leaves the null out.
  argv.push_back(nullptr);
  return lab::Main(static_cast<int>(args.size()), argv.data());
}

TEST(BatchCommand, BadUsageExitsWithTwo) {
  TempDir dir;
  // A header and one row of twelve columns, with the clock 00:00:00 that belongs to seed 0.
  std::ofstream("good.csv") << "game,seed,clock,policy,cleared,count,ticks,divisions,matings,meals,scramble_meals,clicks\n"
                            << "0,0,00:00:00,guide,1,5,5,0,0,0,0,0\n";
  // Shards count from 1, so 0/3 and 4/3 sit just outside the valid 1 to 3. Games count from 0, so
  // a batch of 4 has games 0 to 3 and no game 9.
  const std::vector<std::vector<std::string>> cases = {
      {"batch", "--shard", "0/3"},
      {"batch", "--shard", "4/3"},
      {"batch", "--shard", "1-3"},
      {"batch", "--shard", "1/3/4"},
      {"batch", "--policy", "greedy"},
      {"batch", "--games", "0"},
      {"batch", "--ticks", "-1"},
      {"batch", "--rate", "30"},
      {"batch", "--jobs", "0"},
      {"batch", "--draw", "some"},
      {"batch", "--plot", "out.pdf"},
      {"batch", "--trace", "out.jsonl"},
      {"batch", "--games", "2", "--ticks", "1", "--shard", "1/3"},  // a slice with no game
      {"batch", "--games", "4", "--emit-script", "9:game.txt"},    // a game not in the batch
      {"batch", "--unknown"},
      {"merge", "out.csv"},
      {"merge", "out.csv", "missing.csv"},
      {"merge", "out.csv", "good.csv", "good.csv"},
      {"merge", "out.csv", "good.csv", "--curve", "c.csv"},          // no curves to merge
      {"merge", "out.csv", "good.csv", "--curves", "good.csv"},      // not a curve
  };
  for (const auto& c : cases) {
    // The arguments are joined into one line so that a failure shows which command it came from.
    std::string line;
    for (const std::string& a : c) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Lab(c), 2);
  }
  // Every merge case above names out.csv as its output, so one look at the end shows that no
  // refused merge left a file behind.
  EXPECT_FALSE(std::filesystem::exists("out.csv"));
}

// Plays two games as one batch and again as two shards, then merges the shards with the later one
// first. The result must equal the whole batch, so the merge has to put the rows back in game
// order itself.
TEST(BatchCommand, WritesTheCsvAndMergesItBack) {
  TempDir dir;
  ASSERT_EQ(Lab({"batch", "--games", "2", "--ticks", "30", "--jobs", "2", "--csv", "all.csv"}), 0);
  ASSERT_EQ(Lab({"batch", "--games", "2", "--ticks", "30", "--shard", "2/2", "--csv", "b.csv"}), 0);
  ASSERT_EQ(Lab({"batch", "--games", "2", "--ticks", "30", "--shard", "1/2", "--csv", "a.csv"}), 0);
  ASSERT_EQ(Lab({"merge", "merged.csv", "b.csv", "a.csv"}), 0);
  const std::string all = Slurp("all.csv");
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(FromHeader(all).rfind("game,seed,clock,policy,", 0), 0u);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 10);  // seven comment lines, the header, two rows
  // The command line is left out of the comparison because each file records the command that made
  // it, and these two differ there by nature.
  EXPECT_EQ(WithoutCommandLine(Slurp("merged.csv")), WithoutCommandLine(all));
  EXPECT_NE(Slurp("merged.csv").find("# command: poterin-lab merge merged.csv b.csv a.csv\n"), std::string::npos);
}

// Shards merge only when the same version made them with the same options, whatever the
// rows say; the message names what differs.
TEST(BatchCommand, MergeRefusesShardsMadeOtherwise) {
  TempDir dir;
  // The batch's options, with some given otherwise.
  auto shard = [&](const std::string& k, std::vector<std::string> more, const std::string& csv) {
    std::vector<std::string> args = {"batch", "--games", "4", "--shard", k + "/2", "--csv", csv};
    // The usual value is added only where the caller gave none, so an option never appears twice:
    // with {"--ticks", "21"} the default 20 is skipped, while --policy random still goes in.
    for (const char* option : {"--ticks", "--policy"}) {
      if (std::find(more.begin(), more.end(), option) == more.end())
        args.insert(args.end(), {option, option == std::string("--ticks") ? "20" : "random"});
    }
    args.insert(args.end(), more.begin(), more.end());
    return Lab(args);
  };
  ASSERT_EQ(shard("1", {}, "a.csv"), 0);
  ASSERT_EQ(shard("2", {"--jobs", "3"}, "b.csv"), 0);
  EXPECT_EQ(Lab({"merge", "m.csv", "a.csv", "b.csv"}), 0) << "another --jobs is the same batch";
  struct Case {
    std::vector<std::string> options;
    std::string said;
  };
  // Each case changes one option of the second shard. The values 20 and random come from the
  // helper above; 0.1, all and 0 are what the command uses when the option is not given.
  const std::vector<Case> cases = {
      {{"--rate", "0.5"}, "its rate is \"0.5\", not \"0.1\""},
      {{"--draw", "none"}, "its draw is \"none\", not \"all\""},
      {{"--seed", "7"}, "its seed is \"7\", not \"0\""},
      {{"--ticks", "21"}, "its ticks is \"21\", not \"20\""},
      {{"--policy", "guide"}, "its policy is \"guide\", not \"random\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // Shard 2 is made each time because a.csv is shard 1, so the changed option is all that keeps
    // the two from fitting together.
    ASSERT_EQ(shard("2", c.options, "other.csv"), 0);
    const LabOutcome o = RunLab({"merge", "m.csv", "a.csv", "other.csv"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("other.csv is from another batch than a.csv: " + c.said), std::string::npos) << o.err;
  }
  // Another version, and a shard whose comment lines were taken away.
  std::string b = Slurp("b.csv");
  // 23 is the length of "# program: poterin-lab ", so the new text lands just before the version
  // number: 1.2 would become 0.1.2. replace changes b itself, which is why the next line reads
  // b.csv again.
  std::ofstream("version.csv") << b.replace(b.find("# program: poterin-lab "), 23, "# program: poterin-lab 0.");
  std::ofstream("bare.csv") << FromHeader(Slurp("b.csv"));
  for (const char* other : {"version.csv", "bare.csv"}) {
    SCOPED_TRACE(other);
    const LabOutcome o = RunLab({"merge", "m.csv", "a.csv", other});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(std::string(other) + " is from another batch than a.csv: made by "), std::string::npos) << o.err;
  }
  // m.csv was written by the merge of a.csv and b.csv above. It holds the whole batch, so no shard
  // line may be left in it.
  EXPECT_EQ(WithoutCommandLine(Slurp("m.csv")).find("# shard"), std::string::npos);
}

TEST(BatchCommand, WithoutDrawingWritesTheSameCsv) {
  TempDir dir;
  for (const char* policy : {"guide", "scramble", "random", "none"}) {
    SCOPED_TRACE(policy);
    const std::vector<std::string> batch = {"batch", "--games", "3", "--seed", "484", "--ticks", "520", "--policy", policy};
    std::vector<std::string> drawn = batch, undrawn = batch;
    drawn.insert(drawn.end(), {"--csv", "drawn.csv"});
    // The number of jobs differs as well as the drawing, so the rows must depend on neither.
    undrawn.insert(undrawn.end(), {"--draw", "none", "--jobs", "2", "--csv", "undrawn.csv"});
    ASSERT_EQ(Lab(drawn), 0);
    ASSERT_EQ(Lab(undrawn), 0);
    // Compared from the header on, since the comment lines above it name the draw option and so
    // cannot agree.
    EXPECT_EQ(FromHeader(Slurp("undrawn.csv")), FromHeader(Slurp("drawn.csv")));
    EXPECT_NE(Slurp("undrawn.csv").find("\n# draw: none\n"), std::string::npos);
  }
}

TEST(BatchCommand, PlotsToPngAndSvg) {
  std::string gnuplot;
  if (!lab::FindGnuplot(&gnuplot)) GTEST_SKIP() << "gnuplot is not installed";
  TempDir dir;
  // Shard 1/1 is the whole batch as a single slice, which lets b.csv and c.csv serve as a complete
  // set for the merge below.
  ASSERT_EQ(Lab({"batch", "--games", "3", "--ticks", "60", "--shard", "1/1", "--csv", "b.csv", "--curve", "c.csv",
                 "--plot", "b.png"}),
            0);
  const std::string png = Slurp("b.png");
  ASSERT_GT(png.size(), 1000u);
  // The eight bytes that open every PNG file.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  ASSERT_EQ(Lab({"merge", "m.csv", "b.csv", "--curves", "c.csv", "--plot", "m.svg"}), 0);
  const std::string svg = Slurp("m.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find("Mean fitness"), std::string::npos);  // the curve came through the merge
  // Both panels stand on one axis of ticks, labelled with the tick's length.
  const size_t first = svg.find("100 ms of game time each");
  // This has to stop the test: npos + 1 wraps round to 0, and the next search would then start
  // from the beginning instead of after the first label.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(svg.find("100 ms of game time each", first + 1), std::string::npos);
}

}  // namespace
