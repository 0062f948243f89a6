// Where the rows go: to the --csv file, the summary then to stdout; without --csv (or with
// "-") the rows go to stdout and the summary to stderr, so that a pipe gets a clean CSV.
#include "lab/batch_cli.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/platform/platform.h"
#include "lab/merge.h"
#include "lab/plot.h"

namespace lab {

namespace {

constexpr long kMaxGames = 100000000;
constexpr long kMaxTicks = 100000000;

// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& s, int* k, int* n) {
  int a = 0, b = 0;
  char slash = 0, extra = 0;
  std::istringstream in(s);
  if (!(in >> a >> slash >> b) || slash != '/' || (in >> extra)) return false;
  if (s.find_first_not_of("0123456789/") != std::string::npos) return false;
  if (b < 1 || a < 1 || a > b) return false;
  *k = a;
  *n = b;
  return true;
}

// "GAME:FILE", GAME a game index.
bool ParseGameFile(const std::string& s, long* game, std::string* file) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
  if (s.find_first_not_of("0123456789") < colon) return false;
  *game = std::stol(s.substr(0, colon));
  *file = s.substr(colon + 1);
  return true;
}

bool LooksLikeGameFile(const std::string& s) {
  const size_t colon = s.find(':');
  return colon != std::string::npos && colon > 0 && s.find_first_not_of("0123456789") == colon;
}

bool WriteOut(const std::string& path, const std::string& text) {
  if (path.empty() || path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

std::string Duration(double seconds) {
  long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

std::string Validate(bool ok, const std::string& why) { return ok ? std::string() : why; }

}  // namespace

ExperimentCommands::ExperimentCommands(CLI::App& app) {
  // Every core, but no more than this process may run on: a scheduler (Slurm, taskset) that
  // hands out a few cores of a big node sets the affinity mask.
  m_options.jobs = fw::platform::UsableCores();

  m_batch = app.add_subcommand("batch", "play many games headless on all cores, fed by a built-in policy; one CSV row a game");
  m_batch->add_option("--games", m_options.games, "games in the whole batch")
      ->capture_default_str()
      ->check(CLI::Range(1L, kMaxGames));
  m_batch->add_option("--seed", m_options.seedBase,
                      "game k starts at second (BASE + k) mod 86400 of the day; the game seeds from the time of "
                      "day, so there are only 86400 distinct worlds")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  m_batch->add_option("--ticks", m_options.ticks, "stop a game not cleared after this many ticks")
      ->capture_default_str()
      ->check(CLI::Range(0L, kMaxTicks));
  m_batch->add_option("--policy", m_options.policy, "how food is placed: " + [] {
    std::string s;
    for (const std::string& n : PolicyNames()) s += (s.empty() ? "" : ", ") + n;
    return s;
  }())->capture_default_str()->check(CLI::IsMember(PolicyNames()));
  m_batch->add_option("--rate", m_options.policyOptions.rate, "random: left clicks per tick on average")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 20.0));
  m_batch->add_option("--jobs,-j", m_options.jobs, "games played at once, one a thread (default: every core this process may use)")
      ->check(CLI::Range(1, 4096));
  m_batch->add_option("--shard", m_shard,
                      "K/N: play only the K-th of N equal slices of the batch (by game index); join the CSVs "
                      "with merge")
      ->check([](const std::string& s) {
        int k, n;
        return Validate(ParseShard(s, &k, &n), "--shard wants K/N with 1 <= K <= N, not \"" + s + "\"");
      });
  m_batch->add_option("--csv", m_csv, "write the rows to FILE ('-' or none: stdout, and the summary to stderr)");
  m_batch->add_option("--plot", m_plot, "draw the clear counts and the fitness over ticks with gnuplot (.png or .svg)")
      ->check([](const std::string& s) {
        return Validate(PlotFormatKnown(s), "--plot wants a .png or .svg file, not \"" + s + "\"");
      });
  m_batch->add_option("--curve", m_curve,
                      "write the fitness curve (games at each mean fitness, per sampled tick) as CSV to FILE; "
                      "merge --curves adds the shards' curves up");
  m_batch->add_option("--emit-script", m_emit,
                      "DIR: write every game's script as DIR/game-NNNNNN.txt; GAME:FILE: only that game's; "
                      "poterin-lab run replays it to the same result");
  m_batch->add_option("--trace", m_trace, "GAME:FILE: write that game's per-tick trace")->check([](const std::string& s) {
    long g;
    std::string f;
    return Validate(ParseGameFile(s, &g, &f), "--trace wants GAME:FILE, not \"" + s + "\"");
  });
  m_batch->footer("Policies:\n" + PolicyHelp() +
                  "\nColumns: game, seed (second of the day), clock, policy, cleared (0/1), count (at the clear or\n"
                  "the stop), ticks, divisions, matings, meals, scramble_meals, clicks.");

  m_merge = app.add_subcommand("merge", "join the CSVs of a batch's shards into the CSV one run of the whole batch writes");
  m_merge->add_option("OUT", m_mergeOut, "the merged CSV ('-': stdout, and the summary to stderr)")->required();
  m_merge->add_option("SHARDS", m_mergeIn, "the shards' CSVs, in any order")->required();
  m_merge->footer("The shards are the CSVs of batch --shard K/N, each run with the same --games, --seed, --ticks and\n"
                  "--policy. The merged CSV and its summary are those one run of the whole batch gives.");
  m_merge->add_option("--curves", m_mergeCurves, "the shards' fitness curves (batch --curve), in any order");
  m_merge->add_option("--curve", m_mergeCurve, "write the merged fitness curve to FILE");
  m_merge->add_option("--plot", m_mergePlot, "draw the clear counts, and the fitness curve from --curves, with gnuplot (.png or .svg)")
      ->check([](const std::string& s) {
        return Validate(PlotFormatKnown(s), "--plot wants a .png or .svg file, not \"" + s + "\"");
      });
}

