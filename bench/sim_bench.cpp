// The tick's hot steps one by one on the real dialog (headless), the tight model's tick beside
// the game's, and the whole tick with drawing. Worlds are warmed up by the lab's fixed feeding
// first, so that food lies about and the creatures have eaten, divided and mated.
#include <benchmark/benchmark.h>

#include "app/game_dlg.h"
#include "lab/bench.h"
#include "lab/reference_sim.h"

namespace {

constexpr std::uint32_t kSeed = 120000;
constexpr long kWarmTicks = 3000;

// A game after kWarmTicks of feeding; the feeding goes on from there.
struct WarmGame {
  WarmGame() : game(kSeed) {
    for (long t = 0; t < kWarmTicks; ++t) Feed();
  }
  void Feed() {
    lab::FeedClick click;
    if (feed.Next(&click)) game.Click(click);
    game.Steps();
  }
  lab::HeadlessGame game;
  lab::FeedingScript feed;
};

template <typename Step>
void RunStep(benchmark::State& state, Step step) {
  WarmGame warm;
  CGameDlg& d = warm.game.dlg();
  for (auto _ : state) {
    step(d);
    benchmark::ClobberMemory();
  }
}

void ChooseTargets(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.ChooseTargets(); }); }
BENCHMARK(ChooseTargets);
void ComputeBearings(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.ComputeBearings(); }); }
BENCHMARK(ComputeBearings);
void Steer(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.Steer(); }); }
BENCHMARK(Steer);
void MoveTenCreatures(benchmark::State& s) {
  RunStep(s, [](CGameDlg& d) {
    for (int i = 0; i < kCreatures; ++i) d.MoveCreature(i);
  });
}
BENCHMARK(MoveTenCreatures);
// Mostly nothing to eat, as in most ticks: the field's DC and 200 box tests.
void Eat(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.Eat(); }); }
BENCHMARK(Eat);
void DivideFindMatesMate(benchmark::State& s) {
  RunStep(s, [](CGameDlg& d) {
    d.Divide();
    d.FindMates();
    d.Mate();
  });
}
BENCHMARK(DivideFindMatesMate);
void AgeCreatures(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.AgeCreatures(); }); }
BENCHMARK(AgeCreatures);
void DrawField(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.DrawField(); }); }
BENCHMARK(DrawField);
void DrawPanels(benchmark::State& s) { RunStep(s, [](CGameDlg& d) { d.DrawPanels(); }); }
BENCHMARK(DrawPanels);

// One fed tick of the game's simulation steps, and the same in the tight model.
void GameSimulationTick(benchmark::State& state) {
  WarmGame warm;
  for (auto _ : state) warm.Feed();
}
BENCHMARK(GameSimulationTick);

void TightModelTick(benchmark::State& state) {
  lab::ReferenceWorld world;
  world.NewWorld(kSeed);
  lab::FeedingScript feed;
  auto tick = [&] {
    lab::FeedClick click;
    if (feed.Next(&click)) world.Click(click.x, click.y, click.button);
    world.Tick();
  };
  for (long t = 0; t < kWarmTicks; ++t) tick();
  for (auto _ : state) {
    tick();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TightModelTick);

// The whole tick as the timer runs it: steps, field, panels, count, data exchange.
void WholeTick(benchmark::State& state) {
  WarmGame warm;
  lab::FeedingScript& feed = warm.feed;
  for (auto _ : state) {
    lab::FeedClick click;
    if (feed.Next(&click)) warm.game.Click(click);
    warm.game.Tick();
  }
}
BENCHMARK(WholeTick);

}  // namespace

BENCHMARK_MAIN();
