#include "lab/batch_stats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/numbers.h"

namespace lab {

std::string ClockText(long seed) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seed / 3600, seed / 60 % 60, seed % 60);
  return buf;
}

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

void GameTally::beforeTick(const CGameDlg& dlg) {
  for (int s = 0; s < kFoodSlots; ++s) {
    m_held[s] = !(dlg.m_foodX[s] > kFreeSlotTest);
    m_kind[s] = dlg.m_foodKind[s];
  }
  m_mealCounts = MealCounts(dlg);
}

void GameTally::afterTick(const CGameDlg& dlg) {
  long eaten = 0;
  for (int s = 0; s < kFoodSlots; ++s) {
    if (!m_held[s] || !(dlg.m_foodX[s] > kFreeSlotTest)) continue;
    ++eaten;
    if (m_kind[s] == 1) ++scrambleMeals;
  }
  meals += eaten;
  divisions += (m_mealCounts + eaten - MealCounts(dlg)) / kMealsToDivide;
  if (dlg.m_mateA != -1) ++matings;
}

double Quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
  const size_t lo = static_cast<size_t>(std::floor(h));
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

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
  std::sort(counts.begin(), counts.end());
  s.cleared = static_cast<long>(counts.size());
  if (!counts.empty()) {
    s.q1 = Quantile(counts, 0.25);
    s.median = Quantile(counts, 0.5);
    s.q3 = Quantile(counts, 0.75);
    s.best = static_cast<int>(counts.front());
    s.worst = static_cast<int>(counts.back());
  }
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

namespace {

constexpr const char* kColumns[] = {"game",    "seed",  "clock",   "policy", "cleared",        "count",
                                    "ticks",   "divisions", "matings", "meals", "scramble_meals", "clicks"};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];


std::vector<std::string> SplitComma(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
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
    const size_t start = line.compare(*from, std::strlen(before), before) == 0 ? *from + std::strlen(before) : std::string::npos;
    const size_t end = start == std::string::npos ? start : line.find(after, start);
    if (end == std::string::npos) return std::string();
    *from = end;
    return line.substr(start, end - start);
  };
  size_t at = 0;
  const std::string k = between("# shard ", "/", &at), n = between("/", " of ", &at), g = between(" of ", " games: ", &at),
                    r = between(" games: ", " rows, complete", &at);
  long shards = 0, shard = 0;
  ShardMark m;
  if (!ParseLong(n, 1, 1000000, &shards) || !ParseLong(k, 1, shards, &shard) || !ParseLong(g, 1, LONG_MAX, &m.games) ||
      !ParseLong(r, 0, LONG_MAX, &m.rows))
    return false;
  m.shard = static_cast<int>(shard);
  m.shards = static_cast<int>(shards);
  if (ShardLine(m) != line + "\n") return false;
  *mark = m;
  return true;
}

bool ParseCsv(const std::string& text, std::vector<GameRow>* rows, std::string* error, ShardMark* mark,
              bool* hasMark) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool marked = false;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  if (hasMark) *hasMark = false;
  while (std::getline(in, line)) {
    ++number;
    if (in.eof()) return fail("cut short (the last line has no end)");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (marked) return fail("a line after the shard's last line");
    if (number == 1) {
      if (line + "\n" != CsvHeader()) return fail("not a batch CSV (the header should be " + CsvHeader().substr(0, CsvHeader().size() - 1) + ")");
      continue;
    }
    if (line.empty()) continue;
    if (line[0] == '#') {
      ShardMark m;
      if (!ParseShardLine(line, &m)) return fail("not a shard's last line (\"# shard K/N of G games: R rows, complete\")");
      if (mark) *mark = m;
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
  if (number == 0) {
    *error = "empty file";
    return false;
  }
  return true;
}

}  // namespace lab
