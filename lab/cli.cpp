/*
 * Turns the command line into one of the lab's jobs and an exit status. Main registers the
 * subcommands on one CLI11 app, turns mistyped first words away itself, parses, and hands
 * experiments, bench, soak and verify to their own runners. What is left, run and check, shares
 * one path: read the script, parse it, and for run collect the screenshots and the fitness rows,
 * play the script once and report. Bad usage and unreadable input end with 2 before any game is
 * played; a run that started and went wrong ends with 1.
 */
#include "lab/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "lab/batch_cli.h"
#include "lab/bench.h"
#include "lab/options.h"
#include "lab/output.h"
#include "lab/runner.h"
#include "lab/soak.h"
#include "lab/verify.h"
#include "replay/fitness_rows.h"
#include "script/numbers.h"
#include "script/script.h"

namespace lab {

namespace {

// Bounds both number fields of --shot, since the first is read before it is known whether it is a
// tick or a game.
constexpr long kShotTickLimit = 100000000;

// A screenshot is a PNG: a file named as another kind (x.jpg) is refused rather than given PNG
// bytes; a name without an extension (a device, a FIFO) is taken.
bool ShotNameKnown(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory (a.b/shot), and one that opens the name is
  // no extension (dir/.png). Without a slash, npos + 1 wraps to 0, so the last test covers a bare
  // ".png" as well.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return true;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png";
}

// "[GAME:]TICK:FILE" or "[GAME:]TICK:FILE@WINDOW" of --shot.
bool ParseShot(const std::string& arg, Shot* shot, std::string* why) {
  // Works from the left and rewrites shot as it learns more: the first number is taken as the
  // tick, then moved to the game if a second number follows, and last an @WINDOW is cut off the
  // path. On false, why holds the message and shot may be half filled.
  const size_t colon = arg.find(':');
  // The file must not be empty: "12:" has its colon at 2 and a size of 3, so it is refused here.
  if (colon == std::string::npos || colon + 1 >= arg.size()) {
    *why = "wants TICK:FILE.png or TICK:FILE.png@WINDOW, not " + Quoted(arg);
    return false;
  }
  *why = CheckLong(arg.substr(0, colon), 0, kShotTickLimit, &shot->tick);
  if (!why->empty()) {
    *why = "the tick of " + Quoted(arg) + ": " + *why;
    return false;
  }
  shot->path = arg.substr(colon + 1);
  shot->game = 0;
  // GAME:TICK:FILE: the second field is a number too.
  const size_t second = shot->path.find(':');
  // The first character that is no digit must be the colon itself. "2:100:a.png" leaves
  // "100:a.png", where both are at 3, giving game 2, tick 100 and a.png; in "5:C:/a.png" the field
  // is "C", so the colon stays in the path.
  if (second != std::string::npos && second > 0 && shot->path.find_first_not_of("0123456789") == second) {
    shot->game = shot->tick;
    *why = CheckLong(shot->path.substr(0, second), 0, kShotTickLimit, &shot->tick);
    // Game 0 in a Shot means that none was named, so a typed 0 has to be refused or it would pass
    // for that. This message replaces one about the tick.
    if (shot->game < 1) *why = "the game of " + Quoted(arg) + " is 0; the games count from 1";
    if (!why->empty() || second + 1 >= shot->path.size()) {
      if (why->empty()) *why = "wants GAME:TICK:FILE.png, not " + Quoted(arg);
      return false;
    }
    shot->path.erase(0, second + 1);
  }
  shot->window = ShotWindow::Main;
  const size_t at = shot->path.rfind('@');
  // An '@' that opens the path is part of the file name, for cutting there would leave no file.
  if (at != std::string::npos && at > 0) {
    const std::string window = shot->path.substr(at + 1);
    if (ShotWindowNamed(window, &shot->window)) {
      shot->path.erase(at);
    } else if (window.find_first_of("./") == std::string::npos) {
      // A word after '@' is meant as a window; a file name would have its extension there.
      std::string names;
      for (const char* n : kShotWindowNames) names += std::string(names.empty() ? "" : ", ") + n;
      *why = "unknown window " + Quoted(window) + " in " + Quoted(arg) + " (the windows: " + names + ")";
      return false;
    }
  }
  // Checked after the window is cut off, or "a.png@front" would be seen with the extension
  // ".png@front" and refused.
  if (!ShotNameKnown(shot->path)) {
    *why = Quoted(shot->path) + " is not a .png file (a screenshot is a PNG)";
    return false;
  }
  return true;
}

// The counters are printed even when the soak failed, so a broken invariant can be seen next to
// how far the run came.
int RunSoakCommand(const SoakOptions& options) {
  const SoakResult r = RunSoak(options);
  std::printf("soak: %ld ticks, %d sessions, %d games, %ld left and %ld right clicks, %d score dialogs, %ld foods eaten, food on the field %ld ticks\n",
              r.ticks, r.sessions, r.games, r.leftClicks, r.rightClicks, r.scoreDialogs, r.meals, r.foodTicks);
  if (!r.violation.empty()) std::printf("soak: broken: %s\n", r.violation.c_str());
  if (!r.error.empty()) std::printf("soak: %s\n", r.error.c_str());
  if (r.ok) std::printf("soak: every invariant held after every tick\n");
  return r.ok ? 0 : 1;
}

// The subcommand the command line chose, "" for none.
std::string Chosen(const CLI::App& app) {
  // Without an argument get_subcommands gives those that were parsed, and the loop returns at the
  // first. The list can be empty when parsing failed before a subcommand was reached.
  for (const CLI::App* sub : app.get_subcommands()) return sub->get_name();
  return std::string();
}

// CLI11 says "The following argument was not expected"; say which kind of word it was.
void ReportExtras(const CLI::App& app, const std::string& program) {
  // The true makes CLI11 collect leftovers from the subcommands too, where most stray words end
  // up. A lone "-" counts as an argument, as it names a standard stream.
  for (const std::string& word : app.remaining(true)) {
    if (word.size() > 1 && word[0] == '-')
      std::fprintf(stderr, "%s: unknown option %s\n", program.c_str(), Quoted(word).c_str());
    else
      std::fprintf(stderr, "%s: unexpected argument %s\n", program.c_str(), Quoted(word).c_str());
  }
}

// 0: a complete, consistent game; 1: cut short or not agreeing with itself; 2: unreadable.
int RunVerifyCommand(const std::string& path, bool json, long tickLimit) {
  // A recording that cannot be read ends with 2 before any replay; after that the status comes
  // from the verification alone, whether it is printed as JSON or as text.
  std::string text, error;
  if (!ReadRecording(path, &text, &error)) {
    std::fprintf(stderr, "poterin-lab verify: %s\n", error.c_str());
    return 2;
  }
  const Verification v = VerifyRecording(text, tickLimit);
  if (json) std::printf("%s\n", VerificationJson(v).c_str());
  else std::printf("%s: %s\n", path.c_str(), DescribeVerification(v).c_str());
  return VerificationStatus(v);
}

}  // namespace

// The order of setup matters: settings that subcommands inherit come first, then all the
// subcommands, then the checks of the first word, which need the full list of names, and then the
// parse.
int Main(int argc, char** argv) {
  CLI::App app{"poterin-lab: plays the game headless, from scripts, as fast as the machine allows"};
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string("poterin-lab ") + POTERIN_VERSION, "Print the version and exit");
  app.require_subcommand(1);
  // A path that starts with "/" is a path, on Windows too (CLI11 would take it for an option
  // there); subcommands made after this inherit it.
  app.allow_windows_style_options(false);

