#include "lab/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lab/bench.h"
#include "lab/batch_cli.h"
#include "lab/runner.h"
#include "lab/script.h"
#include "lab/soak.h"

namespace lab {

namespace {

// "TICK:FILE.png" of --shot.
bool ParseShot(const std::string& arg, Shot* shot) {
  size_t colon = arg.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= arg.size()) return false;
  char* end = nullptr;
  long tick = std::strtol(arg.c_str(), &end, 10);
  if (end != arg.c_str() + colon || tick < 1) return false;
  shot->tick = tick;
  shot->path = arg.substr(colon + 1);
  return true;
}

bool ReadScriptFile(const std::string& path, std::string* text) {
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    *text = s.str();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

int RunSoakCommand(const SoakOptions& options) {
  const SoakResult r = RunSoak(options);
  std::printf("soak: %ld ticks, %d sessions, %d games, %ld left and %ld right clicks, %d score dialogs, %ld foods eaten, food on the field %ld ticks\n",
              r.ticks, r.sessions, r.games, r.leftClicks, r.rightClicks, r.scoreDialogs, r.meals, r.foodTicks);
  if (!r.violation.empty()) std::printf("soak: broken: %s\n", r.violation.c_str());
  if (!r.error.empty()) std::printf("soak: %s\n", r.error.c_str());
  if (r.ok) std::printf("soak: every invariant held after every tick\n");
  return r.ok ? 0 : 1;
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"poterin-lab: plays the game headless, from scripts, as fast as the machine allows"};
  app.require_subcommand(1);

  app.footer(ScriptHelp());

  std::string scriptPath, tracePath;
  std::vector<std::string> shotArgs;
  CLI::App* run = app.add_subcommand("run", "play a script on the real game, headless, with virtual time");
  run->add_option("SCRIPT", scriptPath, "the script file ('-' reads standard input)")->required();
  run->add_option("--trace", tracePath, "write one JSON line per tick to FILE");
  run->add_option("--shot", shotArgs, "TICK:FILE.png: save a screenshot of the main dialog after that tick (repeatable)");
  run->footer(ScriptHelp());

  CLI::App* check = app.add_subcommand("check", "check a script without running it");
  check->add_option("SCRIPT", scriptPath, "the script file")->required();

  ExperimentCommands experiments(app);

  BenchOptions benchOptions;
  CLI::App* bench = app.add_subcommand("bench", "speed of the simulation steps, the whole tick and games side by side");
  bench->add_option("--ticks", benchOptions.ticks, "ticks of each measure")->check(CLI::PositiveNumber);
  bench->add_option("--seed", benchOptions.seed, "seed of the world of each measure");
  bench->add_option("--repeats", benchOptions.repeats, "repeats of each measure; the best counts")->check(CLI::PositiveNumber);
  bench->add_option("--batch-ticks", benchOptions.batchTicks, "ticks of each game side by side")->check(CLI::PositiveNumber);
  bench->add_option("--jobs", benchOptions.batchJobs, "the most threads of games side by side (default: every core)")->check(CLI::PositiveNumber);

  SoakOptions soakOptions;
  CLI::App* soak = app.add_subcommand("soak", "the real game under random clicks, every world invariant checked after every tick");
  soak->add_option("--ticks", soakOptions.ticks, "ticks to run")->check(CLI::PositiveNumber);
  soak->add_option("--seed", soakOptions.seed, "seeds the clicks and sets the clock that seeds the game");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (experiments.parsed()) return experiments.run();

  if (bench->parsed()) return RunBench(benchOptions, stdout);
  if (soak->parsed()) return RunSoakCommand(soakOptions);

  std::string text, error;
  if (!ReadScriptFile(scriptPath, &text)) {
    std::fprintf(stderr, "poterin-lab: cannot read %s\n", scriptPath.c_str());
    return 2;
  }
  Script script;
  if (!ParseScript(text, &script, &error)) {
    std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }
  if (check->parsed()) return 0;

  RunOptions options;
  options.tracePath = tracePath;
  for (const std::string& a : shotArgs) {
    Shot shot;
    if (!ParseShot(a, &shot)) {
      std::fprintf(stderr, "poterin-lab run: --shot wants TICK:FILE.png with TICK >= 1, not \"%s\"\n", a.c_str());
      return 2;
    }
    options.shots.push_back(shot);
  }
  RunResult result = RunScript(script, options);
  if (!result.ok) {
    std::fprintf(stderr, "poterin-lab run: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("ticks %ld, count %d, %s\n", result.ticks, result.count, result.cleared ? "cleared" : "not cleared");
  return 0;
}

}  // namespace lab
