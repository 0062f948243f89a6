// Where the rows go: to the --csv file, the summary then to stdout; without --csv (or with
// "-") the rows go to stdout and the summary to stderr, so that a pipe gets a clean CSV. Any
// other output may be "-" instead, one at a time, and the summary then goes to stderr too.
#include "lab/batch_cli.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/platform/platform.h"
#include "lab/merge.h"
#include "lab/options.h"
#include "lab/output.h"
#include "lab/plot.h"
#include "script/numbers.h"

namespace lab {

namespace {

// With these limits the products games * k in ShardRange stay at or below 1e14, which fits a
// 64-bit long.
constexpr long kMaxGames = 100000000;
constexpr long kMaxTicks = 100000000;
constexpr long kMaxShards = 1000000;

// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& s, int* k, int* n) {
  // N is read first because it is the upper limit for K: "3/8" gives b = 8, then a = 3 from 1..8,
  // while "9/8" fails. The order of the || terms matters, as without a slash the later ones must
  // not run. A leading '+' is refused on either number, and *k and *n are written only on success.
  const size_t slash = s.find('/');
  long a = 0, b = 0;
  if (slash == std::string::npos || !ParseLong(s.substr(slash + 1), 1, kMaxShards, &b) ||
      !ParseLong(s.substr(0, slash), 1, b, &a) || s[0] == '+' || s[slash + 1] == '+')
    return false;
  *k = static_cast<int>(a);
  *n = static_cast<int>(b);
  return true;
}

// "GAME:FILE": a game index, then a file name. Any text before the first colon that reads
// as a number (a sign too) is meant as a game, so "-1:x.txt" is refused, not taken for a
// directory's name.
bool LooksLikeGameFile(const std::string& s) {
  // The first character that is neither sign nor digit must be the colon itself, with something
  // before it. So "12:a.txt" is a game and its file, while "run1:a" and ":a" count as directory
  // names.
  const size_t colon = s.find(':');
  return colon != std::string::npos && colon > 0 && s.find_first_not_of("+-0123456789") == colon;
}

// The game and file of "GAME:FILE"; on failure, why.
std::string ParseGameFile(const std::string& s, long* game, std::string* file) {
  // The outcome is the returned text: empty means success, anything else is the reason for the
  // usage message. LooksLikeGameFile is asked first, so colon is a real position by the time it is
  // used. A name must follow the colon, so "12:" is refused.
  const size_t colon = s.find(':');
  if (!LooksLikeGameFile(s) || colon + 1 >= s.size()) return "wants GAME:FILE, not " + Quoted(s);
  const std::string why = CheckLong(s.substr(0, colon), 0, kMaxGames - 1, game);
  if (!why.empty()) return "the game " + why;
  *file = s.substr(colon + 1);
  return std::string();
}

// Rounds to the nearest second before choosing the form, so 3599.6 becomes 3600 and reads
// "1:00:00", not "60:00". 75 seconds read "1:15".
std::string Duration(double seconds) {
  long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

// CLI11 takes an empty string from a check as a pass and any other text as the error to show, so
// this turns a yes or no into that form.
std::string Validate(bool ok, const std::string& why) { return ok ? std::string() : why; }

}  // namespace

// Declares both subcommands and runs nothing. CLI11 keeps references to the members bound here and
// fills them while parsing, so this object must stay alive, at the same address, until the parse
// is over.
ExperimentCommands::ExperimentCommands(CLI::App& app) {
  // Every core, but no more than this process may run on: a scheduler (Slurm, taskset) that
  // hands out a few cores of a big node sets the affinity mask.
  m_options.jobs = fw::platform::UsableCores();

  m_batch = app.add_subcommand("batch", "play many games headless on all cores, fed by a built-in policy; one CSV row a game");
  AddLong(m_batch, "--games", &m_options.games, 1, kMaxGames, "games in the whole batch");
  // Any seed up to LONG_MAX will do: GameSeed reduces the seed and the game index mod 86400 before
  // it adds them, so the sum cannot overflow.
  AddLong(m_batch, "--seed", &m_options.seedBase, 0, LONG_MAX,
          "game k starts at second (SEED + k) mod 86400 of the day; the game seeds from the time of day, so there are "
          "only 86400 distinct worlds");
  // Zero is allowed: PlayGame then issues no tick, and the fitness curve has a single point, the
  // new world.
  AddLong(m_batch, "--ticks", &m_options.ticks, 0, kMaxTicks, "stop a game not cleared after this many ticks");
  // The help text and the check both take their names from PolicyNames(), so a new policy appears
  // in both without a change here.
  m_batch->add_option("--policy", m_options.policy, "how food is placed: " + [] {
    std::string s;
    for (const std::string& n : PolicyNames()) s += (s.empty() ? "" : ", ") + n;
    return s;
  }())->capture_default_str()->check(CLI::IsMember(PolicyNames()))->type_name("NAME");
  AddDouble(m_batch, "--rate", &m_options.policyOptions.rate, 0.0, 20.0, "random: left clicks per tick on average");
  m_batch->add_option("--draw", m_draw,
                      "all: the real game, every tick drawn; none: the simulation steps alone, nothing drawn, "
                      "the same rows several times faster")
      ->capture_default_str()
      ->check(CLI::IsMember({"all", "none"}));
  // RunBatch lowers this to the number of games in the shard, so 4096 jobs for 10 games start at
  // most 10 threads.
  AddInt(m_batch, "--jobs,-j", &m_options.jobs, 1, 4096,
         "games played at once, one a thread (default: every core this process may use; the lab under node "
         "has no threads and plays one at a time)",
         false);
  m_batch->add_option("--shard", m_shard,
                      "K/N: play only the K-th of N equal slices of the batch (by game index); join the CSVs "
                      "with merge")
      ->type_name("K/N")
      ->check([](const std::string& s) {
        // The numbers are thrown away here, as the check only accepts or refuses. The text stays
        // in m_shard and runBatch parses it again, knowing that it is well formed.
        int k, n;
        return Validate(ParseShard(s, &k, &n), Quoted(s) + " is not K/N with 1 <= K <= N");
      });
  m_batch->add_option("--csv", m_csv, "write the rows to FILE ('-' or none: stdout, and the summary to stderr)")
      ->type_name("FILE");
  m_batch->add_option("--plot", m_plot,
                      "draw the clear counts and the fitness over ticks with gnuplot (.png or .svg; '-': a PNG to "
                      "stdout)")
      ->type_name("FILE")
      ->check([](const std::string& s) {
        return Validate(PlotFormatKnown(s), Quoted(s) + " is not a .png or .svg file");
      });
  m_batch->add_option("--curve", m_curve,
                      "write the fitness curve (games at each mean fitness, per sampled tick) as CSV to FILE; "
                      "merge --curves adds the shards' curves up ('-': stdout)")
      ->type_name("FILE");
  // This option and --trace have no check of their own: whether a game index is valid depends on
  // --games and --shard, which may come later on the command line. runBatch checks them once all
  // options are known.
  m_batch->add_option("--emit-script", m_emit,
                      "DIR: write every game's script as DIR/game-NNNNNN.txt; GAME:FILE: only that game's "
                      "('-': stdout); poterin-lab run replays it to the same result")
      ->option_text("DIR|GAME:FILE");
  m_batch->add_option("--trace", m_trace, "GAME:FILE: write that game's per-tick trace ('-': stdout)")
      ->option_text("GAME:FILE");
  m_batch->add_option("--summary-json", m_summaryJson,
                      "also write the summary as one JSON object to FILE: games, cleared, the clear counts' "
                      "quartiles, the means, the options and the version ('-': stdout)")
      ->type_name("FILE");
  m_batch->footer("Policies:\n" + PolicyHelp() +
                  "\nColumns: game, seed (second of the day), clock, policy, cleared (0/1), count (at\n"
                  "the clear or the stop), ticks, divisions, matings, meals, scramble_meals,\n"
                  "clicks.\n"
                  "The CSV (and the --curve) begins with comment lines \"# KEY: VALUE\" of what\n"
                  "made it: program (and version), command, games, seed, ticks, policy, rate\n"
                  "(random only), draw; pandas reads it with comment='#', R with comment.char='#'.\n"
                  "With --shard the CSV ends in a line \"# shard K/N of G games: R rows, complete\".");

  m_merge = app.add_subcommand("merge", "join the CSVs of a batch's shards into the CSV one run of the whole batch writes");
  // The positionals fill in the order they are declared: the first word is the output, and the
  // list of shards takes the rest.
  m_merge->add_option("OUT", m_mergeOut, "the merged CSV ('-': stdout, and the summary to stderr)")->required();
  m_merge->add_option("SHARDS", m_mergeIn, "the shards' CSVs, in any order")->required();
  m_merge->footer("The shards are the CSVs of batch --shard K/N, each run by the same version with\n"
                  "the same --games, --seed, --ticks, --policy, --rate and --draw (their comment\n"
                  "lines say so); every shard must be there, whole (its last line says so). The\n"
                  "merged CSV holds the rows and the summary one run of the whole batch gives,\n"
                  "after the shards' comment lines with merge's own command line.");
  m_merge->add_option("--summary-json", m_mergeSummaryJson, "also write the summary as one JSON object to FILE ('-': stdout)")
      ->type_name("FILE");
  m_merge->add_option("--curves", m_mergeCurves, "the shards' fitness curves (batch --curve), in any order")
      ->type_name("FILE");
  m_merge->add_option("--curve", m_mergeCurve, "write the merged fitness curve to FILE ('-': stdout)")->type_name("FILE");
  m_merge->add_option("--plot", m_mergePlot,
                      "draw the clear counts, and the fitness curve from --curves, with gnuplot (.png or .svg; '-': "
                      "a PNG to stdout)")
      ->type_name("FILE")
      ->check([](const std::string& s) {
        return Validate(PlotFormatKnown(s), Quoted(s) + " is not a .png or .svg file");
      });
}

bool ExperimentCommands::parsed() const { return m_batch->parsed() || m_merge->parsed(); }

// Call this only when parsed() is true. Whatever is not batch is taken for merge, whose paths
// would then be empty.
int ExperimentCommands::run() { return m_batch->parsed() ? runBatch() : runMerge(); }

// The text goes into the provenance of the CSV, the curve and the JSON summary, so m_arguments
// must be filled before run().
std::string ExperimentCommands::commandLine() const {
  std::vector<std::string> words = {"poterin-lab"};
  words.insert(words.end(), m_arguments.begin(), m_arguments.end());
  return ShellCommandLine(words);
}

// Checks every option that needs no game played, then opens the CSV, plays, and writes the other
// outputs. The checks come first so that a mistake shows at once and not after a long batch.
// Returns 2 for wrong usage and 1 when something fails, gnuplot being absent included.
int ExperimentCommands::runBatch() {
  BatchOptions& o = m_options;
  o.draw = m_draw != "none";
  // An empty m_shard leaves the defaults, slice 1 of 1, which is the whole batch.
  if (!m_shard.empty()) ParseShard(m_shard, &o.shard, &o.shards);
  long first = 0, end = 0;
  // The same split RunBatch makes, so the checks below agree with what is played. Ten games in
  // three shards give 0..2, 3..5 and 6..9: the bounds are 0, 10/3 = 3, 20/3 = 6 and 10.
  ShardRange(o.games, o.shard, o.shards, &first, &end);
  auto usage = [](const std::string& why) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", why.c_str());
    return 2;
  };
  // Happens when there are more shards than games: for shard 1/3 of 2 games the end is 2 * 1 / 3 =
  // 0. Past this point the slice holds a game, so end - 1 in the message below is a real index.
  if (end == first)
    return usage("shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + " of " +
                 std::to_string(o.games) + " games holds no game");
  // RunBatch matches these games by index as it plays, so one outside the slice would yield no
  // file and no error. Returns an empty string when the game is in the slice.
  auto playedHere = [&](const char* option, long game) {
    if (game >= first && game < end) return std::string();
    return std::string(option) + ": game " + std::to_string(game) + " is not played here (games " +
           std::to_string(first) + ".." + std::to_string(end - 1) + ")";
  };
  if (!m_emit.empty()) {
    if (LooksLikeGameFile(m_emit)) {
      std::string why = ParseGameFile(m_emit, &o.emitGame, &o.emitFile);
      // The range is looked at only if parsing succeeded, since otherwise emitGame holds no game
      // the user asked for.
      why = why.empty() ? playedHere("--emit-script", o.emitGame) : "--emit-script: " + why;
      if (!why.empty()) return usage(why);
    } else if (IsStdStream(m_emit)) {
      return usage("--emit-script -: a directory cannot be stdout; GAME:- writes one game's script there");
    } else {
      // A directory makes RunBatch write the script of every game in the slice; emitGame keeps its
      // -1, which matches none.
      o.emitDir = m_emit;
    }
  }
  if (!m_trace.empty()) {
    std::string why = ParseGameFile(m_trace, &o.traceGame, &o.traceFile);
    why = why.empty() ? playedHere("--trace", o.traceGame) : "--trace: " + why;
    if (!why.empty()) return usage(why);
  }
  // One output at most on stdout, and no summary mixed into it.
  const bool rowsToStdout = m_csv.empty() || IsStdStream(m_csv);
  // The rows are counted here, so m_csv is missing from the list below. The loop must come after
  // the GAME:FILE options are split, because in "5:-" the '-' shows only once it stands in
  // emitFile.
  int toStdout = rowsToStdout ? 1 : 0;
  for (const std::string* path : {&o.emitFile, &o.traceFile, &m_curve, &m_plot, &m_summaryJson}) {
    if (!IsStdStream(*path)) continue;
    if (++toStdout > 1)
      return usage(std::string("only one output can go to stdout ('-')") +
                   (rowsToStdout ? "; the rows go there without --csv FILE" : ""));
  }
  std::string gnuplot;
  // The path found is not used further; the lookup is made now so that a missing gnuplot stops the
  // run before the games are played, not after.
  if (!m_plot.empty() && !FindGnuplot(&gnuplot)) {
    std::fprintf(stderr, "poterin-lab batch: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)\n");
    return 1;
  }
  // The curve is gathered only for an output that uses it, as PlayGame otherwise has no need to
  // sum up the fitness after each tick.
  o.fitness = !m_plot.empty() || !m_curve.empty();

