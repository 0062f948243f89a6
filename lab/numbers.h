// Whole numbers read from the lab's text inputs (scripts, CSVs, options): all or nothing.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

namespace lab {

// True when s is exactly one decimal integer within lo..hi.
inline bool ParseLong(const std::string& s, long lo, long hi, long* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The whole string: a NUL inside it ends strtol's reading early.
  if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace lab
