// The "batch" and "merge" subcommands of poterin-lab. The object holds the options that the
// command line fills in, so it lives as long as the CLI::App it was added to.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

#include "lab/batch.h"

namespace lab {

class ExperimentCommands {
 public:
  explicit ExperimentCommands(CLI::App& app);
  ExperimentCommands(const ExperimentCommands&) = delete;
  ExperimentCommands& operator=(const ExperimentCommands&) = delete;

  // True when the command line chose one of them.
  bool parsed() const;
  // Runs the chosen one; its exit status (2 for bad usage found after parsing).
  int run();
  // The words after the program's name, for the comment lines of the files it writes.
  void setArguments(std::vector<std::string> words) { m_arguments = std::move(words); }

 private:
  int runBatch();
  int runMerge();
  std::string commandLine() const;

  CLI::App* m_batch = nullptr;
  CLI::App* m_merge = nullptr;
  BatchOptions m_options;
  std::string m_draw = "all";
  std::string m_shard;
  std::string m_csv;
  std::string m_plot;
  std::string m_curve;
  std::string m_emit;
  std::string m_trace;
  std::string m_mergeOut;
  std::vector<std::string> m_mergeIn;
  std::string m_mergePlot;
  std::vector<std::string> m_mergeCurves;
  std::string m_mergeCurve;
  std::string m_summaryJson;
  std::string m_mergeSummaryJson;
  std::vector<std::string> m_arguments;
};

}  // namespace lab
