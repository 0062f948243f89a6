// Feeding policies: where each one clicks on a world laid out by hand, and what each one does
// to a whole game.
#include <gtest/gtest.h>

#include "app/game_dlg.h"
#include "lab/batch.h"
#include "lab/policy.h"
#include "sim/sim_support.h"
#include "support/headless_fixture.h"

namespace {

class PolicyWorld : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    simtest::LayOut(dlg);
  }
  std::vector<lab::Click> Decide(const std::string& name, long tick = 1) {
    std::unique_ptr<lab::Policy> p = lab::MakePolicy(name, 7, lab::PolicyOptions());
    EXPECT_NE(p, nullptr);
    std::vector<lab::Click> clicks;
    p->Decide(dlg, tick, &clicks);
    return clicks;
  }
  // The clicks that fall on the field box of creature i, grown by `margin`.
  static int Near(const std::vector<lab::Click>& clicks, const CGameDlg& d, int i, double margin) {
    int n = 0;
    for (const lab::Click& c : clicks) {
      const double fx = c.x - 20, fy = c.y - 20;
      if (fx + 4 >= d.m_x[i] - margin && fx <= d.m_x[i] + 16 + margin && fy + 4 >= d.m_y[i] - margin &&
          fy <= d.m_y[i] + 16 + margin)
        ++n;
    }
    return n;
  }

  CGameDlg dlg;
};

