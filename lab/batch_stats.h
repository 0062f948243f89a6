// What a batch records of each game, counted exactly from the world between ticks, and the
// statistics over many games. The CSV row is the record: merge reads back what batch wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lab/policy.h"
#include "sim/params.h"

class CGameDlg;

namespace lab {

struct GameRow {
  long game = 0;         // index in the whole batch, from 0
  long seed = 0;         // second of the day the game started at, 0..86399
  std::string policy;
  bool cleared = false;
  int count = 0;         // m_count at the clear or when the run stopped
  long ticks = 0;        // ticks run
  long divisions = 0;
  long matings = 0;
  long meals = 0;        // every food eaten, scramble food included
  long scrambleMeals = 0;
  long clicks = 0;       // clicks the policy made (a click on a full table places nothing)
};

// "HH:MM:SS" of a second of the day.
std::string ClockText(long seed);

bool operator==(const GameRow& a, const GameRow& b);
inline bool operator!=(const GameRow& a, const GameRow& b) { return !(a == b); }

// Meals, divisions and matings of one game. A meal is a slot that held food as a tick began
// and is free when it ends. Each division turns one meal count of 3 into 0 and a newborn keeps
// the count of the creature it replaces, so the meal counts fall by 3 per division.
class GameTally {
 public:
  void beforeTick(const CGameDlg& dlg);
  void afterTick(const CGameDlg& dlg);

  long meals = 0;
  long scrambleMeals = 0;
  long divisions = 0;
  long matings = 0;

 private:
  bool m_held[kFoodSlots] = {};
  int m_kind[kFoodSlots] = {};
  long m_mealCounts = 0;
};

// The p-quantile (0..1) of sorted values, interpolating linearly between the closest ranks
// (the usual "type 7" definition). 0 for no values.
double Quantile(const std::vector<double>& sorted, double p);

struct Summary {
  long games = 0;
  long cleared = 0;
  // Over the cleared games' counts; 0 when none cleared.
  double median = 0.0;
  double q1 = 0.0;
  double q3 = 0.0;
  int best = 0;
  int worst = 0;
  // Means over all games.
  double meals = 0.0;
  double scrambleMeals = 0.0;
  double divisions = 0.0;
  double matings = 0.0;
};

Summary Summarize(const std::vector<GameRow>& rows);
std::string FormatSummary(const Summary& s);

struct Provenance;
struct ShardMark;
// The summary as one JSON object (with its newline): games, cleared, the clear counts'
// quartiles, best and worst (null when none cleared), the means per game, then what made it
// (program, command, the options) and, for a shard, which.
std::string SummaryJson(const Summary& s, const Provenance& made, const ShardMark* shard);

// CSV: a header line, then one line per game in game order.
std::string CsvHeader();  // with its newline
void AppendCsvRow(std::string& out, const GameRow& row);

// The last line of a shard's CSV (batch --shard K/N): which slice of which batch it holds and
// how many rows, written once every row is there, so merge can tell a whole shard from one
// that was cut or lost a row. It is a '#' comment, which gnuplot, pandas (comment='#') and R
// (comment.char='#') skip; a whole batch's CSV has none.
struct ShardMark {
  int shard = 0;  // 1-based
  int shards = 0;
  long games = 0;  // in the whole batch
  long rows = 0;   // in this shard's CSV
};
std::string ShardLine(const ShardMark& mark);  // with its newline
bool ParseShardLine(const std::string& line, ShardMark* mark);

// The comment lines every CSV of the lab begins with, "# KEY: VALUE", saying how it was made:
// "program" (name and version), "command" (the command line as a POSIX shell reads it), then
// the batch's options, which merge holds its shards to. Like the shard line they are skipped
// by pandas (comment='#') and R (comment.char='#').
struct Provenance {
  std::string program;
  std::string command;
  std::vector<std::pair<std::string, std::string>> options;  // in the order written
};
std::string ProvenanceLines(const Provenance& p);  // with their newlines
// The program line the lab writes: "poterin-lab VERSION".
std::string LabProgram();
// The options of a batch as its CSV records them: games, seed, ticks, policy, the policy's
// parameters (rate, for random), draw.
std::vector<std::pair<std::string, std::string>> BatchProvenance(long games, long seedBase, long ticks,
                                                                 const std::string& policy,
                                                                 const PolicyOptions& policyOptions, bool draw);
// The words of a command line, each as a POSIX shell reads it back ('...' where need be, $'...'
// for control characters), so that a comment line holds it on one line.
std::string ShellCommandLine(const std::vector<std::string>& words);

// Reads a whole CSV as batch writes it; on a bad line false with "line N: what". A shard's
// last line goes to *mark (may be null); *hasMark says whether there was one. The comment
// lines before the header go to *provenance (may be null); a CSV without them reads too.
bool ParseCsv(const std::string& text, std::vector<GameRow>* rows, std::string* error, ShardMark* mark = nullptr,
              bool* hasMark = nullptr, Provenance* provenance = nullptr);
// The comment lines at the start of text, read into *provenance; the offset of the first
// line that is not one. False with *error on a comment line that is not "# KEY: VALUE".
bool ParseProvenance(const std::string& text, Provenance* provenance, size_t* end, std::string* error);

}  // namespace lab