bool ExperimentCommands::parsed() const { return m_batch->parsed() || m_merge->parsed(); }

int ExperimentCommands::run() { return m_batch->parsed() ? runBatch() : runMerge(); }

int ExperimentCommands::runBatch() {
  BatchOptions& o = m_options;
  if (!m_shard.empty()) ParseShard(m_shard, &o.shard, &o.shards);
  long first = 0, end = 0;
  ShardRange(o.games, o.shard, o.shards, &first, &end);
  if (end == first) {
    std::fprintf(stderr, "poterin-lab batch: shard %d/%d of %ld games holds no game\n", o.shard, o.shards, o.games);
    return 2;
  }
  if (!m_emit.empty()) {
    if (LooksLikeGameFile(m_emit)) {
      ParseGameFile(m_emit, &o.emitGame, &o.emitFile);
      if (o.emitGame < first || o.emitGame >= end) {
        std::fprintf(stderr, "poterin-lab batch: --emit-script: game %ld is not played here (games %ld..%ld)\n",
                     o.emitGame, first, end - 1);
        return 2;
      }
    } else {
      o.emitDir = m_emit;
    }
  }
  if (!m_trace.empty()) {
    ParseGameFile(m_trace, &o.traceGame, &o.traceFile);
    if (o.traceGame < first || o.traceGame >= end) {
      std::fprintf(stderr, "poterin-lab batch: --trace: game %ld is not played here (games %ld..%ld)\n", o.traceGame,
                   first, end - 1);
      return 2;
    }
  }
  std::string gnuplot;
  if (!m_plot.empty() && !FindGnuplot(&gnuplot)) {
    std::fprintf(stderr, "poterin-lab batch: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)\n");
    return 1;
  }
  o.fitness = !m_plot.empty() || !m_curve.empty();

  if (fw::platform::IsTerminal(stderr)) {
    const auto start = std::chrono::steady_clock::now();
    o.progress = [start](long done, long total) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (done >= total) {
        std::fprintf(stderr, "\r\033[K");
        return;
      }
      const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
      const std::string left = rate > 0.0 ? Duration(static_cast<double>(total - done) / rate) : "?";
      std::fprintf(stderr, "\r%ld/%ld games, %.1f games/s, %s left\033[K", done, total, rate, left.c_str());
      std::fflush(stderr);
    };
  }

  // Rows are written as they come, so an interrupted batch leaves a valid CSV of its first games.
  const bool toFile = !m_csv.empty() && m_csv != "-";
  std::FILE* out = toFile ? std::fopen(m_csv.c_str(), "wb") : stdout;
  if (!out) {
    std::fprintf(stderr, "poterin-lab batch: cannot write %s\n", m_csv.c_str());
    return 1;
  }
  const std::string header = CsvHeader();
  bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size();
  std::string line;
  o.onRow = [&](const GameRow& r) {
    line.clear();
    AppendCsvRow(line, r);
    written = std::fwrite(line.data(), 1, line.size(), out) == line.size() && written;
    written = std::fflush(out) == 0 && written;
  };

  BatchResult result = RunBatch(o);
  written = (toFile ? std::fclose(out) : std::fflush(out)) == 0 && written;
  if (!result.ok) {
    std::fprintf(stderr, "poterin-lab batch: %s\n", result.error.c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "poterin-lab batch: cannot write %s\n", toFile ? m_csv.c_str() : "the rows to stdout");
    return 1;
  }
  if (!m_curve.empty() && !WriteOut(m_curve, CurveCsv(result.fitness))) {
    std::fprintf(stderr, "poterin-lab batch: cannot write %s\n", m_curve.c_str());
    return 1;
  }
  std::string summary = FormatSummary(Summarize(result.rows));
  if (o.shards > 1) summary = "shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + ": " + summary;
  std::fputs(summary.c_str(), toFile ? stdout : stderr);
  if (!m_plot.empty()) {
    std::string error;
    if (!Plot(m_plot, result.rows, &result.fitness, &error)) {
      std::fprintf(stderr, "poterin-lab batch: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

int ExperimentCommands::runMerge() {
  auto read = [](const std::vector<std::string>& paths, std::vector<ShardFile>* files) {
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "poterin-lab merge: cannot read %s\n", path.c_str());
        return false;
      }
      std::ostringstream s;
      s << in.rdbuf();
      files->push_back({path, s.str()});
    }
    return true;
  };
  std::vector<ShardFile> shards, curves;
  if (!read(m_mergeIn, &shards) || !read(m_mergeCurves, &curves)) return 2;
  std::vector<GameRow> rows;
  std::string error;
  if (!MergeShards(shards, &rows, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 2;
  }
  FitnessCurve curve;
  if (!curves.empty() && !MergeCurves(curves, static_cast<long>(rows.size()), &curve, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 2;
  }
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
  std::string csv = CsvHeader();
  for (const GameRow& r : rows) AppendCsvRow(csv, r);
  if (!WriteOut(m_mergeOut, csv)) {
    std::fprintf(stderr, "poterin-lab merge: cannot write %s\n", m_mergeOut.c_str());
    return 1;
  }
  if (!m_mergeCurve.empty() && !WriteOut(m_mergeCurve, CurveCsv(curve))) {
    std::fprintf(stderr, "poterin-lab merge: cannot write %s\n", m_mergeCurve.c_str());
    return 1;
  }
  std::fputs(FormatSummary(Summarize(rows)).c_str(), m_mergeOut == "-" ? stderr : stdout);
  if (!m_mergePlot.empty() && !Plot(m_mergePlot, rows, &curve, &error)) {
    std::fprintf(stderr, "poterin-lab merge: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace lab