  // A progress line for a person at a terminal; a log or a pipe gets none. A terminal that
  // takes no control sequences (TERM=dumb) has the rest of the old line blanked with spaces.
  if (fw::platform::IsTerminal(stderr)) {
    const char* term = std::getenv("TERM");
    const bool dumb = term && std::string(term) == "dumb";
    const auto start = std::chrono::steady_clock::now();
    // The width of the last line lives on the heap because the callback runs later, inside
    // RunBatch, when this block's locals are gone. Captured by value, a plain number would also be
    // const in the lambda and could not be updated.
    auto shown = std::make_shared<size_t>(0);
    o.progress = [start, dumb, shown](long done, long total) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::string text;
      // When done equals total the text stays empty, which wipes the line before the summary is
      // printed.
      if (done < total) {
        // With 50 of 200 games done after 10 seconds the rate is 5.0 games/s and the remaining 150
        // take "0:30". Before the first game is done the rate is 0, and "?" avoids a division by
        // zero.
        const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
        const std::string left = rate > 0.0 ? Duration(static_cast<double>(total - done) / rate) : "?";
        char buf[160];
        std::snprintf(buf, sizeof buf, "%ld/%ld games, %.1f games/s, %s left", done, total, rate, left.c_str());
        text = buf;
      }
      std::string line = "\r" + text;
      if (!dumb) {
        line += "\033[K";
      } else if (text.size() < *shown) {
        // If the old text had 40 characters and the new one 36, four spaces cover the rest. The
        // text is then written again from the start of the line, so that the cursor ends right
        // behind it.
        line += std::string(*shown - text.size(), ' ') + "\r" + text;
      }
      *shown = text.size();
      if (line == "\r") return;  // nothing shown, nothing to clear
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    };
  }

  // Rows are written as they come; a file gets its name only when the batch is done, so an
  // interrupted batch leaves its rows so far in the temporary file beside it and the old file
  // (if any) as it was.
  std::string error;
  OutputFile out;
  if (!out.open(rowsToStdout ? "-" : m_csv, &error)) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
    return 1;
  }
  Provenance made;
  made.program = LabProgram();
  made.command = commandLine();
  // The number of jobs is left out because it does not change the rows, and the shard because the
  // CSV's last line names it. All shards of a batch thus carry the same options.
  made.options = BatchProvenance(o.games, o.seedBase, o.ticks, o.policy, o.policyOptions, o.draw);
  out.write(ProvenanceLines(made));
  out.write(CsvHeader());
  std::string line;
  long rows = 0;
  // RunBatch calls this on the present thread and in game order, so line and rows need no lock.
  // Reusing line spares a new string for each row.
  o.onRow = [&](const GameRow& r) {
    line.clear();
    AppendCsvRow(line, r);
    out.write(line);
    ++rows;
  };

  BatchResult result = RunBatch(o);
  // Leaving before commit() keeps a batch that failed from taking the place of an earlier CSV.
  if (!result.ok) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", result.error.c_str());
    return 1;
  }
  // Written after the last row, so its presence shows that the shard is whole. It depends on the
  // option being given, so "--shard 1/1" gets the line too.
  if (!m_shard.empty()) out.write(ShardLine({o.shard, o.shards, o.games, rows}));
  // The rows are committed before the curve, the summaries and the plot, so a failure in one of
  // those does not cost the CSV of a finished batch.
  if (!out.commit(&error)) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
    return 1;
  }
  if (!m_curve.empty() && !WriteOutput(m_curve, CurveCsv(result.fitness, &made), &error)) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
    return 1;
  }
  const Summary totals = Summarize(result.rows);
  std::string summary = FormatSummary(totals);
  if (o.shards > 1) summary = "shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + ": " + summary;
  if (!m_summaryJson.empty()) {
    const ShardMark shard{o.shard, o.shards, o.games, rows};
    // A null shard marks the summary of a whole batch.
    if (!WriteOutput(m_summaryJson, SummaryJson(totals, made, o.shards > 1 ? &shard : nullptr), &error)) {
      std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
      return 1;
    }
  }
  if (!WriteSummary(summary, toStdout ? stderr : stdout, &error)) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
    return 1;
  }
  // The plot comes last, so the summary has already been printed if gnuplot fails.
  if (!m_plot.empty() && !Plot(m_plot, result.rows, &result.fitness, &error)) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
    return 1;
  }
  return FinishStdout("poterin-lab batch");
}

