// The batch's numbers: tallies of one game from the world between ticks, quantiles and the
// summary over games, the CSV row and back, the fitness band and the count histogram.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/batch_stats.h"
#include "lab/plot.h"
#include "sim/sim_support.h"
#include "support/headless_fixture.h"

namespace {

// Plays a tick by hand. A test writes food and meal counts into dlg, calls beforeTick, changes
// them as a tick would, and calls afterTick; no game code runs in between, so the tally sees just
// those differences. Each test gets a fresh fixture, so tally starts anew.
class Tally : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    simtest::LayOut(dlg);
  }
  void Food(int s, double x, int kind) {
    dlg.m_foodX[s] = x;
    dlg.m_foodY[s] = 50.0;
    dlg.m_foodKind[s] = kind;
  }
  // A slot is free when both coordinates hold kFreeSlotPos. The kind is left as it was.
  void Free(int s) { dlg.m_foodX[s] = dlg.m_foodY[s] = kFreeSlotPos; }
  CGameDlg dlg;
  lab::GameTally tally;
};

// Slots 0 and 4 are emptied between the two calls, which makes two meals, and only slot 4 held
// kind 1, the scramble kind. Slot 7 keeps its food and counts for nothing. Creature 2 goes from 1
// to 3 meals, which accounts for both, so no division is seen.
TEST_F(Tally, CountsFreedSlotsAsMealsAndTheirKind) {
  Food(0, 10.0, 0);
  Food(4, 20.0, 1);
  Food(7, 30.0, 0);
  dlg.m_meals[2] = 1;
  tally.beforeTick(dlg);
  Free(0);
  Free(4);
  Food(9, 40.0, 1);        // a slot that fills during the tick is no meal (and cannot happen)
  dlg.m_meals[2] = 3;      // creature 2 ate both
  tally.afterTick(dlg);
  EXPECT_EQ(tally.meals, 2);
  EXPECT_EQ(tally.scrambleMeals, 1);
  EXPECT_EQ(tally.divisions, 0);
  EXPECT_EQ(tally.matings, 0);
}