  // Subcommands copy the footer when they are made, so it is set before them; bench and soak clear
  // their copy below.
  app.footer(ScriptHelp());

  std::string scriptPath, tracePath, fitnessPath;
  std::vector<std::string> shotArgs;
  CLI::App* run = app.add_subcommand("run", "play a script on the real game, headless, with virtual time");
  run->add_option("SCRIPT", scriptPath, "the script file ('-' reads standard input)")->required();
  run->add_option("--trace", tracePath, "write one JSON line per tick to FILE ('-': stdout)")->type_name("FILE");
  run->add_option("--shot", shotArgs,
                  "[GAME:]TICK:FILE.png[@WINDOW]: save a screenshot after that tick (0: before the first tick; "
                  "FILE '-': stdout) of the main dialog, or of WINDOW: front, score, about or message; ticks "
                  "restart at each Start: GAME (from 1) names one of the script's games, else the first to "
                  "reach TICK (repeatable)")
      ->option_text("TICK:FILE ...");
  run->add_option("--fitness", fitnessPath,
                  "write a CSV row a tick, the world Start made first: the count, how many creatures "
                  "stand at each fitness 0..8 and their mean ('-': stdout)")
      ->type_name("FILE");
  run->footer(ScriptHelp());

  CLI::App* check = app.add_subcommand("check", "check a script without running it");
  // Shares scriptPath with run, which is harmless because one command line can choose just one
  // subcommand. The reading code below then serves both.
  check->add_option("SCRIPT", scriptPath, "the script file ('-' reads standard input)")->required();

