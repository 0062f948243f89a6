// The per-tick trace: one JSON object a line with the whole world after a tick. Doubles are
// written in the shortest form that reads back to the same double, so a trace compares
// bit for bit with any other model of the rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab/output.h"
#include "sim/params.h"

class CGameDlg;

namespace lab {

// The most characters a double takes in the shortest form (24), or "null", with room to spare.
constexpr int kDoubleChars = 32;

// Appends one line (with its newline) for the world of dlg after tick number `tick`.
void AppendTraceLine(std::string& out, long tick, const CGameDlg& dlg);

// The lines of one trace, tick after tick: the text of a double that is the same as in the
// line before is not worked out again, and neither is a creature's genes or a food slot that
// is all as it was (most of them, most ticks).
class TraceLines {
 public:
  // No line is longer (ten creatures of 27 doubles and 6 ints, 20 food slots, the names; about
  // 10,000 characters at most), with room for copies that run up to 15 bytes past their end.
  static constexpr size_t kMaxLine = 16384;
  // x, y, frailty and 24 genes of ten creatures, x and y of 20 food slots.
  static constexpr int kDoubles = kCreatures * (3 + kGenes) + 2 * kFoodSlots;
  // Writes the line at p, which has room for kMaxLine characters; returns its end.
  char* write(char* p, long tick, const CGameDlg& dlg);
  void append(std::string& out, long tick, const CGameDlg& dlg);

 private:
  char* putDouble(char* p, int slot, double v);
  char* putGenes(char* p, int creature, const double* genes, int slot);
  char* putFood(char* p, int food, double x, double y, int kind, int slot);
  struct Text {
    std::uint64_t bits = 0;
    unsigned char length = 0;  // 0: nothing kept yet
    char chars[kDoubleChars];
  };
  // "[g0,...,g23]": at most 24 doubles of 24 characters and their commas, 601 characters.
  struct Genes {
    std::uint64_t bits[kGenes] = {};
    unsigned short length = 0;  // 0: nothing kept yet
    char chars[640];
  };
  // {"x":X,"y":Y,"kind":K}: at most 79 characters.
  struct Food {
    std::uint64_t x = 0, y = 0;
    int kind = 0;
    unsigned char length = 0;
    char chars[96];
  };
  // Kept texts are copied sixteen bytes at a time, the last sixteen whole.
  static_assert(kDoubleChars % 16 == 0 && sizeof(Genes::chars) >= 608 && sizeof(Food::chars) >= 80);
  Text m_texts[kDoubles];
  Genes m_genes[kCreatures];
  Food m_food[kFoodSlots];
};

// The shortest decimal form of v that reads back to v ("284", "0.71", "1e-05").
void AppendDouble(std::string& out, double v);
char* WriteDouble(char* p, double v);  // p has room for kDoubleChars
// The same through printf and strtod, for C++ libraries without std::to_chars for doubles
// (Emscripten's); AppendDouble uses it there.
void AppendShortestDouble(std::string& out, double v);
char* WriteShortestDouble(char* p, double v);

// A trace being written: lines are gathered and written in large pieces, and the file
// appears whole or not at all (lab/output.h). Without open, add does nothing.
class TraceFile {
 public:
  bool open(const std::string& path, std::string* error) { return m_out.open(path, error); }
  // Puts the whole trace in place; false with *error when any part of it failed.
  bool commit(std::string* error);
  void add(long tick, const CGameDlg& dlg);

 private:
  void flush();
  OutputFile m_out;
  TraceLines m_lines;
  std::vector<char> m_buffer;
  size_t m_used = 0;
};

}  // namespace lab
