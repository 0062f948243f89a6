// Byte images of "seiseki.sco" for the score tests, and the file itself in the test's folder.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scoretest {

const std::string kBlankRecord = std::string(31, ' ') + std::string(1, '\0');

// A record as the program writes it: the text, NUL after a text shorter than 31 bytes, spaces
// to byte 30, NUL at byte 31.
inline std::string Record(const std::string& text) {
  std::string r = text;
  if (r.size() < 31) r += '\0';
  r.resize(31, ' ');
  return r + std::string(1, '\0');
}

// The 31-byte entry text for an ASCII name.
inline std::string Entry(int count, const std::string& name) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", count);
  std::string e = std::string(digits) + "...." + name;
  e.resize(31, ' ');
  return e;
}

// A full board: counts 100 to 119 under the names p0 to p19.
inline std::vector<std::string> TwentyEntries() {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back(Entry(100 + i, "p" + std::to_string(i)));
  return texts;
}

inline std::string Blanks(int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += kBlankRecord;
  return all;
}

// The image of these texts followed by blank records up to 20.
inline std::string Board(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += Record(t);
  return all + Blanks(20 - static_cast<int>(texts.size()));
}

inline std::string ReadScoreFile() {
  std::ifstream in("seiseki.sco", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteScoreFile(const std::string& bytes) {
  std::ofstream("seiseki.sco", std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace scoretest
