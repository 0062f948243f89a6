// One game of a batch is a script that the policy writes a tick at a time: "clock", "start",
// then the clicks before each tick and "tick 1". Games share nothing but the installed
// resources and the options, so a worker thread plays one after another with no lock.
#include "lab/batch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "lab/output.h"
#include "lab/runner.h"
#include "res/game_resources.h"

namespace lab {

void FitnessCurve::add(const FitnessCurve& other) {
  if (games.size() < other.games.size()) games.resize(other.games.size(), {});
  for (size_t i = 0; i < other.games.size(); ++i)
    for (int s = 0; s < kFitnessSums; ++s) games[i][s] += other.games[i][s];
}

long GameSeed(long seedBase, long game) {
  const long s = (seedBase % kSecondsPerDay + game % kSecondsPerDay) % kSecondsPerDay;
  return s < 0 ? s + kSecondsPerDay : s;
}

void ShardRange(long games, int k, int n, long* first, long* end) {
  // Products of two longs below 2^31 each cannot overflow; batches are far smaller.
  *first = games * (k - 1) / n;
  *end = games * k / n;
}

long FitnessStride(long ticks) {
  constexpr long kPoints = 4000;
  return ticks <= kPoints ? 1 : (ticks + kPoints - 1) / kPoints;
}

std::string FormatScript(const std::vector<Command>& commands) {
  std::string out;
  for (size_t k = 0; k < commands.size(); ++k) {
    Command c = commands[k];
    // A game stops at --ticks, far below what a tick line holds, so the sum fits.
    if (c.kind == Command::Kind::Tick)
      while (k + 1 < commands.size() && commands[k + 1].kind == Command::Kind::Tick) c.a += commands[++k].a;
    out += FormatCommand(c) + "\n";
  }
  return out;
}

namespace {

int FitnessSum(const CGameDlg& dlg) {
  // Fitness only reads the genome.
  CGameDlg& d = const_cast<CGameDlg&>(dlg);
  int sum = 0;
  for (int i = 0; i < kCreatures; ++i) sum += d.Fitness(i);
  return sum;
}

}  // namespace

GameRow PlayGame(long game, const BatchOptions& options, std::vector<Command>* script,
                 std::vector<int>* fitnessSums, std::string* error) {
  const long seed = GameSeed(options.seedBase, game);
  GameRow row;
  row.game = game;
  row.seed = seed;
  row.policy = options.policy;
  std::unique_ptr<Policy> policy = MakePolicy(options.policy, static_cast<std::uint32_t>(seed), options.policyOptions);
  if (!policy) {
    *error = "unknown policy " + options.policy;
    return row;
  }

  Script start;
  start.commands.push_back(MakeCommand(Command::Kind::Clock, static_cast<int>(seed / 3600),
                                       static_cast<int>(seed / 60 % 60), static_cast<int>(seed % 60)));
  start.commands.push_back(MakeCommand(Command::Kind::Start));
  if (script) *script = start.commands;

  const long stride = FitnessStride(options.ticks);
  if (fitnessSums) fitnessSums->clear();
  int lastSum = 0;

  GameTally tally;
  long issued = 0;
  std::vector<Click> clicks;
  RunOptions run;
  run.beforeTick = [&](long tick, const CGameDlg& dlg) {
    tally.beforeTick(dlg);
    if (fitnessSums && tick == 1) fitnessSums->push_back(lastSum = FitnessSum(dlg));
  };
  run.onTick = [&](long tick, const CGameDlg& dlg) {
    tally.afterTick(dlg);
    if (fitnessSums) {
      lastSum = FitnessSum(dlg);
      if (tick % stride == 0) fitnessSums->push_back(lastSum);
    }
  };
  run.onIdle = [&](const CGameDlg& dlg, std::vector<Command>* more) {
    if (fitnessSums && issued == 0) lastSum = FitnessSum(dlg);
    if (issued >= options.ticks || dlg.m_cleared) return;
    clicks.clear();
    policy->Decide(dlg, issued + 1, &clicks);
    for (const Click& c : clicks)
      more->push_back(MakeCommand(c.right ? Command::Kind::Right : Command::Kind::Left, c.x, c.y));
    more->push_back(MakeCommand(Command::Kind::Tick, 1));
    row.clicks += static_cast<long>(clicks.size());
    ++issued;
    if (script) script->insert(script->end(), more->begin(), more->end());
  };
  if (game == options.traceGame) run.tracePath = options.traceFile;
  run.draw = options.draw;

  RunResult result = RunScript(start, run);
  if (!result.ok) *error = "game " + std::to_string(game) + ": " + result.error;
  row.cleared = result.cleared;
  row.count = result.count;
  row.ticks = result.ticks;
  row.meals = tally.meals;
  row.scrambleMeals = tally.scrambleMeals;
  row.divisions = tally.divisions;
  row.matings = tally.matings;

  if (fitnessSums) {
    // A game that stopped early keeps its last world to the end of the curve.
    const size_t points = static_cast<size_t>(options.ticks / stride) + 1;
    if (fitnessSums->empty()) fitnessSums->push_back(lastSum);
    fitnessSums->resize(points, lastSum);
  }
  return row;
}

BatchResult RunBatch(const BatchOptions& options) {
  InstallGameResources();
  BatchResult result;
  long first = 0, end = 0;
  ShardRange(options.games, options.shard, options.shards, &first, &end);
  result.first = first;
  const long n = end - first;
  result.rows.resize(static_cast<size_t>(n));
  result.fitness.stride = FitnessStride(options.ticks);
  std::vector<std::string> errors(static_cast<size_t>(n));

  if (!options.emitDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.emitDir, ec);
    if (ec) {
      result.ok = false;
      result.error = "cannot make the directory " + options.emitDir + ": " + ec.message();
      return result;
    }
  }

