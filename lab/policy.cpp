// The built-in feeding policies. They read the world but change it only through clicks, and
// they draw from their own generator, so the game's random sequence is the one a player's
// clicks would give.
#include "lab/policy.h"

#include <algorithm>
#include <cmath>

#include "app/game_dlg.h"

namespace lab {

std::uint64_t PolicyRandom::next() {
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double PolicyRandom::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int PolicyRandom::below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

namespace {

// A creature's heading as one pixel of travel, as the game steps it.
constexpr double kStepX[kBearings] = {-0.71, 0.0, 0.71, 1.0, 0.71, 0.0, -0.71, -1.0};
constexpr double kStepY[kBearings] = {-0.71, -1.0, -0.71, 0.0, 0.71, 1.0, 0.71, 0.0};

// A food this far ahead of a creature's centre lies just outside its box: it is eaten in two
// or three steps, before a poor genome can steer the creature away from it.
constexpr double kAhead = 12.0;
// A creature with a food this close to its centre is fed already.
constexpr double kFedRadius = 24.0;
// Ready creatures farther apart than this are lured together; closer ones touch soon anyway.
constexpr double kLureFrom = 20.0;
constexpr double kLureRadius = 12.0;  // a food this near the pair's midpoint is their lure
constexpr long kScrambleEvery = 50;   // ticks between scramble foods

int ClampInt(double v, int lo, int hi) {
  long r = std::lround(v);
  return static_cast<int>(std::min<long>(hi, std::max<long>(lo, r)));
}

struct Point {
  double x;
  double y;
};

// Squared distances compare exactly on every build, where a library's hypot might not.
double Distance2(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

Point CreatureCentre(const CGameDlg& dlg, int i) { return {dlg.m_x[i] + 8.0, dlg.m_y[i] + 8.0}; }

// Fitness only reads the genome.
int FitnessOf(const CGameDlg& dlg, int i) { return const_cast<CGameDlg&>(dlg).Fitness(i); }

// A click that drops a food whose centre is at field point c (as near as a click can).
Click FoodAt(Point c, bool right) {
  Click k;
  k.right = right;
  k.x = ClampInt(c.x - 2.0, kFieldMinX, kFieldMaxX) + kClientOffset;
  k.y = ClampInt(c.y - 2.0, kFieldMinY, kFieldMaxY) + kClientOffset;
  return k;
}

Point Ahead(const CGameDlg& dlg, int i) {
  Point c = CreatureCentre(dlg, i);
  const int d = dlg.m_dir[i];
  return {c.x + kAhead * kStepX[d], c.y + kAhead * kStepY[d]};
}

// The foods on the field and those this turn's clicks will add, by centre.
class FoodMap {
 public:
  explicit FoodMap(const CGameDlg& dlg) {
    for (int s = 0; s < kFoodSlots; ++s) {
      if (dlg.m_foodX[s] > kFreeSlotTest) {
        ++m_free;
        continue;
      }
      m_food.push_back({dlg.m_foodX[s] + 2.0, dlg.m_foodY[s] + 2.0});
      if (dlg.m_foodKind[s] == 1) m_scramble = true;
    }
  }
  bool full() const { return m_free == 0; }
  bool scrambleLies() const { return m_scramble; }
  bool near(Point p, double radius) const {
    for (const Point& f : m_food)
      if (Distance2(f, p) <= radius * radius) return true;
    return false;
  }
  void add(Point p, std::vector<Click>* clicks, bool right) {
    if (full()) return;
    clicks->push_back(FoodAt(p, right));
    // Where the click really puts it, so the next decision of this turn sees it.
    const Click& k = clicks->back();
    m_food.push_back({k.x - kClientOffset + 2.0, k.y - kClientOffset + 2.0});
    --m_free;
  }

 private:
  std::vector<Point> m_food;
  int m_free = 0;
  bool m_scramble = false;
};

class NonePolicy : public Policy {
 public:
  void Decide(const CGameDlg&, long, std::vector<Click>*) override {}
};

// Left clicks anywhere on the field, `rate` a tick on average: the whole part of the rate
// every tick, and one more with the chance of its fraction.
class RandomPolicy : public Policy {
 public:
  RandomPolicy(std::uint32_t seed, double rate) : m_random(seed), m_rate(rate) {}
  void Decide(const CGameDlg&, long, std::vector<Click>* clicks) override {
    const double whole = std::floor(m_rate);
    int n = static_cast<int>(whole);
    if (m_random.unit() < m_rate - whole) ++n;
    for (int k = 0; k < n; ++k) {
      Click c;
      c.x = kFieldMinX + m_random.below(kFieldMaxX - kFieldMinX + 1) + kClientOffset;
      c.y = kFieldMinY + m_random.below(kFieldMaxY - kFieldMinY + 1) + kClientOffset;
      clicks->push_back(c);
    }
  }

 private:
  PolicyRandom m_random;
  double m_rate;
};

// Keeps every creature fed with plain food just ahead of it, and lures the two nearest
// creatures that are ready to mate toward their midpoint, so that they touch.
class GuidePolicy : public Policy {
 public:
  void Decide(const CGameDlg& dlg, long tick, std::vector<Click>* clicks) override {
    FoodMap food(dlg);
    bool skip[kCreatures] = {};
    scramble(dlg, tick, food, skip, clicks);
    lure(dlg, food, skip, clicks);
    for (int i = 0; i < kCreatures && !food.full(); ++i) {
      if (skip[i] || food.near(CreatureCentre(dlg, i), kFedRadius)) continue;
      food.add(Ahead(dlg, i), clicks, false);
    }
  }

 protected:
  virtual void scramble(const CGameDlg&, long, FoodMap&, bool*, std::vector<Click>*) {}

 private:
  void lure(const CGameDlg& dlg, FoodMap& food, bool* skip, std::vector<Click>* clicks) {
    int a = -1, b = -1;
    double best = 0.0;
    for (int i = 0; i < kCreatures; ++i) {
      if (dlg.m_cooldown[i] != 0 || skip[i]) continue;
      for (int j = i + 1; j < kCreatures; ++j) {
        if (dlg.m_cooldown[j] != 0 || skip[j]) continue;
        const double d = Distance2(CreatureCentre(dlg, i), CreatureCentre(dlg, j));
        if (a < 0 || d < best) {
          a = i;
          b = j;
          best = d;
        }
      }
    }
    if (a < 0 || best <= kLureFrom * kLureFrom) return;
    const Point ca = CreatureCentre(dlg, a), cb = CreatureCentre(dlg, b);
    const Point mid = {(ca.x + cb.x) / 2.0, (ca.y + cb.y) / 2.0};
    if (!food.near(mid, kLureRadius)) food.add(mid, clicks, false);
    skip[a] = skip[b] = true;
  }
};

// The guide's feeding, and every so often a scramble food just ahead of the least fit
// creature, while it is less fit than the fittest and no other scramble food lies about.
class ScramblePolicy : public GuidePolicy {
 protected:
  void scramble(const CGameDlg& dlg, long tick, FoodMap& food, bool* skip, std::vector<Click>* clicks) override {
    if (tick < m_next || food.scrambleLies() || food.full()) return;
    int least = 0, most = 0;
    int fitness[kCreatures];
    for (int i = 0; i < kCreatures; ++i) {
      fitness[i] = FitnessOf(dlg, i);
      if (fitness[i] < fitness[least]) least = i;
      if (fitness[i] > fitness[most]) most = i;
    }
    if (fitness[least] == fitness[most]) return;
    food.add(Ahead(dlg, least), clicks, true);
    skip[least] = true;
    m_next = tick + kScrambleEvery;
  }

 private:
  long m_next = 1;
};

}  // namespace

const std::vector<std::string>& PolicyNames() {
  static const std::vector<std::string> names = {"none", "random", "guide", "scramble"};
  return names;
}

std::string PolicyHelp() {
  return "  none      places no food\n"
         "  random    left clicks anywhere on the field, --rate a tick on average\n"
         "  guide     plain food just ahead of every creature that has none near, and a\n"
         "            lure between the two nearest creatures ready to mate\n"
         "  scramble  as guide, and every 50 ticks a scramble food (right click) just\n"
         "            ahead of the least fit creature while it is less fit than the\n"
         "            fittest\n";
}

std::unique_ptr<Policy> MakePolicy(const std::string& name, std::uint32_t seed, const PolicyOptions& options) {
  if (name == "none") return std::make_unique<NonePolicy>();
  if (name == "random") return std::make_unique<RandomPolicy>(seed, options.rate);
  if (name == "guide") return std::make_unique<GuidePolicy>();
  if (name == "scramble") return std::make_unique<ScramblePolicy>();
  return nullptr;
}

}  // namespace lab
