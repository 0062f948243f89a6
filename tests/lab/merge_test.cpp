// Merging shard CSVs: game order whatever the order of the files, and a refusal for anything
// that would not be the CSV of one whole batch.
#include <gtest/gtest.h>

#include "lab/batch.h"
#include "lab/merge.h"

namespace {

// Builds shard files and fitness curves as text in memory, hands them to the merge functions under
// short names, and checks the merged data or the start of the error. Csv makes rows that depend
// only on the game's number and on the batch's settings, so shards built with equal settings fit
// together and changing one setting makes a shard from another batch. Shard adds the closing line
// to such rows, and the refusal cases cut or swap pieces of that text. The short names matter
// because the errors quote them.
std::string Csv(std::initializer_list<long> games, long base = 100, const char* policy = "guide", long limit = 500) {
  std::string out = lab::CsvHeader();
  for (long g : games) {
    lab::GameRow r;
    r.game = g;
    // The seed is a second of the day and wraps at 86400: with base 86399, game 0 gets 86399 and
    // game 1 gets 0.
    r.seed = (base + g) % 86400;
    r.policy = policy;
    // Even games clear after ten ticks per game number, odd ones run to the limit: game 4 clears
    // at 40, game 3 stops at 500. Shards therefore show their batch's limit only through their odd
    // games.
    r.cleared = g % 2 == 0;
    r.count = static_cast<int>(r.cleared ? g * 10 : limit);
    r.ticks = r.cleared ? g * 10 : limit;
    lab::AppendCsvRow(out, r);
  }
  return out;
}

// Slice k of n of a batch of `total` games, as batch --shard writes it: the rows, then the
// line that says the shard is whole.
std::string Shard(int k, int n, long total, long base = 100, const char* policy = "guide", long limit = 500) {
  // k counts from 1 and the range leaves out its end: shard 2 of 3 over 6 games gets first 2 and
  // end 4, games 2 and 3.
  long first = 0, end = 0;
  lab::ShardRange(total, k, n, &first, &end);
  std::string out = lab::CsvHeader();
  // Each call to Csv brings its own header, which is cut off so that the shard has just the one at
  // the top.
  for (long g = first; g < end; ++g) out += Csv({g}, base, policy, limit).substr(lab::CsvHeader().size());
  return out + lab::ShardLine({k, n, total, end - first});
}

TEST(Merge, PutsTheShardsRowsInGameOrder) {
  std::vector<lab::GameRow> rows;
  std::string error;
  // Handed over as 3, 1, 2, so rows joined in the order of the files would come out wrong.
  ASSERT_TRUE(lab::MergeShards({{"c", Shard(3, 3, 6)}, {"a", Shard(1, 3, 6)}, {"b", Shard(2, 3, 6)}}, &rows, &error))
      << error;
  ASSERT_EQ(rows.size(), 6u);
  for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].game, static_cast<long>(k));
  std::string merged = lab::CsvHeader();
  for (const lab::GameRow& r : rows) lab::AppendCsvRow(merged, r);
  // Written out again, the merged rows must match byte for byte what one unsharded batch would
  // hold.
  EXPECT_EQ(merged, Csv({0, 1, 2, 3, 4, 5}));
}

// The three games have seeds 86399, 0 and 1. A check that seeds rise by one from game to game must
// allow for midnight, which here falls inside the first shard.
TEST(Merge, SeedsMayWrapAroundTheDay) {
  std::vector<lab::GameRow> rows;
  std::string error;
  EXPECT_TRUE(lab::MergeShards({{"a", Shard(1, 2, 3, 86399)}, {"b", Shard(2, 2, 3, 86399)}}, &rows, &error)) << error;
}

