// Feeding policies: a built-in player that looks at the world between ticks and answers with
// mouse clicks, the only way a player can act. Each game gets its own policy object, seeded
// from the game's seed, so a batch game is a plain script of clicks that replays exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameDlg;

namespace lab {

// A click in main-dialog client pixels (field pixel + 20): left drops plain food, right
// drops scramble food.
struct Click {
  bool right = false;
  int x = 0;
  int y = 0;
};

struct PolicyOptions {
  double rate = 0.1;  // random: left clicks per tick, 0..20
};

class Policy {
 public:
  virtual ~Policy() = default;
  // The clicks to make before tick `tick` (1-based), on the world as the last tick left it.
  virtual void Decide(const CGameDlg& dlg, long tick, std::vector<Click>* clicks) = 0;
};

// The names MakePolicy knows, in the order --help lists them.
const std::vector<std::string>& PolicyNames();
// One line on what each does, for --help.
std::string PolicyHelp();

// nullptr for an unknown name.
std::unique_ptr<Policy> MakePolicy(const std::string& name, std::uint32_t seed, const PolicyOptions& options);

// The policies' own random source: SplitMix64, the same on every build, and never the game's
// sim::rand, whose sequence belongs to the game.
class PolicyRandom {
 public:
  explicit PolicyRandom(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next();
  double unit();                  // uniform in [0, 1)
  int below(int n);               // uniform in 0..n-1, n >= 1

 private:
  std::uint64_t m_state;
};

// Field pixels a left click can reach: 1..299 across, 1..294 down.
constexpr int kFieldMinX = 1;
constexpr int kFieldMaxX = 299;
constexpr int kFieldMinY = 1;
constexpr int kFieldMaxY = 294;
constexpr int kClientOffset = 20;  // field pixel + 20 = main-dialog client pixel

}  // namespace lab
