/*
 * Checks fitness, random genomes and repair on genes that are set by hand or drawn from a known
 * seed. Genes come in threes, one triple for each bearing, and a bearing scores when its ideal
 * gene is strictly the largest. Random genomes are worked out again in whole numbers by a second
 * generator on the same seed, so genes must match exactly and both generators must then give the
 * same next draw. Repair is judged by gene values, fitness and the gene sum, which grows by 0.1
 * for each bearing repaired.
 */
#include <gtest/gtest.h>

#include "sim_support.h"

using simtest::Lcg;
using simtest::SetIdeal;
using simtest::SetTriple;

namespace {

class Genome : public ::testing::Test {
 protected:
  CGameDlg dlg;
};

// The ideal gene of each bearing, and fitness worked out on whole-number genes.
constexpr int kIdealGene[kBearings] = {1, 3, 6, 9, 12, 17, 20, 23};

// Dividing all genes by one positive sum keeps their order and their ties, so whole numbers give
// the same fitness as the stored fractions.
int FitnessOfWholeNumbers(const int v[kGenes]) {
  int fitness = 0;
  for (int b = 0; b < kBearings; ++b) {
    const int ideal = kIdealGene[b];
    bool strictlyLargest = true;
    // Bearing b owns genes 3b to 3b + 2: bearing 4 has 12, 13 and 14, with 12 as the ideal. A
    // rival that merely equals the ideal gene costs the point.
    for (int g = 3 * b; g < 3 * b + 3; ++g) {
      if (g != ideal && v[g] >= v[ideal]) strictlyLargest = false;
    }
    if (strictlyLargest) ++fitness;
  }
  return fitness;
}

// One attempt of a random genome as whole numbers 1..10; returns its sum.
int DrawWholeGenome(Lcg& lcg, int v[kGenes]) {
  int sum = 0;
  for (int g = 0; g < kGenes; ++g) {
    v[g] = lcg.Next10() + 1;
    sum += v[g];
  }
  return sum;
}

}  // namespace

TEST_F(Genome, Rand10MapsOneDrawByItsThresholds) {
  // The rows fit a whole-number division by 3277: 16384 gives 4 and 16385, which is 5 * 3277,
  // gives 5. Scaling by 10 / 32768 would already give 5 for 16384. The top draw, 32767, still
  // gives 9.
  struct Row {
    int draw;
    int expected;
  } rows[] = {{0, 0},     {3276, 0},  {3277, 1},  {6553, 1},  {6554, 2},  {16384, 4},
              {16385, 5}, {26215, 7}, {26216, 8}, {29492, 8}, {29493, 9}, {32767, 9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.draw);
    sim::srand(simtest::SeedForFirstDraw(row.draw));
    EXPECT_EQ(dlg.Rand10(), row.expected);
    // One draw only: the next value is the generator's second.
    Lcg model(simtest::SeedForFirstDraw(row.draw));
    model.Next();
    EXPECT_EQ(sim::rand(), model.Next());
  }
}

