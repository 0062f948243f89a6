// Long runs of the simulation steps in the tick's order, with food dropped from a test-side
// generator, checking the world's invariants after every step.
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "windowed_world.h"

namespace {

// Run seeds both generators, builds a world and then alternates DropFood with Tick. Tick calls
// Broken after each simulation step. Food comes from a separate mt19937 rather than sim::rand, so
// a drop never takes a draw from the simulation's own sequence.
class LongRun : public WindowedWorld {
 protected:
  struct Counts {
    int divisions = 0;
    int matings = 0;
    int scrambleMeals = 0;
    int wraps = 0;
  };

  // What is wrong with the world, or an empty string.
  std::string Broken() {
    std::ostringstream out;
    for (int i = 0; i < kCreatures; ++i) {
      // The range is tested as "not inside" rather than "below or above". Every comparison with
      // NaN is false, so a NaN coordinate is reported here, while x < 0 || x > 284 would let it
      // pass.
      if (!(dlg.m_x[i] >= 0.0 && dlg.m_x[i] <= 284.0)) out << "x[" << i << "]=" << dlg.m_x[i] << " ";
      if (!(dlg.m_y[i] >= 0.0 && dlg.m_y[i] <= 284.0)) out << "y[" << i << "]=" << dlg.m_y[i] << " ";
      if (!(dlg.m_frailty[i] > 0.0 && std::isfinite(dlg.m_frailty[i]))) out << "frailty[" << i << "] ";
      if (dlg.m_cooldown[i] < 0 || dlg.m_cooldown[i] > 80) out << "cooldown[" << i << "] ";
      if (dlg.m_dir[i] < 0 || dlg.m_dir[i] > 7) out << "dir[" << i << "] ";
      if (dlg.m_fed[i] < 1) out << "fed[" << i << "] ";
      if (dlg.m_meals[i] < 0) out << "meals[" << i << "] ";
      for (int g = 0; g < kGenes; ++g) {
        if (!(dlg.m_genes[i][g] > 0.0 && std::isfinite(dlg.m_genes[i][g]))) out << "gene[" << i << "][" << g << "] ";
      }
      const int f = dlg.Fitness(i);
      if (f < 0 || f > 8) out << "fitness[" << i << "] ";
    }
    // The pair is either absent, both -1, or two different valid indices. One half set, or a
    // creature paired with itself, counts as broken.
    const int a = dlg.m_mateA, b = dlg.m_mateB;
    const bool none = a == -1 && b == -1;
    const bool pair = a >= 0 && a < kCreatures && b >= 0 && b < kCreatures && a != b;
    if (!none && !pair) out << "mates " << a << "," << b << " ";
    for (int j = 0; j < kFoodSlots; ++j) {
      // A slot counts as free by its x alone, so this also catches a slot whose y was not parked
      // at 1000 along with it.
      const bool free = dlg.m_foodX[j] > kFreeSlotTest;
      if (free && (dlg.m_foodX[j] != 1000.0 || dlg.m_foodY[j] != 1000.0)) out << "slot " << j << " ";
    }
    return out.str();
  }

  // Drops food as clicks would: plain on the field, now and then scramble anywhere nearby.
  void DropFood(std::mt19937& clicks) {
    // About one tick in three gets food. It goes into the first free slot only, and nothing is
    // dropped when all slots are taken.
    if (clicks() % 3 != 0) return;
    for (int s = 0; s < kFoodSlots; ++s) {
      if (dlg.m_foodX[s] <= kFreeSlotTest) continue;
      if (clicks() % 10 == 0) {
        // The cast to int comes before the subtraction because the generator returns an unsigned
        // value. A remainder of 5 must give -15, not a huge number. The range is -20..319 here and
        // -10..309 for y, so scramble can also lie partly or wholly off the field.
        dlg.m_foodX[s] = static_cast<double>(static_cast<int>(clicks() % 340) - 20);
        dlg.m_foodY[s] = static_cast<double>(static_cast<int>(clicks() % 320) - 10);
        dlg.m_foodKind[s] = 1;
      } else {
        dlg.m_foodX[s] = 1 + clicks() % 299;
        dlg.m_foodY[s] = 1 + clicks() % 294;
        dlg.m_foodKind[s] = 0;
      }
      return;
    }
  }