TEST(Merge, RefusesWhatIsNotOneWholeBatch) {
  // A complete shard of games 0 and 1, in four lines: the header, two rows and the closing line.
  // The line numbers in the expected errors count from this.
  const std::string a = Shard(1, 2, 4);
  const std::string header = lab::CsvHeader();
  // Must equal the last line of a exactly, since its length is used to cut that line off.
  const std::string mark = lab::ShardLine({1, 2, 4, 2});
  const std::string rows = a.substr(0, a.size() - mark.size());
  // The header together with the first row. The search starts after the header, so it finds the
  // newline that ends the row and not the header's own.
  const std::string firstRow = rows.substr(0, rows.find('\n', header.size()) + 1);
  // Each case breaks one rule and leaves the rest intact, so the expected error is the one that
  // applies. Csv({0, 2}) with the mark, for instance, has the promised two rows, and only the
  // number of the second game is wrong.
  struct Case {
    std::vector<lab::ShardFile> shards;
    // Only the beginning of the message, compared from its first character.
    const char* error;
  } cases[] = {
      {{{"a", a}, {"b", a}}, "b and a are both shard 1/2 (a shard given twice?)"},
      {{{"a", Shard(1, 3, 6)}, {"c", Shard(3, 3, 6)}}, "shard 2/3 (games 2..3) is missing"},
      {{{"b", Shard(2, 2, 4)}}, "shard 1/2 (games 0..1) is missing"},
      {{{"a", a}, {"b", Shard(2, 2, 4, 100, "none")}}, "b is from another batch than a"},
      {{{"a", a}, {"b", Shard(2, 2, 4, 200)}}, "b is from another batch than a"},
      {{{"a", a}, {"b", Shard(2, 2, 4, 100, "guide", 600)}}, "b is from another batch than a (another --ticks)"},
      {{{"a", a}, {"b", Shard(2, 2, 6)}}, "b is from another batch than a (shard 2/2 of 6 games"},
      {{{"a", Shard(1, 1, 1)}, {"junk", "hello\n"}}, "junk: line 1: not a batch CSV"},
      // Short, cut or unfinished: the header alone, a row lost, the last line cut anywhere.
      {{{"a", header}}, "a: no last line"},
      {{{"a", header + mark}}, "a holds 0 rows; shard 1/2 of 4 games has 2 (a row lost?)"},
      {{{"a", firstRow + mark}}, "a holds 1 rows; shard 1/2 of 4 games has 2 (a row lost?)"},
      {{{"a", rows}}, "a: no last line"},
      {{{"a", a.substr(0, a.size() - 1)}}, "a: line 4: cut short"},
      {{{"a", rows.substr(0, rows.size() - 2)}}, "a: line 3: cut short"},
      {{{"a", rows + lab::ShardLine({1, 2, 4, 3})}}, "a holds 2 rows; shard 1/2 of 4 games has 2"},
      {{{"a", Csv({0, 2}) + mark}}, "a: game 2 where shard 1/2 holds game 1"},
      {{{"a", a + "0,100,00:01:40,guide,1,0,0,0,0,0,0,0\n"}}, "a: line 5: a line after the shard's last line"},
      {{{"a", rows + "# a note\n"}}, "a: line 4: not a shard's last line"},
      {{{"a", rows + "# shard 1/99999999999999999999 of 4 games: 2 rows, complete\n"}}, "a: line 4: not a shard's"},
      {{{"a", rows + "# shard 3/2 of 4 games: 2 rows, complete\n"}}, "a: line 4: not a shard's last line"},
      {{{"a", rows + "# shard 1/2 of 4 games: 2 rows, complete \n"}}, "a: line 4: not a shard's last line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<lab::GameRow> merged;
    std::string error;
    EXPECT_FALSE(lab::MergeShards(c.shards, &merged, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// Makes a curve in which all sampled points hold the same games, one for each entry in sums. An
// entry given twice counts as two games at that sum.
lab::FitnessCurve Curve(long stride, size_t points, std::initializer_list<int> sums) {
  lab::FitnessCurve c;
  c.stride = stride;
  // Every point starts with all its counts at zero, which the increments below rely on.
  c.games.assign(points, {});
  for (auto& point : c.games)
    for (int s : sums) ++point[static_cast<size_t>(s)];
  return c;
}

// The two curves hold two games and one, so the merge is told 3. First, one curve is written out
// and read back, because MergeCurves gets its input as text and a loss there would spoil the sums.
TEST(MergeCurves, AddsTheShardsGamesPointByPoint) {
  const lab::FitnessCurve a = Curve(3, 4, {20, 80}), b = Curve(3, 4, {20});
  lab::FitnessCurve back;
  std::string error;
  ASSERT_TRUE(lab::ParseCurve(lab::CurveCsv(a), &back, &error)) << error;
  EXPECT_EQ(back.stride, 3);
  EXPECT_EQ(back.games, a.games);
  EXPECT_EQ(lab::CurveCsv(a).substr(0, 22), "tick,f0.0,f0.1,f0.2,f0");
  EXPECT_NE(lab::CurveCsv(a).find("\n9,"), std::string::npos);  // the last point, tick 3 x 3

  lab::FitnessCurve sum;
  ASSERT_TRUE(lab::MergeCurves({{"a", lab::CurveCsv(a)}, {"b", lab::CurveCsv(b)}}, 3, &sum, &error)) << error;
  // Both inputs have a game at 20, so that count must be 2: the merge adds counts and does not
  // just mark a sum as present.
  EXPECT_EQ(sum.games, Curve(3, 4, {20, 20, 80}).games);
}

// Curves a and b hold one game each. The cases with d and e pass the correct total of 2, so the
// sampling alone is at fault: d has another stride, e the same stride but a fifth point.
TEST(MergeCurves, RefusesCurvesThatDoNotMatchTheShards) {
  const std::string a = lab::CurveCsv(Curve(3, 4, {20})), b = lab::CurveCsv(Curve(3, 4, {40}));
  struct Case {
    std::vector<lab::ShardFile> curves;
    // How many games the merged shards hold, which the curves together must match.
    long games;
    const char* error;
  } cases[] = {
      {{{"a", a}, {"b", b}}, 3, "the curves hold 2 games, the shards 3"},
      {{{"a", a}, {"b", b}, {"c", b}}, 2, "the curves hold 3 games, the shards 2"},
      {{{"a", a}, {"d", lab::CurveCsv(Curve(2, 4, {40}))}}, 2, "d samples other ticks than a"},
      {{{"a", a}, {"e", lab::CurveCsv(Curve(3, 5, {40}))}}, 2, "e samples other ticks than a"},
      {{{"x", "tick,f0.0\n"}}, 1, "x: line 1: not a fitness curve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    lab::FitnessCurve sum;
    std::string error;
    EXPECT_FALSE(lab::MergeCurves(c.curves, c.games, &sum, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