TEST_F(Genome, FitnessCountsOnlyStrictlyLargestIdealGenes) {
  struct Row {
    int bearing;
    double right, straight, left;
    bool counts;
    const char* label;
  } rows[] = {
      {0, 0.2, 0.3, 0.1, true, "ahead: straight on largest"},
      {0, 0.3, 0.3, 0.1, false, "ahead: tie with right"},
      {0, 0.1, 0.3, 0.3, false, "ahead: tie with left"},
      {0, 0.3, 0.3, 0.3, false, "three equal"},
      {1, 0.1, 0.3, 0.2, false, "45 right: straight on largest"},
      {4, 0.3, 0.1, 0.2, true, "behind: right largest"},
      {4, 0.3, 0.1, 0.3, false, "behind: right ties left"},
      {5, 0.1, 0.2, 0.3, true, "135 left: left largest"},
      {5, 0.3, 0.2, 0.1, false, "135 left: right largest"},
      {7, 0.2, 0.1, 0.2, false, "45 left: left ties right"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // With the other seven bearings ideal, the fitness is 8 or 7 by the changed triple alone.
    SetIdeal(dlg, 3);
    SetTriple(dlg, 3, row.bearing, row.right, row.straight, row.left);
    EXPECT_EQ(dlg.Fitness(3), row.counts ? 8 : 7);
  }
}

TEST_F(Genome, FitnessOfEqualGenesIsZeroAndOfTheIdealIsEight) {
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[0][g] = 1.0 / 24;
  EXPECT_EQ(dlg.Fitness(0), 0);
  SetIdeal(dlg, 9);
  EXPECT_EQ(dlg.Fitness(9), 8);
}

TEST_F(Genome, RandomGenomeIsWholeNumbersOverTheirSumBelowFitnessFour) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    Lcg model(seed);
    int v[kGenes];
    int sum;
    // The model finds the first acceptable attempt, and the game then has to reach the same one
    // from the same seed.
    do {
      sum = DrawWholeGenome(model, v);
    } while (FitnessOfWholeNumbers(v) >= 4);

    sim::srand(seed);
    dlg.RandomizeGenome(6);
    for (int g = 0; g < kGenes; ++g) {
      ASSERT_EQ(dlg.m_genes[6][g], static_cast<double>(v[g]) / sum) << "gene " << g;
    }
    EXPECT_LT(dlg.Fitness(6), 4);
    // Exactly 24 draws per attempt were taken.
    EXPECT_EQ(sim::rand(), model.Next());
  }
}

TEST_F(Genome, GenomeOfFitnessFourOrMoreIsRedrawnWhole) {
  // The generator is taken by value, so trying a seed does not disturb anything outside. The seed
  // wanted is one whose first attempt must be rejected.
  const std::uint32_t seed = simtest::FindSeed([](Lcg lcg) {
    int v[kGenes];
    DrawWholeGenome(lcg, v);
    return FitnessOfWholeNumbers(v) >= 4;
  });
  Lcg model(seed);
  int v[kGenes];
  int attempts = 0;
  int sum;
  do {
    sum = DrawWholeGenome(model, v);
    ++attempts;
  } while (FitnessOfWholeNumbers(v) >= 4);
  // Makes sure that a redraw really happens; otherwise the checks below would prove nothing about
  // it.
  ASSERT_GE(attempts, 2);

  sim::srand(seed);
  dlg.RandomizeGenome(0);
  for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[0][g], static_cast<double>(v[g]) / sum);
  EXPECT_EQ(sim::rand(), model.Next());
}

TEST_F(Genome, RandomizeAllGenomesFillsCreaturesInOrder) {
  // One model runs through all creatures without a new seed, so each genome must start at the draw
  // where the one before it stopped.
  Lcg model(4242);
  sim::srand(4242);
  dlg.RandomizeAllGenomes();
  for (int c = 0; c < kCreatures; ++c) {
    SCOPED_TRACE(c);
    int v[kGenes];
    int sum;
    do {
      sum = DrawWholeGenome(model, v);
    } while (FitnessOfWholeNumbers(v) >= 4);
    for (int g = 0; g < kGenes; ++g) ASSERT_EQ(dlg.m_genes[c][g], static_cast<double>(v[g]) / sum);
  }
}