  const int jobs = static_cast<int>(std::max<long>(1, std::min<long>(options.jobs, n)));
  std::vector<FitnessCurve> curves(static_cast<size_t>(jobs));
  std::atomic<long> next{0};
  std::atomic<bool> failed{false};
  // Touched once a game, never inside one: the hot path holds no lock.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> finished(static_cast<size_t>(n), 0);
  long done = 0;
  int active = jobs;

  auto worker = [&](int w) {
    fw::ThreadStateScope framework;
    FitnessCurve& curve = curves[static_cast<size_t>(w)];
    if (options.fitness) curve.games.assign(static_cast<size_t>(options.ticks / result.fitness.stride) + 1, {});
    std::vector<Command> script;
    std::vector<int> sums;
    for (;;) {
      const long i = next.fetch_add(1);
      if (i >= n || failed.load()) break;
      const long game = first + i;
      const bool emit = !options.emitDir.empty() || game == options.emitGame;
      std::string& error = errors[static_cast<size_t>(i)];
      result.rows[static_cast<size_t>(i)] =
          PlayGame(game, options, emit ? &script : nullptr, options.fitness ? &sums : nullptr, &error);
      if (emit && error.empty()) {
        std::string path = options.emitFile;
        if (!options.emitDir.empty()) {
          char name[32];
          std::snprintf(name, sizeof name, "game-%06ld.txt", game);
          path = (std::filesystem::u8path(options.emitDir) / name).u8string();
        }
        WriteOutput(path, FormatScript(script), &error);
      }
      if (!error.empty()) failed.store(true);  // no use playing on: the same fault would recur
      if (options.fitness)
        for (size_t p = 0; p < sums.size(); ++p) ++curve.games[p][static_cast<size_t>(sums[p])];
      {
        std::lock_guard<std::mutex> lock(mutex);
        finished[static_cast<size_t>(i)] = 1;
        ++done;
      }
      changed.notify_one();
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      --active;
    }
    changed.notify_one();
  };

  std::vector<std::thread> threads;
  for (int w = 0; w < jobs; ++w) {
    try {
      threads.emplace_back(worker, w);
    } catch (const std::system_error&) {
      // No more threads to be had (the node build has none at all): the workers that could
      // not start leave their share to the others, or to this thread when none started.
      {
        std::lock_guard<std::mutex> lock(mutex);
        active -= jobs - w;
      }
      if (threads.empty()) {
        ++active;
        worker(0);
      }
      break;
    }
  }
  // The calling thread hands out the rows in game order and reports progress.
  {
    using Clock = std::chrono::steady_clock;
    Clock::time_point reported = Clock::now();
    long given = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (given < n && finished[static_cast<size_t>(given)] && errors[static_cast<size_t>(given)].empty()) {
        lock.unlock();
        if (options.onRow) options.onRow(result.rows[static_cast<size_t>(given)]);
        lock.lock();
        ++given;
      }
      if (active == 0) break;
      if (options.progress && Clock::now() - reported >= std::chrono::milliseconds(250)) {
        const long d = done;
        lock.unlock();
        options.progress(d, n);
        lock.lock();
        reported = Clock::now();
      }
      changed.wait_for(lock, std::chrono::milliseconds(250));
    }
    if (options.progress) {
      lock.unlock();
      options.progress(n, n);
    }
  }
  for (std::thread& t : threads) t.join();

  for (const FitnessCurve& c : curves) result.fitness.add(c);
  for (const std::string& e : errors) {
    if (!e.empty()) {
      result.ok = false;
      result.error = e;
      break;
    }
  }
  return result;
}

}  // namespace lab