  // One tick's simulation steps; stops at the first broken invariant.
  ::testing::AssertionResult Tick(long tick, Counts& counts) {
    auto check = [&](const char* step) -> std::string {
      const std::string broken = Broken();
      if (broken.empty()) return broken;
      std::ostringstream out;
      out << "tick " << tick << " after " << step << ": " << broken;
      return out.str();
    };
    std::string why;
    auto step = [&](const char* name, auto&& run) {
      // Once a step has broken something, the remaining steps of the tick are skipped, so the
      // message names the step that did it.
      if (!why.empty()) return;
      run();
      why = check(name);
    };
    step("ChooseTargets", [&] { dlg.ChooseTargets(); });
    step("ComputeBearings", [&] { dlg.ComputeBearings(); });
    step("Steer", [&] { dlg.Steer(); });
    for (int i = 0; i < kCreatures; ++i) {
      step("MoveCreature", [&] {
        // A plain step changes x + y by at most 1.42 (0.71 on both axes), while a wrap throws one
        // coordinate about 283 or more across the field. The limit of 2.0 tells the two apart.
        const double before = dlg.m_x[i] + dlg.m_y[i];
        dlg.MoveCreature(i);
        if (std::fabs(dlg.m_x[i] + dlg.m_y[i] - before) > 2.0) ++counts.wraps;
      });
    }
    step("Eat", [&] {
      int scramble = 0;
      // Scramble pieces on the field before Eat minus those left after it are the ones eaten. The
      // position must be tested too, because a free slot can still carry kind 1.
      for (int j = 0; j < kFoodSlots; ++j) scramble += dlg.m_foodX[j] <= kFreeSlotTest && dlg.m_foodKind[j] == 1;
      dlg.Eat();
      for (int j = 0; j < kFoodSlots; ++j) scramble -= dlg.m_foodX[j] <= kFreeSlotTest && dlg.m_foodKind[j] == 1;
      counts.scrambleMeals += scramble;
    });
    step("Divide", [&] {
      // Counted before the call, from the creatures standing at exactly three meals.
      for (int i = 0; i < kCreatures; ++i) counts.divisions += dlg.m_meals[i] == 3;
      dlg.Divide();
    });
    step("FindMates", [&] {
      dlg.FindMates();
      counts.matings += dlg.m_mateA != -1;
    });
    step("Mate", [&] { dlg.Mate(); });
    step("AgeCreatures", [&] { dlg.AgeCreatures(); });
    if (why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }

  // The seeding must come before NewWorld, which draws the starting world from sim::rand. A broken
  // tick is reported with the non-fatal ADD_FAILURE, since a fatal assertion cannot be used in a
  // function that returns a value, and the loop then stops.
  Counts Run(std::uint32_t seed, long ticks) {
    Counts counts;
    std::mt19937 clicks(seed);
    sim::srand(seed);
    dlg.NewWorld();
    EXPECT_EQ(Broken(), "") << "new world";
    for (long t = 0; t < ticks; ++t) {
      DropFood(clicks);
      const ::testing::AssertionResult ok = Tick(t, counts);
      if (!ok) {
        ADD_FAILURE() << ok.message();
        break;
      }
    }
    return counts;
  }
};

}  // namespace

TEST_F(LongRun, InvariantsHoldThroughAHundredThousandTicks) {
  const Counts counts = Run(20240601, 100000);
  // The run really went through every rule.
  EXPECT_GT(counts.divisions, 100);
  EXPECT_GT(counts.matings, 100);
  EXPECT_GT(counts.scrambleMeals, 10);
  EXPECT_GT(counts.wraps, 100);
}

// Both runs use the same dialog, so this also shows that nothing left over from the first run
// leaks through NewWorld into the second.
TEST_F(LongRun, SameSeedAndFoodGiveTheSameWorldBitForBit) {
  Run(7, 5000);
  double genes[kCreatures][kGenes], x[kCreatures], y[kCreatures], frailty[kCreatures];
  std::memcpy(genes, dlg.m_genes, sizeof genes);
  std::memcpy(x, dlg.m_x, sizeof x);
  std::memcpy(y, dlg.m_y, sizeof y);
  std::memcpy(frailty, dlg.m_frailty, sizeof frailty);
  // One more draw compares the generators themselves: a run that took a different number of draws
  // would very likely show here even if the arrays agreed.
  const int next = sim::rand();

  Run(7, 5000);
  EXPECT_EQ(std::memcmp(genes, dlg.m_genes, sizeof genes), 0);
  EXPECT_EQ(std::memcmp(x, dlg.m_x, sizeof x), 0);
  EXPECT_EQ(std::memcmp(y, dlg.m_y, sizeof y), 0);
  EXPECT_EQ(std::memcmp(frailty, dlg.m_frailty, sizeof frailty), 0);
  EXPECT_EQ(sim::rand(), next);
}