  std::string verifyPath;
  bool verifyJson = false;
  CLI::App* verify = app.add_subcommand(
      "verify", "replay a recording (poterin --record): do its inputs give the clears and entries it notes?");
  verify->footer(
      "What verify proves: that these inputs, played from the clock the recording\n"
      "starts at, give these clears and entries with this build. Not who played\n"
      "them (a name is only typed text), nor anything after the last note of a\n"
      "clear or entry: what follows it is counted in the result.\n"
      "A recording may hold only a player's input; a lab command (shot, entry) is\n"
      "refused with its line, as is a file of more than 256 MB or one that is no\n"
      "regular file.\n"
      "Exit status: 0 a complete recording, replayed to its end, agreeing with its\n"
      "notes; 1 cut short, stopped early or inconsistent; 2 unreadable or refused.");
  verify->add_option("FILE", verifyPath, "the recording ('-' reads standard input)")->required();
  verify->add_flag("--json", verifyJson, "the result as one JSON object");
  long verifyTicks = kReplayTickLimit;
  AddLong(verify, "--max-ticks", &verifyTicks, 1, 2000000000L, "refuse a recording of more ticks than this");

  ExperimentCommands experiments(app);
  // The words after the program name; min keeps the start of the range within argv even when argc
  // is 0.
  experiments.setArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

  BenchOptions benchOptions;
  CLI::App* bench = app.add_subcommand("bench", "speed of the simulation steps, the whole tick and games side by side");
  bench->footer("");  // the script commands are not its business
  AddLong(bench, "--ticks", &benchOptions.ticks, 1, 1000000000L, "ticks of each measure");
  AddLong(bench, "--seed", &benchOptions.seed, 0, LONG_MAX,
          "as batch --seed: every measure's game starts at second SEED mod 86400 of the day");
  AddInt(bench, "--repeats", &benchOptions.repeats, 1, 1000, "repeats of each measure; the best counts");
  AddLong(bench, "--batch-ticks", &benchOptions.batchTicks, 1, 1000000000L, "ticks of each game side by side");
  // The default 0 lies outside the accepted 1..4096, so leaving the option out is the way to ask
  // for every core.
  AddInt(bench, "--jobs", &benchOptions.batchJobs, 1, 4096, "the most threads of games side by side (default: every core)",
         false);

  SoakOptions soakOptions;
  CLI::App* soak = app.add_subcommand("soak", "the real game under random clicks, every world invariant checked after every tick");
  soak->footer("");
  AddLong(soak, "--ticks", &soakOptions.ticks, 1, 2000000000L, "ticks to run");
  AddUint32(soak, "--seed", &soakOptions.seed, "seeds the clicks and sets the clock that seeds the game");

  // A first word that is no option and no subcommand is a mistyped subcommand.
  std::string names;
  bool known = false;
  // With an empty filter get_subcommands lists all that are registered, parsed or not, which is
  // what is needed before the parse.
  for (const CLI::App* sub : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
    known = known || (argc >= 2 && sub->get_name() == argv[1]);
  }
  // So is an option before any subcommand that the program itself does not take.
  for (int i = 1; i < argc && argv[i][0] == '-'; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help" || word == "--help-all" || word == "--version") break;
    std::fprintf(stderr, "poterin-lab: unknown option %s (see poterin-lab --help)\n", Quoted(word).c_str());
    return 2;
  }
  if (argc >= 2 && argv[1][0] != '-' && !known) {
    std::fprintf(stderr, "poterin-lab: unknown subcommand %s (the subcommands: %s; see poterin-lab --help)\n",
                 Quoted(argv[1]).c_str(), names.c_str());
    return 2;
  }
  try {
    // CLI11 reports help and version by throwing, and those types derive from ParseError. Their
    // handlers must stand before it, or asking for help would be reported as bad usage with status
    // 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Names the subcommand in the message where one was reached, so that the hint points to the
    // --help that lists the right options.
    const std::string sub = Chosen(app);
    const std::string program = sub.empty() ? "poterin-lab" : "poterin-lab " + sub;
    if (dynamic_cast<const CLI::ExtrasError*>(&e))
      ReportExtras(app, program);
    else
      std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    std::fprintf(stderr, "(%s --help lists what it takes)\n", program.c_str());
    return 2;
  }
  if (experiments.parsed()) return experiments.run();

  if (bench->parsed()) return RunBench(benchOptions, stdout);
  if (soak->parsed()) return RunSoakCommand(soakOptions);
  if (verify->parsed()) return RunVerifyCommand(verifyPath, verifyJson, verifyTicks);

