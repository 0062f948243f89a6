// Numbers read from the lab's text inputs (scripts, CSVs, options): all or nothing, one
// reader for each kind, and a bad one shown back in words.
#pragma once

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace lab {

// Text from the user as a message shows it: quoted, control bytes (a NUL too) as \xNN, and cut
// after `limit` bytes on a character boundary, so that a whole bad line never floods a message.
inline std::string Quoted(const std::string& s, size_t limit = 40) {
  std::string out = "\"";
  size_t taken = 0;
  for (; taken < s.size(); ++taken) {
    const unsigned char c = static_cast<unsigned char>(s[taken]);
    if (taken >= limit && (c & 0xC0) != 0x80) break;
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      static const char kHex[] = "0123456789abcdef";
      out += c == '"' || c == '\\' ? std::string("\\") + static_cast<char>(c)
                                   : std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (taken < s.size()) out += " (cut; " + std::to_string(s.size()) + " bytes)";
  return out;
}

// A JSON string of UTF-8 text: quotes, backslashes and control bytes escaped.
inline std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", ch);
      out += esc;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + "\"";
}

// "from 1 to 100", "1 or more", "0 or more", "at most 9".
inline std::string RangeWords(long long lo, long long hi) {
  if (hi == LLONG_MAX || hi == LONG_MAX) return std::to_string(lo) + " or more";
  if (lo == LLONG_MIN || lo == LONG_MIN) return "at most " + std::to_string(hi);
  return "from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// True when s is exactly one decimal integer within lo..hi.
inline bool ParseInteger(const std::string& s, long long lo, long long hi, long long* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // The whole string: a NUL inside it ends strtoll's reading early.
  if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

inline bool ParseLong(const std::string& s, long lo, long hi, long* out) {
  long long v = 0;
  if (!ParseInteger(s, lo, hi, &v)) return false;
  *out = static_cast<long>(v);
  return true;
}

// As ParseInteger; on failure, why in words ("\"abc\" is not a number", "0 is out of range:
// from 1 to 100"). Empty when s was read.
inline std::string CheckInteger(const std::string& s, long long lo, long long hi, long long* out) {
  if (ParseInteger(s, lo, hi, out)) return std::string();
  const size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  const bool hasDigit = s.find_first_of("0123456789") != std::string::npos;
  if (hasDigit && s.find_first_not_of("0123456789", sign) == std::string::npos)
    return (s.size() > 40 ? s.substr(0, 40) + "..." : s) + " is out of range: " + RangeWords(lo, hi);
  if (hasDigit && s.find_first_not_of("0123456789+-.eE") == std::string::npos)
    return Quoted(s) + " is not a whole number (" + RangeWords(lo, hi) + ")";
  return Quoted(s) + " is not a number";
}

inline std::string CheckLong(const std::string& s, long lo, long hi, long* out) {
  long long v = 0;
  const std::string why = CheckInteger(s, lo, hi, &v);
  if (why.empty()) *out = static_cast<long>(v);
  return why;
}

// A finite decimal number within lo..hi: no NaN, no infinity, no hexadecimal.
inline std::string CheckDouble(const std::string& s, double lo, double hi, double* out) {
  char* end = nullptr;
  errno = 0;
  const double v = s.empty() ? 0.0 : std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || s.find_first_not_of("0123456789+-.eE") != std::string::npos)
    return Quoted(s) + " is not a number";
  if (!std::isfinite(v) || errno == ERANGE || v < lo || v > hi) {
    char range[80];
    std::snprintf(range, sizeof range, " is out of range: from %g to %g", lo, hi);
    return s.substr(0, 40) + range;
  }
  *out = v;
  return std::string();
}

}  // namespace lab
