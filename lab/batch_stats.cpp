/*
 * Measures games, sums them up and moves the results to text and back. A GameTally takes two looks
 * at the dialog, one on each side of a tick, and adds up what changed; GameRow carries such totals
 * per game, and Summarize reduces many rows to one Summary for FormatSummary or SummaryJson. The
 * CSV half writes comment lines, a header, rows and, for a shard, a closing line, and ParseCsv
 * expects them in that order. Writers and parsers repeat each other's exact wording and column
 * order, so a change to one needs the matching change to the other.
 */
#include "lab/batch_stats.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/trace.h"
#include "script/numbers.h"

namespace lab {

// Each part has at least two digits, so second 3661 gives 01:01:01. ParseCsv compares this text
// with the clock column, so its form is part of the file format.
std::string ClockText(long seed) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seed / 3600, seed / 60 % 60, seed % 60);
  return buf;
}

// Covers all eleven fields of GameRow; a field added there must be added here too, or rows that
// differ in it would compare equal.
bool operator==(const GameRow& a, const GameRow& b) {
  return a.game == b.game && a.seed == b.seed && a.policy == b.policy && a.cleared == b.cleared &&
         a.count == b.count && a.ticks == b.ticks && a.divisions == b.divisions &&
         a.matings == b.matings && a.meals == b.meals && a.scrambleMeals == b.scrambleMeals &&
         a.clicks == b.clicks;
}

namespace {

long MealCounts(const CGameDlg& dlg) {
  long sum = 0;
  for (int i = 0; i < kCreatures; ++i) sum += dlg.m_meals[i];
  return sum;
}

}  // namespace

// Call it right before the tick, with no click between it and the tick: food placed after this
// look is not marked as held, so eating it would go uncounted.
void GameTally::beforeTick(const CGameDlg& dlg) {
  for (int s = 0; s < kFoodSlots; ++s) {
    // A slot whose x lies above kFreeSlotTest is free; whatever is not above it counts as held.
    m_held[s] = !(dlg.m_foodX[s] > kFreeSlotTest);
    m_kind[s] = dlg.m_foodKind[s];
  }
  m_mealCounts = MealCounts(dlg);
}

// Needs the beforeTick of the same tick. A slot filled again before this call would look uneaten,
// so it must come before the next click.
void GameTally::afterTick(const CGameDlg& dlg) {
  long eaten = 0;
  for (int s = 0; s < kFoodSlots; ++s) {
    // Only the change from held to free is a meal; slots that were free already, or still hold
    // food, are passed over.
    if (!m_held[s] || !(dlg.m_foodX[s] > kFreeSlotTest)) continue;
    ++eaten;
    if (m_kind[s] == 1) ++scrambleMeals;
  }
  meals += eaten;
  // Each food eaten raises the creatures' counts by one and each division takes kMealsToDivide
  // away, so what is lacking from the sum gives the divisions. With 3 to divide, counts of 5
  // before, 2 eaten and 4 after give (5 + 2 - 4) / 3 = 1.
  divisions += (m_mealCounts + eaten - MealCounts(dlg)) / kMealsToDivide;
  // Looks only at the state after the tick, so a tick adds at most one mating.
  if (dlg.m_mateA != -1) ++matings;
}

// The values must be in ascending order and p within 0..1, neither of which is checked. For 10,
// 20, 30, 40 and p = 0.25, h is 0.75, so the result lies three quarters of the way from 10 to 20:
// 17.5.
double Quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
  const size_t lo = static_cast<size_t>(std::floor(h));
  // At p = 1, or with a single value, lo is already the last index, and lo + 1 would read past the
  // end.
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

// Uncleared games stay out of the quartiles but count in the means, so the two halves of the
// result can rest on different numbers of games.
Summary Summarize(const std::vector<GameRow>& rows) {
  Summary s;
  s.games = static_cast<long>(rows.size());
  std::vector<double> counts;
  double meals = 0, scramble = 0, divisions = 0, matings = 0;
  for (const GameRow& r : rows) {
    if (r.cleared) counts.push_back(r.count);
    meals += static_cast<double>(r.meals);
    scramble += static_cast<double>(r.scrambleMeals);
    divisions += static_cast<double>(r.divisions);
    matings += static_cast<double>(r.matings);
  }
  // Quantile, best and worst all rely on this order; the lowest clear count is the best.
  std::sort(counts.begin(), counts.end());
  s.cleared = static_cast<long>(counts.size());
  if (!counts.empty()) {
    s.q1 = Quantile(counts, 0.25);
    s.median = Quantile(counts, 0.5);
    s.q3 = Quantile(counts, 0.75);
    s.best = static_cast<int>(counts.front());
    s.worst = static_cast<int>(counts.back());
  }
  // With no rows the means keep their zeros instead of dividing by zero.
  if (s.games > 0) {
    const double n = static_cast<double>(s.games);
    s.meals = meals / n;
    s.scrambleMeals = scramble / n;
    s.divisions = divisions / n;
    s.matings = matings / n;
  }
  return s;
}