  // One subcommand is required and the others have returned above, so this is run or check.
  const char* program = check->parsed() ? "poterin-lab check" : "poterin-lab run";
  std::string text, error;
  if (!ReadInput(scriptPath, &text, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
  }
  Script script;
  if (!ParseScript(text, &script, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", program, IsStdStream(scriptPath) ? "standard input" : scriptPath.c_str(),
                 error.c_str());
    return 2;
  }
  // A check ends once the script parses; the tests of screenshot names and of stdout below belong
  // to run.
  if (check->parsed()) return 0;

  RunOptions options;
  options.tracePath = tracePath;
  // Counts the outputs aimed at stdout over the options and the script's own shot commands,
  // because two of them would mix their bytes in one stream. The clash is found before the game is
  // played.
  int toStdout = (IsStdStream(tracePath) ? 1 : 0) + (IsStdStream(fitnessPath) ? 1 : 0);
  for (const std::string& a : shotArgs) {
    Shot shot;
    std::string why;
    if (!ParseShot(a, &shot, &why)) {
      std::fprintf(stderr, "%s: --shot %s\n", program, why.c_str());
      return 2;
    }
    toStdout += IsStdStream(shot.path) ? 1 : 0;
    options.shots.push_back(shot);
  }
  for (const Command& c : script.commands) {
    if (c.kind != Command::Kind::Shot) continue;
    if (IsStdStream(c.text)) ++toStdout;
    if (!ShotNameKnown(c.text)) {
      std::fprintf(stderr, "%s: shot %s: not a .png file (a screenshot is a PNG)\n", program, Quoted(c.text).c_str());
      return 2;
    }
  }
  if (toStdout > 1) {
    std::fprintf(stderr, "%s: only one output can go to stdout ('-')\n", program);
    return 2;
  }
  OutputFile fitness;
  std::string fitnessRows;
  if (!fitnessPath.empty()) {
    // Opened before the run, so that a path that cannot be written is reported at once and not
    // after a long game.
    if (!fitness.open(fitnessPath, &error)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return 1;
    }
    fitnessRows = replay::FitnessCsvHeader();
    // Genes change only inside ticks: the world as the first tick begins is the one Start made.
    // Written in large pieces, so that a long run holds little of it.
    auto add = [&](long tick, const CGameDlg& dlg) {
      // Rows gather in fitnessRows and go out when it passes 1 MiB; the remainder is written after
      // the run. The lambda holds references to fitness and fitnessRows, so both must outlive
      // RunScript.
      fitnessRows += replay::FitnessCsvLine(replay::ReadFitnessRow(tick, dlg));
      if (fitnessRows.size() >= (1u << 20)) {
        fitness.write(fitnessRows);
        fitnessRows.clear();
      }
    };
    // Genes change only inside ticks: the world as the first tick begins is the one Start made.
    options.beforeTick = [add](long tick, const CGameDlg& dlg) {
      // The state before tick 1 is written as row 0; later ticks are recorded by onTick, after
      // they have run.
      if (tick == 1) add(0, dlg);
    };
    options.onTick = add;
  }
  RunResult result = RunScript(script, options);
  // A failed run is not committed. A failed commit turns the result into a failure, which the
  // check of result.ok below then reports.
  if (fitness.isOpen() && result.ok) {
    fitness.write(fitnessRows);  // a failed write is reported by commit
    if (!fitness.commit(&error)) {
      result.ok = false;
      result.error = error;
    }
  }
  // Whatever went to stdout stays clean: the result line goes to stderr then.
  std::FILE* summary = toStdout ? stderr : stdout;
  int status = 0;
  // A message box from the game makes the status 1 but does not stop the report, so the tick count
  // and missed screenshots are still printed.
  for (const std::string& m : result.messages) {
    std::fprintf(stderr, "%s: the game showed a message box: %s\n", program, m.c_str());
    status = 1;
  }
  if (!result.ok) {
    std::fprintf(stderr, "%s: %s\n", program, result.error.c_str());
    return 1;
  }
  for (const Shot& s : result.missedShots) {
    // Puts the request back as it was typed: game 2, tick 500 reads "2:500:", and a shot without a
    // game starts at its tick.
    const std::string game = s.game ? std::to_string(s.game) + ":" : std::string();
    std::fprintf(stderr, "%s: --shot %s%ld:%s: the run ended after tick %ld; no screenshot written\n", program,
                 game.c_str(), s.tick,
                 s.path.c_str(), result.ticks);
    status = 1;
  }
  std::fprintf(summary, "ticks %ld, count %d, %s\n", result.ticks, result.count, result.cleared ? "cleared" : "not cleared");
  if (!result.messages.empty())
    std::fprintf(stderr, "%s: the run failed: the game reported %zu fault%s\n", program, result.messages.size(),
                 result.messages.size() == 1 ? "" : "s");
  // Output that could not be flushed gives 1 even after a good run; otherwise the status gathered
  // above stands.
  return FinishStdout(program) != 0 ? 1 : status;
}

}  // namespace lab