// Reads all shards and curves into memory and merges them before it writes anything, so inputs
// that do not fit together leave the outputs untouched. Returns 2 for bad usage or input, and 1
// for a missing gnuplot or a failed output.
int ExperimentCommands::runMerge() {
  // Stops at the first file that cannot be read and prints the reason itself, so the caller only
  // has to return.
  auto read = [](const std::vector<std::string>& paths, std::vector<ShardFile>* files) {
    for (const std::string& path : paths) {
      std::string text, error;
      if (!ReadInput(path, &text, &error)) {
        std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
        return false;
      }
      files->push_back({path, std::move(text)});
    }
    return true;
  };
  int toStdout = 0;
  for (const std::string* path : {&m_mergeOut, &m_mergeCurve, &m_mergePlot, &m_mergeSummaryJson}) {
    // The count goes up only for a path that is stdout, so the second such path is the one
    // refused. Rows need no separate count as in runBatch, because OUT is required.
    if (IsStdStream(*path) && ++toStdout > 1) {
      std::fprintf(stderr, "poterin-lab merge: only one output can go to stdout ('-')\n");
      return 2;
    }
  }
  std::vector<ShardFile> shards, curves;
  if (!read(m_mergeIn, &shards) || !read(m_mergeCurves, &curves)) return 2;
  std::vector<GameRow> rows;
  std::string error;
  Provenance made;
  if (!MergeShards(shards, &rows, &error, &made)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 2;
  }
  FitnessCurve curve;
  // Each game adds one count at every sampled tick, so the counts at each point of the whole curve
  // add up to the number of games, given here by the merged rows.
  if (!curves.empty() && !MergeCurves(curves, static_cast<long>(rows.size()), &curve, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 2;
  }
  // Without --curves there is nothing to write as a curve, so this is an error. A plot is still
  // allowed, and the curve handed to it then has no points.
  if (!m_mergeCurve.empty() && curves.empty()) {
    std::fprintf(stderr, "poterin-lab merge: --curve needs the shards' curves (--curves)\n");
    return 2;
  }
  if (!m_mergePlot.empty()) {
    std::string gnuplot;
    if (!FindGnuplot(&gnuplot)) {
      std::fprintf(stderr, "poterin-lab merge: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)\n");
      return 1;
    }
  }
  // What made the shards, but said by this program and this command line.
  made.program = LabProgram();
  made.command = commandLine();
  // No shard line is added at the end: the merged CSV stands for the whole batch, like one from a
  // run without --shard.
  std::string csv = ProvenanceLines(made) + CsvHeader();
  for (const GameRow& r : rows) AppendCsvRow(csv, r);
  const Summary totals = Summarize(rows);
  // The || chain writes the CSV, the curve, the JSON and the summary in that order and stops at
  // the first failure, so error tells of that one and outputs already written remain.
  if (!WriteOutput(m_mergeOut, csv, &error) ||
      (!m_mergeCurve.empty() && !WriteOutput(m_mergeCurve, CurveCsv(curve, &made), &error)) ||
      (!m_mergeSummaryJson.empty() && !WriteOutput(m_mergeSummaryJson, SummaryJson(totals, made, nullptr), &error)) ||
      !WriteSummary(FormatSummary(totals), toStdout ? stderr : stdout, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 1;
  }
  if (!m_mergePlot.empty() && !Plot(m_mergePlot, rows, &curve, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 1;
  }
  return FinishStdout("poterin-lab merge");
}

}  // namespace lab
