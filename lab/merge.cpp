/*
 * Puts the CSV files of a batch played in shards back together, and does the same for their
 * fitness curves. MergeShards trusts no file by itself: it compares provenance, end marks, slices
 * and row counts, then sorts the rows and walks them once more as a single batch. MergeCurves
 * parses the curves, adds them up and compares each sampled tick with a game count from its
 * caller. Errors are returned as text that names the file at fault, and the first one ends the
 * merge.
 */
#include "lab/merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "lab/batch.h"
#include "script/numbers.h"

namespace lab {

namespace {

// The seed base a row was played with: seed = (base + game) mod 86400.
long BaseOf(const GameRow& r) {
  // The remainder of a negative number is negative in C++, hence the correction. Seed 5 of game 10
  // gives -5, then 86395, and 86395 + 10 is 5 again mod 86400.
  long b = (r.seed - r.game % kSecondsPerDay) % kSecondsPerDay;
  return b < 0 ? b + kSecondsPerDay : b;
}

}  // namespace

namespace {

// Why shard b was not made as shard a was; empty when it was.
std::string Disagreement(const Provenance& a, const Provenance& b) {
  if (a.program != b.program)
    return "made by " + (b.program.empty() ? std::string("an unnamed program") : b.program) + ", not " +
           (a.program.empty() ? std::string("an unnamed program") : a.program);
  // Gives null for an option that was not recorded, which is kept apart from one recorded with an
  // empty value.
  auto find = [](const Provenance& p, const std::string& key) -> const std::string* {
    for (const auto& o : p.options)
      if (o.first == key) return &o.second;
    return nullptr;
  };
  // Goes through the options of both sides, since a walk over a alone would miss an option that
  // only b has. The first difference found is the one reported.
  for (const Provenance* p : {&a, &b}) {
    for (const auto& o : p->options) {
      const std::string* x = find(a, o.first);
      const std::string* y = find(b, o.first);
      if (x && y && *x == *y) continue;
      return "its " + o.first + " is " + (y ? Quoted(*y) : std::string("not given")) + ", not " +
             (x ? Quoted(*x) : std::string("not given"));
    }
  }
  return std::string();
}

}  // namespace

// Needs every shard of one batch, in any order. rows is untouched until all files have passed
// their own checks, and may be partly filled if a later check fails; made is set on success alone.
bool MergeShards(const std::vector<ShardFile>& shards, std::vector<GameRow>* rows, std::string* error,
                 Provenance* made) {
  // Keeps the index of the file beside the row, so that errors found after sorting can still name
  // their source.
  struct Sourced {
    GameRow row;
    size_t file;
  };
  if (shards.empty()) {
    *error = "no shard given";
    return false;
  }
  std::vector<Sourced> all;
  Provenance reference;  // what made the first shard
  // Each shard says which slice of which batch it is and how many rows it holds; together they
  // must be every slice once.
  std::vector<ShardMark> marks;
  // Points at the names inside shards, which must stay in place for the length of the call.
  std::vector<const std::string*> slices;  // by slice, the shard that holds it
  for (size_t f = 0; f < shards.size(); ++f) {
    std::vector<GameRow> part;
    std::string why;
    ShardMark mark;
    bool marked = false;
    Provenance provenance;
    const std::string& name = shards[f].name;
    if (!ParseCsv(shards[f].text, &part, &why, &mark, &marked, &provenance)) {
      *error = name + ": " + why;
      return false;
    }
    if (f == 0) {
      reference = provenance;
    } else if (const std::string differs = Disagreement(reference, provenance); !differs.empty()) {
      *error = name + " is from another batch than " + shards[0].name + ": " + differs;
      return false;
    }
    // Comes before any use of mark, which holds nothing from the file unless the closing line was
    // found.
    if (!marked) {
      *error = name + ": no last line \"# shard K/N of G games: R rows, complete\": cut short, or not the CSV of a "
               "batch --shard";
      return false;
    }
    if (f > 0 && (mark.shards != marks[0].shards || mark.games != marks[0].games)) {
      *error = name + " is from another batch than " + shards[0].name + " (shard " + std::to_string(mark.shard) + "/" +
               std::to_string(mark.shards) + " of " + std::to_string(mark.games) + " games, not of " +
               std::to_string(marks[0].shards) + " shards of " + std::to_string(marks[0].games) + ")";
      return false;
    }
    // The first shard fixes the table's size. Later ones were just compared with its mark, so
    // their shard number, counted from 1, fits the same table.
    if (f == 0) slices.assign(static_cast<size_t>(mark.shards), nullptr);
    const std::string slice = std::to_string(mark.shard) + "/" + std::to_string(mark.shards);
    if (const std::string* other = slices[static_cast<size_t>(mark.shard - 1)]) {
      *error = name + " and " + *other + " are both shard " + slice + " (a shard given twice?)";
      return false;
    }
    slices[static_cast<size_t>(mark.shard - 1)] = &name;
    long first = 0, end = 0;
    ShardRange(mark.games, mark.shard, mark.shards, &first, &end);
    // Three numbers must agree: rows read, rows claimed by the mark, and the length of the slice,
    // where end is one past the last game. A slice with first 10 and end 20 holds 10 rows.
    if (static_cast<long>(part.size()) != mark.rows || mark.rows != end - first) {
      *error = name + " holds " + std::to_string(part.size()) + " rows; shard " + slice + " of " +
               std::to_string(mark.games) + " games has " + std::to_string(end - first) + " (a row lost?)";
      return false;
    }
    for (size_t k = 0; k < part.size(); ++k) {
      // Rows must stand in game order without gaps: with first 10, the row at k = 3 has to be game
      // 13. A right count with a wrong row is caught here.
      if (part[k].game != first + static_cast<long>(k)) {
        *error = name + ": game " + std::to_string(part[k].game) + " where shard " + slice + " holds game " +
                 std::to_string(first + static_cast<long>(k));
        return false;
      }
    }
    marks.push_back(mark);
    for (const GameRow& r : part) all.push_back({r, f});
  }
  // Duplicates were refused above, so an empty entry is a slice nobody gave. Entry 1 of 3 is
  // reported as shard 2/3.
  for (size_t k = 0; k < slices.size(); ++k) {
    if (!slices[k]) {
      long first = 0, end = 0;
      ShardRange(marks[0].games, static_cast<int>(k) + 1, marks[0].shards, &first, &end);
      *error = "shard " + std::to_string(k + 1) + "/" + std::to_string(marks[0].shards) + " (games " +
               std::to_string(first) + ".." + std::to_string(end - 1) + ") is missing";
      return false;
    }
  }
  // Shards may come in any order. A stable sort keeps rows of the same game in the order of their
  // files.
  std::stable_sort(all.begin(), all.end(), [](const Sourced& a, const Sourced& b) { return a.row.game < b.row.game; });

  // Games that were not cleared ran to the batch's tick limit, so all of them ran as long.
  const Sourced* unfinished = nullptr;
  rows->clear();
  for (size_t k = 0; k < all.size(); ++k) {
    const Sourced& s = all[k];
    // Tested before the gap below, because a duplicate also shifts the numbering: games 0, 1, 1
    // would otherwise be reported as games 2..0 missing.
    if (k > 0 && all[k - 1].row.game == s.row.game) {
      *error = "game " + std::to_string(s.row.game) + " is in " + shards[all[k - 1].file].name + " and in " +
               shards[s.file].name + " (a shard given twice?)";
      return false;
    }
    const long expected = static_cast<long>(k);
    // Games count from 0, so position and number must match. With games 0, 1, 4 the third row
    // expects 2, and 2..3 are reported missing.
    if (s.row.game != expected) {
      *error = "games " + std::to_string(expected) + ".." + std::to_string(s.row.game - 1) +
               " are missing (a shard not given?)";
      return false;
    }
    // Seeds differ from game to game, so the base worked back from each is compared instead.
    if (s.row.policy != all[0].row.policy || BaseOf(s.row) != BaseOf(all[0].row)) {
      *error = shards[s.file].name + " is from another batch than " + shards[all[0].file].name +
               " (another --policy or --seed)";
      return false;
    }
    if (!s.row.cleared) {
      // Points into all, which no longer grows at this stage. Cleared games are left out, as they
      // may end at any tick.
      if (!unfinished) unfinished = &s;
      if (s.row.ticks != unfinished->row.ticks) {
        *error = shards[s.file].name + " is from another batch than " + shards[unfinished->file].name +
                 " (another --ticks)";
        return false;
      }
    }
    rows->push_back(s.row);
  }
  if (made) *made = reference;
  return true;
}

namespace {

std::string CurveHeader() {
  std::string h = "tick";
  char buf[16];
  // One column for each tenth: k = 7 gives f0.7 and k = 12 gives f1.2. ParseCurve compares against
  // this same text, so a change here makes older curve files unreadable.
  for (int k = 0; k < kFitnessSums; ++k) {
    std::snprintf(buf, sizeof buf, ",f%d.%d", k / 10, k % 10);
    h += buf;
  }
  return h;
}

bool ParseCount(const std::string& s, long long* out) {
  // The digit test refuses signs and blanks; range and overflow are left to ParseInteger.
  return s.find_first_not_of("0123456789") == std::string::npos && ParseInteger(s, 0, LLONG_MAX, out);
}

}  // namespace

std::string CurveCsv(const FitnessCurve& curve, const Provenance* made) {
  std::string out = (made ? ProvenanceLines(*made) : std::string()) + CurveHeader() + "\n";
  for (size_t i = 0; i < curve.games.size(); ++i) {
    // The tick is not stored but follows from the row: with a stride of 250 the rows are 0, 250,
    // 500.
    out += std::to_string(static_cast<long>(i) * curve.stride);
    for (std::uint32_t n : curve.games[i]) {
      out += ',';
      out += std::to_string(n);
    }
    out += '\n';
  }
  return out;
}

// Reads back what CurveCsv writes. On failure curve keeps the rows read so far, so its contents
// count only after true.
bool ParseCurve(const std::string& text, FitnessCurve* curve, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  curve->games.clear();
  // Stays 1 when the file has fewer than two samples, as there is no step to take it from.
  curve->stride = 1;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  size_t headerAt = 0;
  if (!ParseProvenance(text, nullptr, &headerAt, error)) return false;
  in.seekg(static_cast<std::streamoff>(headerAt));
  number = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(headerAt), '\n'));
  const int headerLine = number + 1;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == headerLine) {
      if (line != CurveHeader()) return fail("not a fitness curve of batch --curve");
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
    if (cells.size() != static_cast<size_t>(kFitnessSums) + 1) return fail("expected " + std::to_string(kFitnessSums + 1) + " columns");
    long long tick = 0;
    if (!ParseCount(cells[0], &tick)) return fail("bad tick");
    const size_t i = curve->games.size();
    // The second row sets the step and the others must follow it. The first row must be tick 0,
    // and a second tick of 0 is refused because it would give no step.
    if (i == 1) curve->stride = static_cast<long>(tick);
    if (tick != static_cast<long long>(i) * curve->stride || (i == 1 && tick < 1)) return fail("ticks out of step");
    std::array<std::uint32_t, kFitnessSums> point{};
    for (int k = 0; k < kFitnessSums; ++k) {
      long long n = 0;
      if (!ParseCount(cells[static_cast<size_t>(k) + 1], &n) || n > 0xFFFFFFFFll) return fail("bad count");
      point[static_cast<size_t>(k)] = static_cast<std::uint32_t>(n);
    }
    curve->games.push_back(point);
  }
  // True when the loop read no line at all; number then tells an empty file from one that has
  // comment lines alone.
  if (number < headerLine) {
    *error = number == 0 ? "empty file" : "no header line after the comment lines";
    return false;
  }
  return true;
}

bool MergeCurves(const std::vector<ShardFile>& curves, long games, FitnessCurve* curve, std::string* error) {
  curve->games.clear();
  for (size_t f = 0; f < curves.size(); ++f) {
    FitnessCurve part;
    std::string why;
    if (!ParseCurve(curves[f].text, &part, &why)) {
      *error = curves[f].name + ": " + why;
      return false;
    }
    // Points are added by position, so both the step and the number of samples must match the
    // first curve.
    if (f > 0 && (part.stride != curve->stride || part.games.size() != curve->games.size())) {
      *error = curves[f].name + " samples other ticks than " + curves[0].name + " (another --ticks)";
      return false;
    }
    if (f == 0) curve->stride = part.stride;
    curve->add(part);
  }
  for (const auto& point : curve->games) {
    long n = 0;
    for (std::uint32_t c : point) n += static_cast<long>(c);
    // A sampled tick counts each game once, so its columns must sum to games. If 100 games are
    // expected and a curve of 25 is given twice, the sum is 125 and the merge is refused.
    if (n != games) {
      *error = "the curves hold " + std::to_string(n) + " games, the shards " + std::to_string(games) +
               " (a curve missing or given twice?)";
      return false;
    }
  }
  return true;
}

}  // namespace lab
