// The tight model of the benchmark against the game itself: same seed, same clicks, the same
// world bit for bit after every tick, through the bare steps and through the whole tick.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "app/game_dlg.h"
#include "lab/bench.h"
#include "lab/reference_sim.h"

namespace {

// Compares object representations rather than values: 0.0 and -0.0 count as different, and a NaN
// equals itself if its bits match. T may be a whole array, such as a creature's row of genes, so
// one call covers every element.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The first member that differs, or "".
std::string Difference(const CGameDlg& g, const lab::ReferenceWorld& r) {
  // An empty stream doubles as the "nothing found yet" flag: tellp() stays 0 until something is
  // written, which ends each loop at its first mismatch.
  std::ostringstream out;
  for (int i = 0; i < kCreatures && out.tellp() == 0; ++i) {
    if (!SameBits(g.m_genes[i], r.genes[i])) out << "genes of " << i;
    else if (!SameBits(g.m_x[i], r.x[i]) || !SameBits(g.m_y[i], r.y[i]))
      out << "position of " << i << ": " << g.m_x[i] << "," << g.m_y[i] << " vs " << r.x[i] << "," << r.y[i];
    else if (g.m_dir[i] != r.dir[i]) out << "dir of " << i;
    else if (g.m_bearing[i] != r.bearing[i]) out << "bearing of " << i;
    else if (g.m_target[i] != r.target[i]) out << "target of " << i;
    else if (g.m_meals[i] != r.meals[i]) out << "meals of " << i;
    else if (g.m_fed[i] != r.fed[i]) out << "fed of " << i;
    else if (!SameBits(g.m_frailty[i], r.frailty[i])) out << "frailty of " << i;
    else if (g.m_cooldown[i] != r.cooldown[i]) out << "cooldown of " << i;
  }
  if (out.tellp() == 0 && (g.m_mateA != r.mateA || g.m_mateB != r.mateB)) out << "mates";
  for (int j = 0; j < kFoodSlots && out.tellp() == 0; ++j) {
    if (!SameBits(g.m_foodX[j], r.foodX[j]) || !SameBits(g.m_foodY[j], r.foodY[j]) ||
        g.m_foodKind[j] != r.foodKind[j])
      out << "food slot " << j;
  }
  return out.str();
}

// What happened in a run, so that a match cannot come from a world where nothing happens.
struct Happenings {
  int births = 0;  // newborns of either kind, seen at the end of their first tick
  // Ticks that end with a pair chosen, so a pair held for three ticks counts three times.
  int matings = 0;
  // Ticks in which scramble food went down, not single meals: a fall from 2 to 0 adds 1.
  int scrambleMeals = 0;
};

struct Case {
  std::uint32_t seed;
  bool wholeTick;  // OnTimer, drawing included; else the bare steps
  const char* label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace;
// failures then show the label instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

class ReferenceModel : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceModel, MatchesTheGameBitForBitEveryTick) {
  const Case& c = GetParam();
  constexpr long kTicks = 15000;
  lab::HeadlessGame game(c.seed);
  lab::ReferenceWorld model;
  model.NewWorld(c.seed);
  // The game leaves targets and bearings to the first tick; the model starts them at 0.
  for (int i = 0; i < kCreatures; ++i) game.dlg().m_target[i] = game.dlg().m_bearing[i] = 0;
  // -1 stands for no mate. Difference compares the mates too, so they must agree before the first
  // tick.
  game.dlg().m_mateA = game.dlg().m_mateB = -1;
  ASSERT_EQ(Difference(game.dlg(), model), "") << "new world";

  // One script feeds both sides; a second one would have to be kept in step with it.
  lab::FeedingScript feed(c.seed);
  Happenings seen;
  for (long t = 1; t <= kTicks; ++t) {
    lab::FeedClick click;
    if (feed.Next(&click)) {
      game.Click(click);
      model.Click(click.x, click.y, click.button);
    }
    // Counted after the click and before the tick, so food just placed is included. An empty slot
    // lies at 1000, hence the 900 limit. Counting in the model is enough, as the game is checked
    // against it below.
    int scrambleBefore = 0;
    for (int j = 0; j < kFoodSlots; ++j) scrambleBefore += model.foodX[j] <= 900.0 && model.foodKind[j] == 1;
    if (c.wholeTick) game.Tick(); else game.Steps();
    model.Tick();
    const std::string diff = Difference(game.dlg(), model);
    // Stops at the first tick that differs, since later ones would only carry the difference on.
    ASSERT_EQ(diff, "") << "tick " << t;

    int scrambleAfter = 0;
    for (int j = 0; j < kFoodSlots; ++j) scrambleAfter += model.foodX[j] <= 900.0 && model.foodKind[j] == 1;
    seen.scrambleMeals += scrambleBefore > scrambleAfter;
    seen.matings += model.mateA != -1;
    // A newborn is known by these three values together.
    for (int i = 0; i < kCreatures; ++i)
      seen.births += model.fed[i] == 1 && model.cooldown[i] == 79 && model.frailty[i] == 2.0;
  }
  EXPECT_GT(seen.matings, 10);
  EXPECT_GT(seen.births, seen.matings) << "no division took place";
  EXPECT_GT(seen.scrambleMeals, 10);
}

// Seed 120000 runs both ways, so a failure in just one of them points to that path. Labels become
// test names and must be unique.
INSTANTIATE_TEST_SUITE_P(SeedsAndPaths, ReferenceModel,
                         ::testing::Values(Case{1, false, "Seed1Steps"}, Case{120000, false, "NoonSteps"},
                                           Case{235959, false, "LastSecondSteps"},
                                           Case{120000, true, "NoonWholeTick"},
                                           Case{70503, true, "MorningWholeTick"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; });

TEST(ReferenceModel, SameSeedAndClicksGiveTheSameWorldTwice) {
  lab::ReferenceWorld first, second, other;
  first.NewWorld(4242);
  second.NewWorld(4242);
  other.NewWorld(4243);
  // Equal script seeds give all three worlds the same clicks, leaving the world seed as the only
  // difference for the third.
  lab::FeedingScript feedA(9), feedB(9), feedC(9);
  for (int t = 0; t < 5000; ++t) {
    lab::FeedClick a, b, c;
    if (feedA.Next(&a)) first.Click(a.x, a.y, a.button);
    if (feedB.Next(&b)) second.Click(b.x, b.y, b.button);
    if (feedC.Next(&c)) other.Click(c.x, c.y, c.button);
    first.Tick();
    second.Tick();
    other.Tick();
  }
  // The generator's state is compared as well: worlds that look alike but differ there could part
  // later.
  auto same = [](const lab::ReferenceWorld& a, const lab::ReferenceWorld& b) {
    return SameBits(a.genes, b.genes) && SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.dir, b.dir) &&
           SameBits(a.frailty, b.frailty) && SameBits(a.meals, b.meals) && SameBits(a.fed, b.fed) &&
           SameBits(a.cooldown, b.cooldown) && SameBits(a.foodX, b.foodX) && SameBits(a.foodY, b.foodY) &&
           a.rng == b.rng;
  };
  EXPECT_TRUE(same(first, second));
  EXPECT_FALSE(same(first, other)) << "the seed made no difference";
}

}  // namespace