std::string FormatSummary(const Summary& s) {
  char buf[512];
  std::string out;
  const double percent = s.games ? 100.0 * static_cast<double>(s.cleared) / static_cast<double>(s.games) : 0.0;
  std::snprintf(buf, sizeof buf, "games %ld, cleared %ld (%.1f%%)\n", s.games, s.cleared, percent);
  out += buf;
  if (s.cleared > 0) {
    std::snprintf(buf, sizeof buf, "clear count: median %g, quartiles %g .. %g, best %d, worst %d\n", s.median,
                  s.q1, s.q3, s.best, s.worst);
    out += buf;
  } else {
    out += "clear count: no game cleared\n";
  }
  std::snprintf(buf, sizeof buf, "per game: %.2f meals (%.2f scramble), %.2f divisions, %.2f matings\n", s.meals,
                s.scrambleMeals, s.divisions, s.matings);
  out += buf;
  return out;
}

std::string SummaryJson(const Summary& s, const Provenance& made, const ShardMark* shard) {
  auto number = [](double v) {
    std::string out;
    AppendDouble(out, v);
    return out;
  };
  // The options are numbers where they read as one, as the lab writes them.
  auto value = [](const std::string& v) {
    const bool numeric = !v.empty() && v.find_first_not_of("0123456789.e+-") == std::string::npos &&
                         (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-');
    return numeric ? v : JsonString(v);
  };
  std::string j = "{\"program\":" + JsonString(made.program) + ",\"command\":" + JsonString(made.command);
  j += ",\"games\":" + std::to_string(s.games) + ",\"cleared\":" + std::to_string(s.cleared);
  // A null count tells a reader that no game cleared, which zeros in its place would hide.
  if (s.cleared > 0) {
    j += ",\"count\":{\"median\":" + number(s.median) + ",\"q1\":" + number(s.q1) + ",\"q3\":" + number(s.q3) +
         ",\"best\":" + std::to_string(s.best) + ",\"worst\":" + std::to_string(s.worst) + "}";
  } else {
    j += ",\"count\":null";
  }
  j += ",\"per_game\":{\"meals\":" + number(s.meals) + ",\"scramble_meals\":" + number(s.scrambleMeals) +
       ",\"divisions\":" + number(s.divisions) + ",\"matings\":" + number(s.matings) + "}";
  j += ",\"options\":{";
  for (size_t k = 0; k < made.options.size(); ++k)
    j += (k ? "," : "") + JsonString(made.options[k].first) + ":" + value(made.options[k].second);
  j += "}";
  if (shard) j += ",\"shard\":{\"shard\":" + std::to_string(shard->shard) + ",\"shards\":" + std::to_string(shard->shards) + "}";
  return j + "}\n";
}

namespace {

// The order is shared by three places: these names, the format in AppendCsvRow and the cell
// numbers c[0] to c[11] in ParseCsv.
constexpr const char* kColumns[] = {"game",    "seed",  "clock",   "policy", "cleared",        "count",
                                    "ticks",   "divisions", "matings", "meals", "scramble_meals", "clicks"};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];


std::vector<std::string> SplitComma(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  // getline yields no cell after a final comma, so "a,b," would give two cells; this adds the
  // empty third and keeps the column count honest.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

}  // namespace

std::string CsvHeader() {
  std::string out;
  for (size_t k = 0; k < kColumnCount; ++k) {
    if (k) out += ',';
    out += kColumns[k];
  }
  out += '\n';
  return out;
}

// Cells are written without quotes, so a policy name must hold no comma or line break, and the
// whole row must fit in the buffer.
void AppendCsvRow(std::string& out, const GameRow& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%ld,%ld,%s,%s,%d,%d,%ld,%ld,%ld,%ld,%ld,%ld\n", r.game, r.seed,
                ClockText(r.seed).c_str(), r.policy.c_str(), r.cleared ? 1 : 0, r.count, r.ticks, r.divisions,
                r.matings, r.meals, r.scrambleMeals, r.clicks);
  out += buf;
}

