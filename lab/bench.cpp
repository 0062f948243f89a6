// The measures of `poterin-lab bench`. Each runs on one thread, timed by the steady clock
// around the ticks alone (building the world and the dialog is left out), and the best of a
// few repeats is kept, since anything else on the machine only ever makes a run slower. Under
// node each measure first runs untimed for a second: V8 starts a wasm function in quick
// first-tier code and compiles its optimized code beside the running program, on the same
// core when the bench is pinned to one, so a measure's first runs (a few tenths of a second)
// time the compiler's work more than the tick's.
#include "lab/bench.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "framework/own_call.h"
#include "lab/batch.h"
#include "lab/reference_sim.h"
#include "lab/runner.h"
#include "lab/undrawn.h"
#include "res/game_resources.h"
#include "sim/random.h"

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

#ifdef __EMSCRIPTEN__
constexpr double kWarmUpSeconds = 1.0;
#else
constexpr double kWarmUpSeconds = 0.0;  // native code is compiled before it runs
#endif

template <typename Measure>
Rate Best(int repeats, Measure measure) {
  const Clock::time_point warming = Clock::now();
  while (SecondsSince(warming) < kWarmUpSeconds) measure();
  Rate best;
  for (int r = 0; r < std::max(1, repeats); ++r) {
    Rate rate = measure();
    if (r == 0 || rate.seconds < best.seconds) best = rate;
  }
  return best;
}

}  // namespace

int FeedingScript::Draw(int n) {
  m_state = m_state * 1103515245u + 12345u;
  return static_cast<int>((m_state >> 8) % static_cast<std::uint32_t>(n));
}

bool FeedingScript::Next(FeedClick* click) {
  if (Draw(3) != 0) return false;
  // Field pixels 1..299 x 1..294 are dialog client pixels 21..319 x 21..314.
  click->x = 21 + Draw(299);
  click->y = 21 + Draw(294);
  click->button = Draw(8) == 0 ? 3 : 1;
  return true;
}

Script FeedingRunScript(long ticks, int hour, int minute, int second, std::uint32_t feedSeed) {
  Script script;
  auto add = [&](Command::Kind kind, int a = 0, int b = 0, int c = 0) {
    script.commands.push_back(MakeCommand(kind, a, b, c));
  };
  add(Command::Kind::Clock, hour, minute, second);
  add(Command::Kind::Start);
  FeedingScript feed(feedSeed);
  for (long t = 0; t < ticks; ++t) {
    FeedClick click;
    if (feed.Next(&click))
      add(click.button == 1 ? Command::Kind::Left : Command::Kind::Right, click.x, click.y);
    add(Command::Kind::Tick, 1);
  }
  return script;
}

HeadlessGame::HeadlessGame(std::uint32_t seed) {
  InstallGameResources();
  fw::ResetThreadState();
  fw::SetBackend(&m_backend);
  m_dlg = std::make_unique<CGameDlg>();
  m_dlg->Create(IDD_GAME_DIALOG);
  sim::srand(seed);
  m_dlg->NewWorld();
}

HeadlessGame::~HeadlessGame() {
  m_dlg->DestroyWindow();
  m_dlg.reset();
  fw::ResetThreadState();
  fw::SetBackend(nullptr);
}

// A tick's work is a call of its own, and so is each measure (framework/own_call.h): a run
// of a measure under node then goes in the optimized code compiled during the runs before it.
FW_OWN_CALL void HeadlessGame::Click(const FeedClick& click) {
  CPoint screen(click.x, click.y);
  m_dlg->ClientToScreen(&screen);
  m_backend.setCursor(screen.x, screen.y);
  if (click.button == 1)
    m_dlg->OnLButtonDown(0, CPoint(click.x, click.y));
  else
    m_dlg->OnRButtonDown(0, CPoint(click.x, click.y));
}

FW_OWN_CALL void HeadlessGame::Steps() { SimulationTick(*m_dlg, false); }

FW_OWN_CALL void HeadlessGame::Tick() { m_dlg->OnTimer(kTickTimer); }

namespace {

// A fed game, each of its ticks advanced by Advance (bound at compile time: nothing but the
// tick is timed).
template <void (HeadlessGame::*Advance)()>
FW_OWN_CALL Rate TimeFedGame(long ticks, std::uint32_t seed) {
  HeadlessGame game(seed);
  FeedingScript feed;
  FeedClick click;
  const Clock::time_point start = Clock::now();
  for (long t = 0; t < ticks; ++t) {
    if (feed.Next(&click)) game.Click(click);
    (game.*Advance)();
  }
  return Rate{ticks, SecondsSince(start)};
}

}  // namespace

Rate TimeGameSteps(long ticks, std::uint32_t seed) { return TimeFedGame<&HeadlessGame::Steps>(ticks, seed); }

FW_OWN_CALL Rate TimeReferenceSteps(long ticks, std::uint32_t seed) {
  ReferenceWorld world;
  world.NewWorld(seed);
  FeedingScript feed;
  FeedClick click;
  const Clock::time_point start = Clock::now();
  for (long t = 0; t < ticks; ++t) {
    if (feed.Next(&click)) world.Click(click.x, click.y, click.button);
    world.Tick();
  }
  // Keeps the world alive past the clock, so the compiler cannot drop the ticks.
  volatile double sink = world.x[0] + world.genes[9][23];
  (void)sink;
  return Rate{ticks, SecondsSince(start)};
}

