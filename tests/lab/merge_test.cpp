// Merging shard CSVs: game order whatever the order of the files, and a refusal for anything
// that would not be the CSV of one whole batch.
#include <gtest/gtest.h>

#include "lab/merge.h"

namespace {

std::string Csv(std::initializer_list<long> games, long base = 100, const char* policy = "guide", long limit = 500) {
  std::string out = lab::CsvHeader();
  for (long g : games) {
    lab::GameRow r;
    r.game = g;
    r.seed = (base + g) % 86400;
    r.policy = policy;
    r.cleared = g % 2 == 0;
    r.count = static_cast<int>(r.cleared ? g * 10 : limit);
    r.ticks = r.cleared ? g * 10 : limit;
    lab::AppendCsvRow(out, r);
  }
  return out;
}

TEST(Merge, PutsTheShardsRowsInGameOrder) {
  std::vector<lab::GameRow> rows;
  std::string error;
  ASSERT_TRUE(lab::MergeShards({{"c", Csv({4, 5})}, {"a", Csv({0, 1})}, {"b", Csv({2, 3})}}, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 6u);
  for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].game, static_cast<long>(k));
  std::string merged = lab::CsvHeader();
  for (const lab::GameRow& r : rows) lab::AppendCsvRow(merged, r);
  EXPECT_EQ(merged, Csv({0, 1, 2, 3, 4, 5}));
}

TEST(Merge, SeedsMayWrapAroundTheDay) {
  std::vector<lab::GameRow> rows;
  std::string error;
  EXPECT_TRUE(lab::MergeShards({{"a", Csv({0, 1}, 86399)}, {"b", Csv({2}, 86399)}}, &rows, &error)) << error;
}

TEST(Merge, RefusesWhatIsNotOneWholeBatch) {
  struct Case {
    std::vector<lab::ShardFile> shards;
    const char* error;
  } cases[] = {
      {{{"a", Csv({0, 1})}, {"b", Csv({1, 2})}}, "game 1 is in a and in b"},
      {{{"a", Csv({0, 1})}, {"c", Csv({4, 5})}}, "games 2..3 are missing"},
      {{{"b", Csv({2, 3})}}, "games 0..1 are missing"},
      {{{"a", Csv({0, 1})}, {"b", Csv({2, 3}, 100, "none")}}, "b is from another batch than a"},
      {{{"a", Csv({0, 1})}, {"b", Csv({2, 3}, 200)}}, "b is from another batch than a"},
      {{{"a", Csv({0, 1})}, {"b", Csv({2, 3}, 100, "guide", 600)}}, "b is from another batch than a (another --ticks)"},
      {{{"a", Csv({0})}, {"junk", "hello\n"}}, "junk: line 1: not a batch CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<lab::GameRow> rows;
    std::string error;
    EXPECT_FALSE(lab::MergeShards(c.shards, &rows, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

lab::FitnessCurve Curve(long stride, size_t points, std::initializer_list<int> sums) {
  lab::FitnessCurve c;
  c.stride = stride;
  c.games.assign(points, {});
  for (auto& point : c.games)
    for (int s : sums) ++point[static_cast<size_t>(s)];
  return c;
}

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
  EXPECT_EQ(sum.games, Curve(3, 4, {20, 20, 80}).games);
}

TEST(MergeCurves, RefusesCurvesThatDoNotMatchTheShards) {
  const std::string a = lab::CurveCsv(Curve(3, 4, {20})), b = lab::CurveCsv(Curve(3, 4, {40}));
  struct Case {
    std::vector<lab::ShardFile> curves;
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