std::string ShardLine(const ShardMark& m) {
  return "# shard " + std::to_string(m.shard) + "/" + std::to_string(m.shards) + " of " + std::to_string(m.games) +
         " games: " + std::to_string(m.rows) + " rows, complete\n";
}

bool ParseShardLine(const std::string& line, ShardMark* mark) {
  // "# shard K/N of G games: R rows, complete", its numbers cut out between the fixed words;
  // written again it must be the very line, so nothing else passes.
  auto between = [&](const char* before, const char* after, size_t* from) {
    // On success the offset stops at the start of the closing words, not after them, because the
    // next call looks for those same words as its opening. On failure the result is empty and the
    // offset stays put.
    const size_t start = line.compare(*from, std::strlen(before), before) == 0 ? *from + std::strlen(before) : std::string::npos;
    const size_t end = start == std::string::npos ? start : line.find(after, start);
    if (end == std::string::npos) return std::string();
    *from = end;
    return line.substr(start, end - start);
  };
  size_t at = 0;
  // The four cuts share one offset and run left to right, so they must stay in the order of the
  // line.
  const std::string k = between("# shard ", "/", &at), n = between("/", " of ", &at), g = between(" of ", " games: ", &at),
                    r = between(" games: ", " rows, complete", &at);
  long shards = 0, shard = 0;
  ShardMark m;
  // The number of shards is read before the shard because it is the upper limit for it: 5/4 is
  // refused.
  if (!ParseLong(n, 1, 1000000, &shards) || !ParseLong(k, 1, shards, &shard) || !ParseLong(g, 1, LONG_MAX, &m.games) ||
      !ParseLong(r, 0, LONG_MAX, &m.rows))
    return false;
  m.shard = static_cast<int>(shard);
  m.shards = static_cast<int>(shards);
  // Writing it again catches what the cuts let through, such as text after "complete" or a shard
  // written as 02. The line comes without its newline, hence the one added.
  if (ShardLine(m) != line + "\n") return false;
  *mark = m;
  return true;
}

// Values go out as they are, so one with a line break would split its comment line; a key must not
// contain ": ", where ParseProvenance cuts.
std::string ProvenanceLines(const Provenance& p) {
  std::string out = "# program: " + p.program + "\n# command: " + p.command + "\n";
  for (const auto& o : p.options) out += "# " + o.first + ": " + o.second + "\n";
  return out;
}

std::string LabProgram() { return std::string("poterin-lab ") + POTERIN_VERSION; }

std::vector<std::pair<std::string, std::string>> BatchProvenance(long games, long seedBase, long ticks,
                                                                 const std::string& policy,
                                                                 const PolicyOptions& policyOptions, bool draw) {
  std::vector<std::pair<std::string, std::string>> o = {
      {"games", std::to_string(games)}, {"seed", std::to_string(seedBase)}, {"ticks", std::to_string(ticks)},
      {"policy", policy}};
  // The rate is recorded for the random policy alone, so batches of another policy have the same
  // options whatever rate was set.
  if (policy == "random") {
    std::string rate;
    AppendDouble(rate, policyOptions.rate);
    o.emplace_back("rate", rate);
  }
  o.emplace_back("draw", draw ? "all" : "none");
  return o;
}

std::string ShellCommandLine(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    // An empty word is not plain, so it comes out as '' and is not lost between two spaces.
    const bool plain = !w.empty() && w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                         "0123456789_-+=./:,@%") == std::string::npos;
    bool control = false;
    // The bytes are taken as unsigned: where char is signed, those of UTF-8 letters would be
    // negative and pass for control characters.
    for (unsigned char c : w) control = control || c < 0x20 || c == 0x7F;
    if (plain) {
      out += w;
    } else if (!control) {
      out += '\'';
      // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped quote
      // and opens them again: it's becomes 'it'\''s'.
      for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      out += '\'';
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "$'";
      for (unsigned char c : w) {
        if (c == '\'' || c == '\\') {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
          // Both hex digits are written even for small values, so a newline becomes \x0a.
          out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
      }
      out += '\'';
    }
  }
  return out;
}