// A division takes three meals off the counts, so in each row the counts before, plus the meals
// eaten, less the counts after, come to three per division. The second row gives 4 + 2 - 0 = 6,
// two divisions; the last gives 2 + 2 - 4 = 0, none.
TEST_F(Tally, CountsDivisionsFromTheFallOfTheMealCounts) {
  struct Row {
    int mealsBefore[3];
    int eaten;
    int mealsAfter[3];
    long divisions;
    const char* label;
  } rows[] = {
      {{2, 0, 0}, 1, {0, 0, 0}, 1, "a third meal and the division"},
      {{2, 2, 0}, 2, {0, 0, 0}, 2, "two divide in one tick"},
      {{2, 1, 0}, 1, {0, 1, 0}, 1, "the newborn keeps the replaced creature's count"},
      {{2, 0, 0}, 2, {4, 0, 0}, 0, "two at once past 3: no division"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // The rows share one dlg, so it is laid out again for each and a new tally is used; otherwise
    // food and totals would carry over.
    simtest::LayOut(dlg);
    lab::GameTally t;
    for (int i = 0; i < 3; ++i) dlg.m_meals[i] = r.mealsBefore[i];
    for (int s = 0; s < r.eaten; ++s) Food(s, 10.0 * s, 0);
    t.beforeTick(dlg);
    for (int s = 0; s < r.eaten; ++s) Free(s);
    for (int i = 0; i < 3; ++i) dlg.m_meals[i] = r.mealsAfter[i];
    t.afterTick(dlg);
    EXPECT_EQ(t.meals, r.eaten);
    EXPECT_EQ(t.divisions, r.divisions);
  }
}

TEST_F(Tally, CountsTicksThatEndWithAPair) {
  // A pair that lasts over two ticks counts twice, as with 3, 3. The final 0 is a real creature
  // index, so only -1 may mean that there is no pair.
  for (int pair : {-1, 3, 3, -1, 0}) {
    dlg.m_mateA = pair;
    dlg.m_mateB = pair < 0 ? -1 : pair + 1;
    tally.beforeTick(dlg);
    tally.afterTick(dlg);
  }
  EXPECT_EQ(tally.matings, 3);
}

// The position among the sorted values is p * (n - 1), and the result lies between the two
// neighbours in proportion. For four values and p = 0.25 that is 0.75, so 1 + 0.75 * (2 - 1) =
// 1.75. An empty list gives 0.
TEST(Quantile, InterpolatesBetweenTheClosestRanks) {
  struct Row {
    std::vector<double> values;
    double p, expected;
    const char* label;
  } rows[] = {
      {{}, 0.5, 0.0, "no values"},
      {{5}, 0.25, 5.0, "one value"},
      {{1, 2, 3, 4}, 0.25, 1.75, "lower quartile of four"},
      {{1, 2, 3, 4}, 0.5, 2.5, "median of an even count"},
      {{1, 2, 3, 4}, 0.75, 3.25, "upper quartile of four"},
      {{10, 20, 30}, 0.5, 20.0, "median of an odd count"},
      {{10, 20, 30}, 1.0, 30.0, "the maximum"},
      {{10, 20, 30}, 0.0, 10.0, "the minimum"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_DOUBLE_EQ(lab::Quantile(r.values, r.p), r.expected);
  }
}

// A row filled from a few numbers. The seed is the game index, so the clock in the CSV follows
// from it; ticks equals count; and divisions is a whole-number quarter of the meals, so 30 meals
// give 7.
lab::GameRow Row(long game, bool cleared, int count, long meals = 0) {
  lab::GameRow r;
  r.game = game;
  r.seed = game;
  r.policy = "guide";
  r.cleared = cleared;
  r.count = count;
  r.ticks = count;
  r.meals = meals;
  r.divisions = meals / 4;
  return r;
}

TEST(Summary, QuartilesOfTheClearedGamesOnly) {
  // The cleared counts in order are 100, 200, 300 and 400; the lower quartile is at position 0.75,
  // so 175. The 9998 of the uncleared game must not enter.
  const std::vector<lab::GameRow> rows = {Row(0, true, 400, 10), Row(1, false, 9998, 20), Row(2, true, 100, 30),
                                          Row(3, true, 300, 40), Row(4, true, 200, 0)};
  const lab::Summary s = lab::Summarize(rows);
  EXPECT_EQ(s.games, 5);
  EXPECT_EQ(s.cleared, 4);
  EXPECT_DOUBLE_EQ(s.median, 250.0);
  EXPECT_DOUBLE_EQ(s.q1, 175.0);
  EXPECT_DOUBLE_EQ(s.q3, 325.0);
  EXPECT_EQ(s.best, 100);
  EXPECT_EQ(s.worst, 400);
  // Means per game are over all five games, cleared or not: 100 meals / 5 = 20, and 2 + 5 + 7 + 10
  // + 0 = 24 divisions / 5 = 4.8.
  EXPECT_DOUBLE_EQ(s.meals, 20.0);
  EXPECT_EQ(lab::FormatSummary(s),
            "games 5, cleared 4 (80.0%)\n"
            "clear count: median 250, quartiles 175 .. 325, best 100, worst 400\n"
            "per game: 20.00 meals (0.00 scramble), 4.80 divisions, 0.00 matings\n");
  EXPECT_EQ(lab::FormatSummary(lab::Summarize({Row(0, false, 9998)})).rfind(
                "games 1, cleared 0 (0.0%)\nclear count: no game cleared\n", 0),
            0u);
}

TEST(Csv, RowsReadBackAsWritten) {
  lab::GameRow r = Row(12, true, 4321, 999);
  // 12 * 3600 + 34 * 60 + 56 = 45296, the 12:34:56 expected below. It differs from the game index,
  // so a mix-up of the two columns would show.
  r.seed = 45296;
  r.matings = 7;
  r.scrambleMeals = 3;
  r.clicks = 1000;
  std::string csv = lab::CsvHeader();
  lab::AppendCsvRow(csv, r);
  lab::AppendCsvRow(csv, Row(13, false, 9998));
  EXPECT_EQ(csv.substr(lab::CsvHeader().size()),
            "12,45296,12:34:56,guide,1,4321,4321,249,7,999,3,1000\n"
            "13,13,00:00:13,guide,0,9998,9998,0,0,0,0,0\n");
  std::vector<lab::GameRow> back;
  std::string error;
  ASSERT_TRUE(lab::ParseCsv(csv, &back, &error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], r);
  EXPECT_EQ(back[1], Row(13, false, 9998));
}

TEST(Csv, BadFilesSayWhereAndWhy) {
  const std::string h = lab::CsvHeader();
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "empty file"},
      {"a,b,c\n", "line 1: not a batch CSV"},
      {h + "1,1,00:00:01,guide,1,5\n", "line 2: expected 12 columns"},
      {h + "1,1,00:00:02,guide,1,5,5,0,0,0,0,0\n", "line 2: the clock does not match the seed"},
      {h + "1,86400,24:00:00,guide,1,5,5,0,0,0,0,0\n", "line 2: bad seed"},
      {h + "1,1,00:00:01,guide,2,5,5,0,0,0,0,0\n", "line 2: cleared must be 0 or 1"},
      {h + "x,1,00:00:01,guide,1,5,5,0,0,0,0,0\n", "line 2: bad game index"},
      {h + "1,1,00:00:01,guide,1,5,5,0,0,-1,0,0\n", "line 2: bad number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<lab::GameRow> rows;
    std::string error;
    EXPECT_FALSE(lab::ParseCsv(c.text, &rows, &error));
    // Only the start of the message is compared, so it may go on with more detail.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(FitnessBand, MeanSpreadAndQuartilesFromTheCounts) {
  // The index is ten times the mean fitness, and the value is how many games stand there.
  std::array<std::uint32_t, lab::kFitnessSums> games{};
  games[20] = 1;  // mean fitness 2.0
  games[40] = 2;  // 4.0
  games[80] = 1;  // 8.0
  const lab::FitnessBand b = lab::BandOf(games);
  EXPECT_EQ(b.games, 4);
  // The four games are at 2, 4, 4 and 8, so the mean is 18 / 4. The spread divides by the number
  // of games, not by one less. The lower quartile is at position 0.75 between 2 and 4, so 3.5; the
  // upper at 2.25 between 4 and 8, so 5.
  EXPECT_DOUBLE_EQ(b.mean, 4.5);
  EXPECT_NEAR(b.sd, std::sqrt((6.25 + 0.25 + 0.25 + 12.25) / 4), 1e-12);
  EXPECT_DOUBLE_EQ(b.q1, 3.5);
  EXPECT_DOUBLE_EQ(b.median, 4.0);
  EXPECT_DOUBLE_EQ(b.q3, 5.0);
  EXPECT_EQ(lab::BandOf({}).games, 0);
}

TEST(CountBins, NiceWidthsStartingAtMultiples) {
  const std::vector<lab::GameRow> rows = {Row(0, true, 1234), Row(1, true, 1299), Row(2, true, 5010),
                                          Row(3, false, 9998), Row(4, true, 1300)};
  const lab::CountBins bins = lab::BinCounts(rows);
  EXPECT_EQ(bins.width, 100);  // 3800 ticks of range in at most 40 bins
  ASSERT_FALSE(bins.starts.empty());
  EXPECT_EQ(bins.starts.front(), 1200);
  EXPECT_EQ(bins.starts.back(), 5000);
  // 1234 and 1299 share the bin from 1200, while 1300 opens the next one: a bin includes its start
  // and not its end.
  EXPECT_EQ(bins.games.front(), 2);
  EXPECT_EQ(bins.games[1], 1);
  EXPECT_EQ(bins.games.back(), 1);
  long total = 0;
  for (long g : bins.games) total += g;
  EXPECT_EQ(total, 4);  // the game not cleared has no bar
  EXPECT_TRUE(lab::BinCounts({Row(0, false, 9998)}).starts.empty());
  EXPECT_EQ(lab::BinCounts({Row(0, true, 77)}).width, 1);
}

TEST(Plot, TheSpreadBandStaysWithinTheFitnessRange) {
  lab::FitnessCurve c;
  // The second point of the curve is at tick 5, one stride after the first.
  c.stride = 5;
  c.games.assign(2, {});
  c.games[0][0] = 9;   // nine games at fitness 0, one at 8: mean 0.8, sd 2.4
  c.games[0][80] = 1;
  c.games[1][80] = 9;  // and the other way round: mean 7.2, sd 2.4
  c.games[1][0] = 1;
  std::istringstream table(lab::FitnessTable(c));
  std::vector<std::vector<double>> rows;
  // Each line becomes a row of numbers. Reading stops at the first cell that is not a number, so a
  // word among them would shorten the row.
  for (std::string l; std::getline(table, l);) {
    std::istringstream cells(l);
    rows.emplace_back();
    for (double v; cells >> v;) rows.back().push_back(v);
  }
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 8u);
  EXPECT_EQ(rows[1][0], 5);  // the tick
  EXPECT_DOUBLE_EQ(rows[0][1], 0.8);
  EXPECT_DOUBLE_EQ(rows[0][2], 2.4);
  EXPECT_EQ(rows[0][6], 0.0);  // 0.8 - 2.4, clipped
  EXPECT_DOUBLE_EQ(rows[0][7], 3.2);
  EXPECT_DOUBLE_EQ(rows[1][6], 4.8);
  EXPECT_EQ(rows[1][7], 8.0);  // 7.2 + 2.4, clipped
}

TEST(Plot, CountBinsUnderTheFitnessPanelAreWideEnoughToSee) {
  const std::vector<lab::GameRow> rows = {Row(0, true, 2808)};
  EXPECT_EQ(lab::BinCounts(rows).width, 1);
  // 3000 / 80 is 37.5, rounded up to a width of 50; 9998 / 80 is about 125, rounded up to 200.
  // With no axis length given, the single value has no range and gets width 1.
  EXPECT_EQ(lab::BinCounts(rows, 3000).width, 50);  // at most 80 bins over ticks 0..3000
  EXPECT_EQ(lab::BinCounts(rows, 9998).width, 200);
}

}  // namespace