TEST_F(PolicyWorld, GuideDropsPlainFoodJustAheadOfEachHungryCreature) {
  struct Row {
    double x, y;
    int dir;
    int clickX, clickY;
    const char* label;
  } rows[] = {
      // centre + 12 pixels along the heading, less 2 to the food's corner, plus 20 to the client
      {100, 100, 3, 138, 126, "heading right"},
      {100, 100, 1, 126, 114, "heading up"},
      {100, 100, 4, 135, 135, "heading down-right: 108 + 12 x 0.71 - 2 = 114.52, rounded"},
      {284, 284, 4, 319, 314, "at the far corner the food stays on the field"},
      {0, 0, 0, 21, 21, "at the near corner likewise"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    simtest::LayOut(dlg);
    dlg.m_x[0] = r.x;
    dlg.m_y[0] = r.y;
    dlg.m_dir[0] = r.dir;
    const std::vector<lab::Click> clicks = Decide("guide");
    ASSERT_EQ(clicks.size(), 10u);  // every creature is hungry, none is ready to mate
    EXPECT_FALSE(clicks[0].right);
    EXPECT_EQ(clicks[0].x, r.clickX);
    EXPECT_EQ(clicks[0].y, r.clickY);
  }
}

TEST_F(PolicyWorld, GuideLeavesFedCreaturesAloneAndRespectsAFullTable) {
  dlg.m_foodX[3] = dlg.m_x[2] + 20.0;  // within reach of creature 2
  dlg.m_foodY[3] = dlg.m_y[2];
  std::vector<lab::Click> clicks = Decide("guide");
  EXPECT_EQ(clicks.size(), 9u);
  EXPECT_EQ(Near(clicks, dlg, 2, 12.0), 0);

  for (int s = 0; s < kFoodSlots - 2; ++s) {  // two slots left
    dlg.m_foodX[s] = 290.0;
    dlg.m_foodY[s] = 290.0;
  }
  EXPECT_EQ(Decide("guide").size(), 2u);
}

TEST_F(PolicyWorld, GuideLuresTheNearestReadyPairToTheirMidpoint) {
  dlg.m_cooldown[0] = 0;
  dlg.m_cooldown[5] = 0;  // 120 pixels apart in the same column
  dlg.m_cooldown[8] = 0;  // farther from either
  const std::vector<lab::Click> clicks = Decide("guide");
  ASSERT_FALSE(clicks.empty());
  // Midpoint of the centres (28, 48) and (28, 168), less 2 to the food's corner, plus 20.
  EXPECT_EQ(clicks[0].x, 46);
  EXPECT_EQ(clicks[0].y, 126);
  // The lured pair gets no food ahead of it; everyone else does.
  EXPECT_EQ(clicks.size(), 1u + 8u);
  EXPECT_EQ(Near(clicks, dlg, 0, 12.0), 0);
  EXPECT_EQ(Near(clicks, dlg, 5, 12.0), 0);
}

TEST_F(PolicyWorld, ScrambleFeedsTheLeastFitScrambleFoodEveryFiftyTicks) {
  for (int i = 0; i < kCreatures; ++i) simtest::SetIdeal(dlg, i);
  simtest::SetTriple(dlg, 6, 0, 0.5, 0.1, 0.1);  // creature 6 misses bearing 0: fitness 7
  std::unique_ptr<lab::Policy> p = lab::MakePolicy("scramble", 7, lab::PolicyOptions());
  std::vector<lab::Click> clicks;
  p->Decide(dlg, 1, &clicks);
  ASSERT_EQ(clicks.size(), 10u);
  EXPECT_TRUE(clicks[0].right);
  EXPECT_EQ(Near({clicks[0]}, dlg, 6, 12.0), 1);
  for (size_t k = 1; k < clicks.size(); ++k) EXPECT_FALSE(clicks[k].right);

  // Not again before tick 51, even with the scramble food eaten.
  for (long tick : {2L, 50L}) {
    clicks.clear();
    p->Decide(dlg, tick, &clicks);
    for (const lab::Click& c : clicks) EXPECT_FALSE(c.right) << "tick " << tick;
  }
  clicks.clear();
  p->Decide(dlg, 51, &clicks);
  EXPECT_TRUE(!clicks.empty() && clicks[0].right);

  // Ten equally fit creatures get none.
  simtest::SetIdeal(dlg, 6);
  std::unique_ptr<lab::Policy> fresh = lab::MakePolicy("scramble", 7, lab::PolicyOptions());
  clicks.clear();
  fresh->Decide(dlg, 1, &clicks);
  for (const lab::Click& c : clicks) EXPECT_FALSE(c.right);
}

TEST_F(PolicyWorld, RandomClicksAtItsRateFromItsOwnSeed) {
  lab::PolicyOptions o;
  o.rate = 2.5;
  auto a = lab::MakePolicy("random", 11, o), b = lab::MakePolicy("random", 11, o), c = lab::MakePolicy("random", 12, o);
  std::vector<lab::Click> ca, cb, cc;
  for (long t = 1; t <= 400; ++t) {
    a->Decide(dlg, t, &ca);
    b->Decide(dlg, t, &cb);
    c->Decide(dlg, t, &cc);
  }
  EXPECT_NEAR(static_cast<double>(ca.size()), 1000.0, 50.0);
  ASSERT_EQ(ca.size(), cb.size());
  bool differs = ca.size() != cc.size();
  for (size_t k = 0; k < ca.size(); ++k) {
    EXPECT_FALSE(ca[k].right);
    EXPECT_TRUE(ca[k].x == cb[k].x && ca[k].y == cb[k].y);
    if (k < cc.size() && (ca[k].x != cc[k].x || ca[k].y != cc[k].y)) differs = true;
  }
  EXPECT_TRUE(differs);
}

TEST_F(PolicyWorld, RandomClicksReachTheWholeFieldAndNoFurther) {
  lab::PolicyOptions o;
  o.rate = 20.0;
  auto p = lab::MakePolicy("random", 3, o);
  std::vector<lab::Click> clicks;
  for (long t = 1; t <= 400; ++t) p->Decide(dlg, t, &clicks);
  ASSERT_EQ(clicks.size(), 8000u);
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  for (const lab::Click& k : clicks) {
    minX = std::min(minX, k.x);
    maxX = std::max(maxX, k.x);
    minY = std::min(minY, k.y);
    maxY = std::max(maxY, k.y);
  }
  // Left clicks count on 20 < x < 320 and 20 < y < 315.
  EXPECT_EQ(minX, 21);
  EXPECT_EQ(maxX, 319);
  EXPECT_EQ(minY, 21);
  EXPECT_EQ(maxY, 314);
}

TEST(PolicyNames, UnknownNamesMakeNoPolicy) {
  for (const std::string& n : lab::PolicyNames()) EXPECT_NE(lab::MakePolicy(n, 1, lab::PolicyOptions()), nullptr) << n;
  EXPECT_EQ(lab::MakePolicy("greedy", 1, lab::PolicyOptions()), nullptr);
}

// Whole games: what each policy does to the world.
lab::GameRow Play(const std::string& policy, long ticks, double rate = 0.1) {
  lab::BatchOptions o;
  o.policy = policy;
  o.ticks = ticks;
  o.seedBase = 30000;
  o.policyOptions.rate = rate;
  std::string error;
  lab::GameRow row = lab::PlayGame(0, o, nullptr, nullptr, &error);
  EXPECT_TRUE(error.empty()) << error;
  return row;
}

TEST(PolicyGames, NonePlacesNoFood) {
  const lab::GameRow r = Play("none", 300);
  EXPECT_EQ(r.clicks, 0);
  EXPECT_EQ(r.meals, 0);
  EXPECT_EQ(r.divisions, 0);
  EXPECT_EQ(r.ticks, 300);
}

TEST(PolicyGames, RandomClicksAboutItsRateAndTheCreaturesEatSome) {
  const lab::GameRow r = Play("random", 1000, 0.2);
  EXPECT_NEAR(static_cast<double>(r.clicks), 200.0, 40.0);
  EXPECT_GT(r.meals, 0);
  EXPECT_LE(r.meals, r.clicks);
  EXPECT_EQ(r.scrambleMeals, 0);
}

TEST(PolicyGames, GuideGetsMealsDivisionsAndMatings) {
  const lab::GameRow r = Play("guide", 600);
  EXPECT_GT(r.meals, 300);
  EXPECT_GT(r.divisions, 50);
  EXPECT_GT(r.matings, 0);
  EXPECT_EQ(r.scrambleMeals, 0);
  EXPECT_LE(3 * r.divisions, r.meals);
}

TEST(PolicyGames, ScrambleGetsScrambleMeals) {
  const lab::GameRow r = Play("scramble", 600);
  EXPECT_GT(r.scrambleMeals, 0);
  EXPECT_LE(r.scrambleMeals, 600 / 50 + 1);
  EXPECT_GT(r.divisions, 50);
}

}  // namespace