// Stops at the first line without a leading '#' and sets *end there. On failure neither
// *provenance nor *end is touched.
bool ParseProvenance(const std::string& text, Provenance* provenance, size_t* end, std::string* error) {
  Provenance p;
  size_t at = 0;
  int number = 0;
  while (at < text.size() && text[at] == '#') {
    ++number;
    const size_t eol = text.find('\n', at);
    // The offset still points at the start of the cut line, so ParseCsv reads it again and fails
    // on it with its line number.
    if (eol == std::string::npos) break;  // the caller reports a line cut short
    std::string line = text.substr(at, eol - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(": ");
    // A colon at offset 2 would mean an empty key.
    if (line.compare(0, 2, "# ") != 0 || colon == std::string::npos || colon == 2) {
      *error = "line " + std::to_string(number) + ": not a line \"# KEY: VALUE\" of what made the file";
      return false;
    }
    // The first ": " divides the line, so a value may contain more of them.
    const std::string key = line.substr(2, colon - 2), value = line.substr(colon + 2);
    if (key == "program") p.program = value;
    else if (key == "command") p.command = value;
    else p.options.emplace_back(key, value);
    at = eol + 1;
  }
  if (provenance) *provenance = std::move(p);
  *end = at;
  return true;
}

// Rows are appended to *rows without clearing it, and those read before a bad line stay there when
// it returns false.
bool ParseCsv(const std::string& text, std::vector<GameRow>* rows, std::string* error, ShardMark* mark,
              bool* hasMark, Provenance* provenance) {
  size_t headerAt = 0;
  if (!ParseProvenance(text, provenance, &headerAt, error)) return false;
  // Counts the comment lines already read, so that messages number lines from the top of the file.
  int number = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(headerAt), '\n'));
  std::istringstream in(text.substr(headerAt));
  std::string line;
  bool marked = false;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  const int headerLine = number + 1;
  if (hasMark) *hasMark = false;
  while (std::getline(in, line)) {
    ++number;
    // getline meets the end of the text only when the last line lacks its newline. Such a line is
    // refused even if it looks whole, since a final 1234 may have been cut to 12.
    if (in.eof()) return fail("cut short (the last line has no end)");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the test for empty lines, so even a blank line after the shard's mark is an
    // error.
    if (marked) return fail("a line after the shard's last line");
    if (number == headerLine) {
      if (line + "\n" != CsvHeader()) return fail("not a batch CSV (the header should be " + CsvHeader().substr(0, CsvHeader().size() - 1) + ")");
      continue;
    }
    if (line.empty()) continue;
    if (line[0] == '#') {
      ShardMark m;
      if (!ParseShardLine(line, &m)) return fail("not a shard's last line (\"# shard K/N of G games: R rows, complete\")");
      if (mark) *mark = m;
      // Only the form of the mark is checked here; its row count is handed to the caller, not
      // compared with the rows read.
      if (hasMark) *hasMark = true;
      marked = true;
      continue;
    }
    std::vector<std::string> c = SplitComma(line);
    if (c.size() != kColumnCount) return fail("expected " + std::to_string(kColumnCount) + " columns");
    GameRow r;
    long cleared = 0, count = 0;
    // 2^50, or as far as a long goes where it has 32 bits (Windows).
    const long kBig = static_cast<long>(std::min<long long>(1LL << 50, std::numeric_limits<long>::max()));
    if (!ParseLong(c[0], 0, kBig, &r.game)) return fail("bad game index");
    if (!ParseLong(c[1], 0, 86399, &r.seed)) return fail("bad seed");
    // The clock is not kept in the row; it only has to agree with the seed, which shows up a file
    // where one of them was changed.
    if (c[2] != ClockText(r.seed)) return fail("the clock does not match the seed");
    r.policy = c[3];
    if (r.policy.empty()) return fail("no policy");
    if (!ParseLong(c[4], 0, 1, &cleared)) return fail("cleared must be 0 or 1");
    r.cleared = cleared == 1;
    if (!ParseLong(c[5], 0, kCountCap, &count)) return fail("bad count");
    r.count = static_cast<int>(count);
    if (!ParseLong(c[6], 0, kBig, &r.ticks) || !ParseLong(c[7], 0, kBig, &r.divisions) ||
        !ParseLong(c[8], 0, kBig, &r.matings) || !ParseLong(c[9], 0, kBig, &r.meals) ||
        !ParseLong(c[10], 0, kBig, &r.scrambleMeals) || !ParseLong(c[11], 0, kBig, &r.clicks))
      return fail("bad number");
    rows->push_back(r);
  }
  // Reached with no header read: the text was empty or ended after its comment lines. A header
  // with no rows passes.
  if (number < headerLine) {
    *error = number == 0 ? "empty file" : "no header line after the comment lines";
    return false;
  }
  return true;
}

}  // namespace lab