TEST_F(Genome, RepairSwapsTheIdealGeneWithItsStrongestRival) {
  struct Row {
    int bearing;
    double before[3];
    // The sums are written as 0.05 + 0.1 and not 0.15, because the exact comparison needs the same
    // rounding as the addition in the repair.
    double after[3];
    const char* label;
  } rows[] = {
      {0, {0.05, 0.03, 0.04}, {0.03, 0.05 + 0.1, 0.04}, "ahead: right was strongest"},
      {3, {0.04, 0.04, 0.04}, {0.04 + 0.1, 0.04, 0.04}, "all equal: the higher rival takes the old value"},
      {5, {0.06, 0.06, 0.02}, {0.06, 0.02, 0.06 + 0.1}, "equal rivals: the higher index is traded"},
      {2, {0.05, 0.07, 0.01}, {0.07 + 0.1, 0.05, 0.01}, "90 right: straight on was strongest"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetIdeal(dlg, 2);
    SetTriple(dlg, 2, row.bearing, row.before[0], row.before[1], row.before[2]);
    // Confirms that the row leaves exactly one bearing short, which the repair limit of 1 below is
    // meant to cover.
    ASSERT_EQ(dlg.Fitness(2), 7);
    const double sumBefore = simtest::GeneSum(dlg, 2);

    dlg.RepairGenome(2, 1);

    for (int k = 0; k < 3; ++k) EXPECT_EQ(dlg.m_genes[2][3 * row.bearing + k], row.after[k]) << k;
    EXPECT_EQ(dlg.Fitness(2), 8);
    // A swap keeps the sum, so the added 0.1 is the whole change: genes are not scaled back
    // afterwards. The tolerance absorbs rounding in the long addition.
    EXPECT_NEAR(simtest::GeneSum(dlg, 2), sumBefore + 0.1, 1e-12);
  }
}

TEST_F(Genome, RepairFixesTheLowestShortBearingsFirstUpToN) {
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    SetIdeal(dlg, 5);
    SetTriple(dlg, 5, 2, 0.02, 0.08, 0.02);  // bearing 2 falls short
    SetTriple(dlg, 5, 6, 0.02, 0.08, 0.02);  // bearing 6 falls short
    const double sumBefore = simtest::GeneSum(dlg, 5);

    // With n = 1 the repair is used up on bearing 2, and genes 19 and 20 of bearing 6 keep 0.08
    // and 0.02. With n = 2 both bearings are mended, so fitness is 6 + n.
    dlg.RepairGenome(5, n);

    EXPECT_EQ(dlg.m_genes[5][6], 0.08 + 0.1);  // bearing 2 repaired in both cases
    if (n == 1) {
      EXPECT_EQ(dlg.m_genes[5][20], 0.02);
      EXPECT_EQ(dlg.m_genes[5][19], 0.08);
    } else {
      EXPECT_EQ(dlg.m_genes[5][20], 0.08 + 0.1);
      EXPECT_EQ(dlg.m_genes[5][19], 0.02);
    }
    EXPECT_EQ(dlg.Fitness(5), 6 + n);
    EXPECT_NEAR(simtest::GeneSum(dlg, 5), sumBefore + 0.1 * n, 1e-12);
  }
}

// The limit n is no quota: bearings that are already ideal gain no 0.1, however much of the limit
// is left.
TEST_F(Genome, RepairLeavesAnIdealGenomeAlone) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    SetIdeal(dlg, 1);
    double before[kGenes];
    for (int g = 0; g < kGenes; ++g) before[g] = dlg.m_genes[1][g];
    dlg.RepairGenome(1, n);
    for (int g = 0; g < kGenes; ++g) EXPECT_EQ(dlg.m_genes[1][g], before[g]) << g;
  }
}

TEST_F(Genome, RepairWithLargeNMakesEveryShortBearingIdeal) {
  for (int g = 0; g < kGenes; ++g) dlg.m_genes[4][g] = 1.0 / 24;
  sim::srand(77);
  const int drawBefore = simtest::Lcg(77).Next();
  dlg.RepairGenome(4, 8);
  EXPECT_EQ(dlg.Fitness(4), 8);
  // All eight bearings start as three-way ties, so each is repaired once: 24 genes of 1/24 sum to
  // 1, and eight additions of 0.1 bring that to 1.8.
  EXPECT_NEAR(simtest::GeneSum(dlg, 4), 1.0 + 0.8, 1e-12);
  EXPECT_EQ(sim::rand(), drawBefore);  // a repair draws nothing
}
