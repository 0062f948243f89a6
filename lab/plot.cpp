/*
 * Bins the clear counts, condenses the fitness curve into bands and has gnuplot turn both into a
 * PNG or SVG. Plot drives the other functions in a fixed order: find gnuplot, check the format,
 * make the folder, compute the data, write data files and script, run, then copy the picture out.
 * A step that fails leaves its message in *error and ends the run with false. The script names its
 * data files and their columns literally, so FitnessTable, the file names and the plot commands
 * must change together.
 */
#include "lab/plot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "framework/platform/platform.h"
#include "lab/output.h"

namespace lab {

// Index s stands for the fitness s / 10. With one game at s = 40 and three at s = 60, the mean is
// 5.5, the variance 31 - 30.25 = 0.75, q1 5.5 and the median 6.
FitnessBand BandOf(const std::array<std::uint32_t, kFitnessSums>& games) {
  FitnessBand b;
  double sum = 0.0, squares = 0.0;
  for (int s = 0; s < kFitnessSums; ++s) {
    b.games += games[s];
    const double v = s / 10.0;
    sum += games[s] * v;
    squares += games[s] * v * v;
  }
  // Without games the band stays all zero; going on would divide by zero and give quantile a last
  // rank of -1.
  if (b.games == 0) return b;
  const double n = static_cast<double>(b.games);
  b.mean = sum / n;
  // When all games share one value, rounding can push the difference a hair below zero, and the
  // root would be NaN.
  b.sd = std::sqrt(std::max(0.0, squares / n - b.mean * b.mean));
  // The value at 0-based rank r of the games sorted by fitness.
  auto at = [&](long r) {
    long seen = 0;
    for (int s = 0; s < kFitnessSums; ++s) {
      seen += games[s];
      if (r < seen) return s / 10.0;
    }
    return (kFitnessSums - 1) / 10.0;
  };
  // Interpolates between the two ranks around (n - 1) * p. For n = 4 and p = 0.25 that is rank
  // 0.75, three quarters of the way from the first game to the second.
  auto quantile = [&](double p) {
    const double h = (n - 1.0) * p;
    const long lo = static_cast<long>(std::floor(h));
    const long hi = std::min(lo + 1, b.games - 1);
    return at(lo) + (h - static_cast<double>(lo)) * (at(hi) - at(lo));
  };
  b.q1 = quantile(0.25);
  b.median = quantile(0.5);
  b.q3 = quantile(0.75);
  return b;
}

CountBins BinCounts(const std::vector<GameRow>& rows, long axisEnd) {
  CountBins bins;
  // hi < lo means no cleared game has been met yet; the first one sets both ends.
  long lo = 0, hi = -1;
  for (const GameRow& r : rows) {
    if (!r.cleared) continue;
    if (hi < lo) {
      lo = hi = r.count;
    } else {
      lo = std::min<long>(lo, r.count);
      hi = std::max<long>(hi, r.count);
    }
  }
  // Empty starts tell Plot to draw the panel without bars.
  if (hi < lo) return bins;
  constexpr long kMaxBins = 40;
  constexpr long kAxisBins = 80;
  // Tries 1, 2, 5, 10, 20, 50 and so on until both limits hold. For counts 130 to 910 and axisEnd
  // 3000, width 20 gives 40 bins but spans only 1600 ticks, so 50 is taken, with bins starting at
  // 100 up to 900.
  for (long p = 1;; p *= 10) {
    for (long m : {1L, 2L, 5L}) {
      bins.width = m * p;
      if ((hi / bins.width - lo / bins.width + 1) <= kMaxBins && bins.width * kAxisBins >= axisEnd) goto found;
    }
  }
found:
  const long first = lo / bins.width;
  const long last = hi / bins.width;
  // Bins without games are listed too, so that a count finds its bin by division alone: 910 / 50 -
  // 2 is index 16.
  for (long k = first; k <= last; ++k) {
    bins.starts.push_back(k * bins.width);
    bins.games.push_back(0);
  }
  for (const GameRow& r : rows)
    if (r.cleared) ++bins.games[static_cast<size_t>(r.count / bins.width - first)];
  return bins;
}

std::string FitnessTable(const FitnessCurve& curve) {
  std::string table;
  char line[200];
  for (size_t i = 0; i < curve.games.size(); ++i) {
    const FitnessBand b = BandOf(curve.games[i]);
    // The band stops where fitness does, at 0 and 8.
    const double low = std::max(0.0, b.mean - b.sd), high = std::min(static_cast<double>(kMaxFitness), b.mean + b.sd);
    // Plot picks these columns by number: 2 the mean, 4 and 6 the quartiles, 5 the median, 7 and 8
    // the clipped band.
    std::snprintf(line, sizeof line, "%ld %.6g %.6g %.6g %.6g %.6g %.6g %.6g\n", static_cast<long>(i) * curve.stride,
                  b.mean, b.sd, b.q1, b.median, b.q3, low, high);
    table += line;
  }
  return table;
}

bool FindGnuplot(std::string* path) {
  *path = fw::platform::FindProgram("gnuplot");
  return !path->empty();
}

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold in UTF-8 text.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path) { return Lower(std::filesystem::u8path(path).extension().u8string()); }

