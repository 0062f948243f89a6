// Speed of the window framework on the headless backend: the device-context round trip the
// game makes about 25 times a tick, one timer period dispatched through the message loop,
// and a whole game tick with its paints and present.
#include <benchmark/benchmark.h>

#include "app/game_dlg.h"
#include "framework/application.h"
#include "framework/headless/headless.h"
#include "res/game_resources.h"

namespace {

struct Headless {
  Headless() {
    InstallGameResources();
    fw::ResetThreadState();
    fw::SetBackend(&backend);
  }
  ~Headless() {
    fw::ResetThreadState();
    fw::SetBackend(nullptr);
  }
  fw::headless::HeadlessBackend backend;
};

void BM_GetDcReleaseDc(benchmark::State& state) {
  Headless h;
  CGameDlg dlg;
  dlg.Create(IDD_GAME_DIALOG);
  CWnd* field = dlg.GetDlgItem(IDC_FIELD);
  for (auto _ : state) {
    CDC* dc = field->GetDC();
    benchmark::DoNotOptimize(dc);
    field->ReleaseDC(dc);
  }
}
BENCHMARK(BM_GetDcReleaseDc);

void BM_EmptyTimerPeriod(benchmark::State& state) {
  Headless h;
  CDialog dlg(IDD_ABOUTBOX);
  dlg.Create(IDD_ABOUTBOX);
  dlg.SetTimer(1, 100, nullptr);
  for (auto _ : state) fw::headless::Advance(100);
}
BENCHMARK(BM_EmptyTimerPeriod);

void BM_GameTick(benchmark::State& state) {
  Headless h;
  h.backend.setLocalTime(12, 34, 56);
  CGameDlg dlg;
  dlg.Create(IDD_GAME_DIALOG);
  fw::headless::PressButton(&dlg, IDC_START);
  for (auto _ : state) fw::headless::Advance(100);
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameTick);

}  // namespace

BENCHMARK_MAIN();
