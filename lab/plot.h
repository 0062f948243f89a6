// Plots of a batch, drawn by gnuplot: the distribution of clear counts and the mean fitness
// over ticks with its spread across games. The data and the script go to a fresh temporary
// directory in which gnuplot runs; no name from the command line enters the script.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lab/batch.h"

namespace lab {

// The spread of the games' mean fitness (0..8) at one sampled tick.
struct FitnessBand {
  long games = 0;
  double mean = 0.0;
  double sd = 0.0;
  double q1 = 0.0;
  double median = 0.0;
  double q3 = 0.0;
};

// From the count of games at each fitness sum (mean fitness = sum / 10); quartiles as Quantile.
FitnessBand BandOf(const std::array<std::uint32_t, kFitnessSums>& games);

// Histogram bins of the cleared games' counts: a width of 1, 2 or 5 times a power of ten
// giving at most about 40 bins, each bin starting at a multiple of the width. When the bars
// stand on an axis from 0 to axisEnd (the ticks of the fitness panel beneath), the bins are
// also wide enough that at most 80 of them span that axis, so that a bar can be seen.
struct CountBins {
  long width = 1;
  std::vector<long> starts;
  std::vector<long> games;
};
CountBins BinCounts(const std::vector<GameRow>& rows, long axisEnd = 0);

// What the fitness panel draws, a line per sampled tick: tick, mean, sd, q1, median, q3, and
// the band of one standard deviation clipped to the fitness range 0..8 (low, high).
std::string FitnessTable(const FitnessCurve& curve);

// gnuplot on the PATH, if there is one.
bool FindGnuplot(std::string* path);

// Writes the plot to `path`, a .png or .svg (the terminal follows the extension). `curve` may be
// null or empty: the plot then shows the clear counts only.
bool Plot(const std::string& path, const std::vector<GameRow>& rows, const FitnessCurve* curve,
          std::string* error);

// True for a name Plot can write (".png" or ".svg", any case).
bool PlotFormatKnown(const std::string& path);

}  // namespace lab