// A policy name as it may stand in the title: it comes from a CSV, so only plain characters.
std::string Plain(const std::string& s) {
  // Quotes and line breaks fall away, so a name cannot end the quoted title it is put into.
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') out += c;
  return out.empty() ? "?" : out;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::FILE* f = fw::platform::OpenStream(path.u8string().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only on closing, so a full disk can first show here.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

// Runs `gnuplot plot.gp` inside dir, without a shell; its own messages go to our stderr.
bool RunGnuplot(const std::string& gnuplot, const std::filesystem::path& dir, std::string* error) {
  const int status = fw::platform::RunProgram(gnuplot, {"plot.gp"}, dir.u8string());
  if (status == 0) return true;
  *error = status < 0 ? "cannot run gnuplot" : "gnuplot failed (exit status " + std::to_string(status) + ")";
  return false;
}

// Removes the folder on each way out of Plot. The path stays empty until the folder exists, and
// the error_code overload reports a failed removal instead of throwing from the destructor.
struct TempDir {
  std::filesystem::path path;
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

bool PlotFormatKnown(const std::string& path) {
  if (IsStdStream(path)) return true;  // a PNG
  const std::string e = Extension(path);
  return e == ".png" || e == ".svg";
}

bool Plot(const std::string& path, const std::vector<GameRow>& rows, const FitnessCurve* curve, std::string* error) {
  std::string gnuplot;
  if (!FindGnuplot(&gnuplot)) {
    *error = "gnuplot is not installed (Debian package gnuplot-nox); no plot was drawn";
    return false;
  }
  if (!PlotFormatKnown(path)) {
    *error = "a plot is a .png or a .svg, not " + path;
    return false;
  }
  // This one flag chooses the terminal, the script's output name and the file read back, which
  // have to agree.
  const bool png = IsStdStream(path) || Extension(path) == ".png";

  TempDir dir;
  const std::string folder = fw::platform::CreateTempFolder("poterin-plot-");
  if (folder.empty()) {
    *error = "cannot make a temporary directory";
    return false;
  }
  dir.path = std::filesystem::u8path(folder);

  // Also keeps size() - 1 below from wrapping around on an empty curve.
  const bool haveCurve = curve && !curve->games.empty();
  // Both panels share one axis of ticks: counts are ticks too, and no count passes the last.
  const long lastTick = haveCurve ? static_cast<long>(curve->games.size() - 1) * curve->stride : 0;
  const CountBins bins = BinCounts(rows, lastTick);
  const Summary summary = Summarize(rows);
  std::string counts;
  char line[160];
  for (size_t k = 0; k < bins.starts.size(); ++k) {
    std::snprintf(line, sizeof line, "%ld %ld\n", bins.starts[k], bins.games[k]);
    counts += line;
  }
  const std::string fitness = haveCurve ? FitnessTable(*curve) : std::string();
  // The last bar may end beyond the last tick: a bin starting at 3000 with width 50 needs the axis
  // to reach 3050.
  const long axisEnd = bins.starts.empty() ? lastTick : std::max(lastTick, bins.starts.back() + bins.width);
  const char* tickAxis = "tick (100 ms of game time each)";

  const std::string policy = rows.empty() ? "?" : Plain(rows.front().policy);
  std::ostringstream gp;
  gp << (png ? "set terminal pngcairo size 1000,760 font 'DejaVu Sans,10'\nset output 'plot.png'\n"
             : "set terminal svg size 1000,760 dynamic font 'DejaVu Sans,10'\nset output 'plot.svg'\n");
  gp << "set multiplot layout " << (haveCurve ? 2 : 1) << ",1 title 'poterin: " << summary.games
     << " games, policy " << policy << ", " << summary.cleared << " cleared'\n";
  gp << "set grid\n";
  // Fixed margins, so that the two panels' axes line up tick for tick.
  gp << "set lmargin 10\nset rmargin 4\n";
  if (summary.cleared > 0)
    gp << "set title 'Count at the clear (median " << summary.median << ", quartiles " << summary.q1 << " .. "
       << summary.q3 << ")'\n";
  else
    gp << "set title 'Count at the clear'\n";
  gp << "set xlabel 'count at the clear, in ticks (100 ms of game time each)'\nset ylabel 'games'\nset yrange [0:*]\n";
  gp << "set style fill solid 0.6 border rgb '#3060a0'\n";
  // The line at 2 lies outside the y range 0 to 1, so gnuplot has something to plot but only the
  // frame and label show. The label and tics are then reset for the next panel.
  if (bins.starts.empty()) {
    gp << "set xrange [0:" << std::max(1L, axisEnd) << "]\nset yrange [0:1]\nunset ytics\n"
          "set label 1 'no game cleared' at graph 0.5, graph 0.5 center\n"
          "plot 2 notitle\nunset label 1\nset ytics\n";
  } else {
    const long most = *std::max_element(bins.games.begin(), bins.games.end());
    if (most < 10) gp << "set ytics 1\n";  // whole games, not halves
    gp << "set ylabel 'games (bins of " << bins.width << " ticks)'\n";
    gp << "set boxwidth " << bins.width << "\n";
    if (haveCurve)
      gp << "set xrange [0:" << axisEnd << "]\n";
    else
      gp << "set xrange [" << bins.starts.front() << ":" << bins.starts.back() + bins.width << "]\n";
    // Column 1 is where a bin starts, while boxes are centred on x: start 100 and width 50 put the
    // box at 125.
    gp << "plot 'counts.dat' using ($1+" << bins.width / 2.0 << "):2 with boxes lc rgb '#6090d0' notitle\n";
    // Settings outlast a panel in multiplot, so a step of 1 set above would carry over to the
    // fitness panel.
    gp << "set ytics autofreq\n";
  }
  if (haveCurve) {
    gp << "set title 'Mean fitness of the ten creatures, across games'\n";
    gp << "set xlabel '" << tickAxis << "'\nset ylabel 'fitness'\nset yrange [0:8.2]\n";
    gp << "set xrange [0:" << std::max(1L, axisEnd) << "]\n";
    gp << "set key bottom right\n";
    gp << "set style fill transparent solid 0.25 noborder\n";
    // Later curves cover earlier ones, so the bands come first and the mean line last.
    gp << "plot 'fitness.dat' using 1:7:8 with filledcurves lc rgb '#6080c0' title 'mean ± sd', "
          "'' using 1:4:6 with filledcurves lc rgb '#e08030' title 'quartiles', "
          "'' using 1:5 with lines lw 1 lc rgb '#a05010' title 'median', "
          "'' using 1:2 with lines lw 2 lc rgb '#202080' title 'mean'\n";
  }
  // The empty output name makes gnuplot close the picture file.
  gp << "unset multiplot\nset output\n";

  // The placeholder line in counts.dat is not drawn, since the script does not name that file when
  // there are no bins.
  if (!WriteText(dir.path / "counts.dat", counts.empty() ? "0 0\n" : counts) ||
      (haveCurve && !WriteText(dir.path / "fitness.dat", fitness)) || !WriteText(dir.path / "plot.gp", gp.str())) {
    *error = "cannot write into the temporary directory " + dir.path.string();
    return false;
  }
  if (!RunGnuplot(gnuplot, dir.path, error)) return false;
  std::string picture;
  // The picture is read whole before path is written, so a failed gnuplot run leaves the target
  // untouched.
  if (!ReadInput((dir.path / (png ? "plot.png" : "plot.svg")).string(), &picture, error)) return false;
  return WriteOutput(path, picture, error);
}

}  // namespace lab