Rate TimeWholeTick(long ticks, std::uint32_t seed) { return TimeFedGame<&HeadlessGame::Tick>(ticks, seed); }

std::uint32_t StartSeed(long second) {
  const long s = GameSeed(second, 0);
  return static_cast<std::uint32_t>(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60);
}

Rate TimeRunner(long ticks, long second) {
  const long s = GameSeed(second, 0);
  const Script script = FeedingRunScript(ticks, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                                         static_cast<int>(s % 60));
  const Clock::time_point start = Clock::now();
  const RunResult result = RunScript(script, RunOptions());
  return Rate{result.totalTicks, SecondsSince(start)};
}

Rate TimeParallelGames(int jobs, int games, long ticks, bool draw, long second) {
  BatchOptions batch;
  batch.draw = draw;
  batch.games = games;
  batch.ticks = ticks;
  batch.jobs = jobs;
  batch.seedBase = second;
  // About the bench's own feeding rate, and a policy that never clears early.
  batch.policy = "random";
  batch.policyOptions.rate = 1.0 / 3.0;
  const Clock::time_point start = Clock::now();
  const BatchResult result = RunBatch(batch);
  const double seconds = SecondsSince(start);
  long done = 0;
  for (const GameRow& row : result.rows) done += row.ticks;
  return Rate{done, seconds};
}

int RunBench(const BenchOptions& o, std::FILE* out) {
  const std::uint32_t seed = StartSeed(o.seed);
  std::fprintf(out, "poterin-lab bench: %ld ticks a measure, games started at %s (--seed %ld), best of %d, one thread unless said\n",
               o.ticks, ClockText(GameSeed(o.seed, 0)).c_str(), o.seed, o.repeats);
  if (kWarmUpSeconds > 0.0) std::fprintf(out, "  each measure runs %g s untimed first, while V8 compiles its optimized code\n", kWarmUpSeconds);
  auto line = [&](const char* what, const Rate& r) {
    std::fprintf(out, "  %-58s %10.0f ticks/s  %8.3f us/tick\n", what, r.perSecond(),
                 r.ticks > 0 ? r.seconds * 1e6 / r.ticks : 0.0);
  };
  const Rate game = Best(o.repeats, [&] { return TimeGameSteps(o.ticks, seed); });
  line("simulation steps, the game's own (headless dialog)", game);
  const Rate tight = Best(o.repeats, [&] { return TimeReferenceSteps(o.ticks, seed); });
  line("simulation steps, the tight model", tight);
  const double ratio = tight.seconds > 0.0 ? (game.seconds / game.ticks) / (tight.seconds / tight.ticks) : 0.0;
  std::fprintf(out, "  game steps / tight model: %.2f x the time (goal: at most 1.5)\n", ratio);

  const Rate whole = Best(o.repeats, [&] { return TimeWholeTick(o.ticks, seed); });
  line("whole tick with drawing (OnTimer)", whole);
  const Rate runner = Best(o.repeats, [&] { return TimeRunner(o.ticks, o.seed); });
  line("whole tick through the lab runner (events, timer, loop)", runner);
  // A tick is 100 ms of the game's own time.
  std::fprintf(out, "  whole tick: %.0f x real time, through the runner %.0f x (goal: at least 1000 x)\n",
               whole.perSecond() / 10.0, runner.perSecond() / 10.0);

  const double tightTick = tight.ticks > 0 ? tight.seconds / tight.ticks : 0.0;
  const double wholeRatio = tightTick > 0.0 ? (whole.seconds / whole.ticks) / tightTick : 0.0;
  std::fprintf(out, "  whole tick / tight model: %.2f x the time (goal: at most 4)\n", wholeRatio);

  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int most = o.batchJobs > 0 ? o.batchJobs : cores;
  // 1, 2 and the most, each once, however few the most are.
  std::vector<int> jobs = {1, 2, most};
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&](int j) { return j > most; }), jobs.end());
  std::sort(jobs.begin(), jobs.end());
  jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
  for (const bool draw : {true, false}) {
    std::fprintf(out, "  games side by side%s (%ld ticks each, %d cores here):\n",
                 draw ? "" : " without drawing (batch --draw none)", o.batchTicks, cores);
    double single = 0.0;
    for (int j : jobs) {
      // Many a thread: games end at different ticks, and with few a thread the one that ends
      // last leaves the others idle.
      const int games = std::max(8, 16 * j);
      const Rate r =
          Best(std::min(o.repeats, 2), [&] { return TimeParallelGames(j, games, o.batchTicks, draw, o.seed); });
      if (j == 1) single = r.perSecond();
      std::fprintf(out, "    %2d job%s: %3d games in %6.2f s  %10.0f ticks/s  %5.2f x one job", j, j == 1 ? " " : "s",
                   games, r.seconds, r.perSecond(), single > 0.0 ? r.perSecond() / single : 0.0);
      // One job's tick against the tight model's: the feeding policy and the game's own steps.
      if (j == 1 && tightTick > 0.0 && r.ticks > 0) std::fprintf(out, "  %.2f x the tight model's tick", (r.seconds / r.ticks) / tightTick);
      std::fprintf(out, "\n");
    }
  }
  return 0;
}

}  // namespace lab
