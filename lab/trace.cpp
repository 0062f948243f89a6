#include "lab/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game_dlg.h"

#if defined(POTERIN_DOUBLE_CONVERSION)
#include <double-conversion/double-conversion.h>
#endif

namespace lab {

void AppendDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    // JSON has no infinities; a world never holds one, but a trace must still parse.
    out += "null";
    return;
  }
#if defined(__cpp_lib_to_chars)
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
#else
  AppendShortestDouble(out, v);
#endif
}

namespace {

// The shortest decimal digits that read back to v into digits (no sign, no leading zero; at
// least 18 bytes), their count, and the decimal exponent of the first. Rounded correctly, they
// are also the closest such digits.
int ShortestDigits(double v, char* digits, int* exponent) {
#if defined(POTERIN_DOUBLE_CONVERSION)
  bool sign = false;
  int length = 0, point = 0;
  double_conversion::DoubleToStringConverter::DoubleToAscii(
      v, double_conversion::DoubleToStringConverter::SHORTEST, 0, digits, 18, &sign, &length, &point);
  *exponent = point - 1;
  return length;
#else
  // More digits only come closer, so the count is found by halving, printing and reading back.
  char sci[40];
  auto readsBack = [&](int precision) {
    std::snprintf(sci, sizeof sci, "%.*e", precision, v);
    return std::strtod(sci, nullptr) == v;
  };
  int lo = 0;    // digits after the point that may be enough
  int hi = 16;   // 17 significant digits always are
  // Computed positions and angles mostly need 16 or 17 digits: look there first.
  if (!readsBack(15)) {
    lo = 16;
  } else if (!readsBack(14)) {
    lo = hi = 15;
  } else {
    hi = 14;
  }
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (readsBack(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  readsBack(lo);
  // sci is [-]d[.ddd]e(+|-)XX.
  int n = 0;
  const char* p = sci[0] == '-' ? sci + 1 : sci;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  *exponent = std::atoi(p + 1);
  return n;
#endif
}

}  // namespace

void AppendShortestDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char digits[24];
  int exponent = 0;
  const int n = ShortestDigits(v, digits, &exponent);
  if (std::signbit(v)) out += '-';
  // Plain notation unless the exponent form, d[.ddd]e(+|-)XX, is shorter, as std::to_chars
  // chooses; a whole number in plain notation shows all its digits, exact.
  const int e = exponent < 0 ? -exponent : exponent;
  const int scientificLength = n + (n > 1 ? 1 : 0) + (e >= 100 ? 5 : 4);
  const bool whole = exponent + 1 >= n;
  char whole17[320];
  int fixedLength = 0;
  if (exponent < 0) {
    fixedLength = 1 - exponent + n;  // "0." and the zeros after the point
  } else if (whole && std::fabs(v) >= 9007199254740992.0) {
    // Beyond 2^53 the digits padded with zeros need not be the double's own.
    fixedLength = std::snprintf(whole17, sizeof whole17, "%.0f", std::fabs(v));
  } else {
    // Below 2^53 every whole number is a double, so the digits padded with zeros are exact.
    fixedLength = whole ? exponent + 1 : n + 1;
  }
  char buf[40];
  int k = 0;
  if (scientificLength < fixedLength) {
    buf[k++] = digits[0];
    if (n > 1) {
      buf[k++] = '.';
      for (int i = 1; i < n; ++i) buf[k++] = digits[i];
    }
    buf[k++] = 'e';
    buf[k++] = exponent < 0 ? '-' : '+';
    if (e >= 100) buf[k++] = static_cast<char>('0' + e / 100);
    buf[k++] = static_cast<char>('0' + e / 10 % 10);
    buf[k++] = static_cast<char>('0' + e % 10);
    out.append(buf, static_cast<size_t>(k));
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, static_cast<size_t>(n));
  } else if (whole && std::fabs(v) >= 9007199254740992.0) {
    out.append(whole17, static_cast<size_t>(fixedLength));
  } else if (whole) {
    out.append(digits, static_cast<size_t>(n));
    out.append(static_cast<size_t>(exponent + 1 - n), '0');
  } else {
    out.append(digits, static_cast<size_t>(exponent + 1));
    out += '.';
    out.append(digits + exponent + 1, static_cast<size_t>(n - exponent - 1));
  }
}

namespace {

void AppendInt(std::string& out, long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void Field(std::string& out, const char* name, long v) {
  out += '"';
  out += name;
  out += "\":";
  AppendInt(out, v);
}

void Field(std::string& out, const char* name, double v) {
  out += '"';
  out += name;
  out += "\":";
  AppendDouble(out, v);
}

}  // namespace

void AppendTraceLine(std::string& out, long tick, const CGameDlg& d) {
  out += '{';
  Field(out, "tick", tick);
  out += ',';
  Field(out, "count", static_cast<long>(d.m_count));
  out += d.m_cleared ? ",\"cleared\":true," : ",\"cleared\":false,";
  Field(out, "mateA", static_cast<long>(d.m_mateA));
  out += ',';
  Field(out, "mateB", static_cast<long>(d.m_mateB));
  out += ",\"creatures\":[";
  for (int i = 0; i < kCreatures; ++i) {
    if (i) out += ',';
    out += '{';
    Field(out, "x", d.m_x[i]);
    out += ',';
    Field(out, "y", d.m_y[i]);
    out += ',';
    Field(out, "dir", static_cast<long>(d.m_dir[i]));
    out += ',';
    Field(out, "target", static_cast<long>(d.m_target[i]));
    out += ',';
    Field(out, "bearing", static_cast<long>(d.m_bearing[i]));
    out += ',';
    Field(out, "meals", static_cast<long>(d.m_meals[i]));
    out += ',';
    Field(out, "fed", static_cast<long>(d.m_fed[i]));
    out += ',';
    Field(out, "frailty", d.m_frailty[i]);
    out += ',';
    Field(out, "cooldown", static_cast<long>(d.m_cooldown[i]));
    out += ",\"genes\":[";
    for (int g = 0; g < kGenes; ++g) {
      if (g) out += ',';
      AppendDouble(out, d.m_genes[i][g]);
    }
    out += "]}";
  }
  out += "],\"food\":[";
  for (int s = 0; s < kFoodSlots; ++s) {
    if (s) out += ',';
    out += '{';
    Field(out, "x", d.m_foodX[s]);
    out += ',';
    Field(out, "y", d.m_foodY[s]);
    out += ',';
    Field(out, "kind", static_cast<long>(d.m_foodKind[s]));
    out += '}';
  }
  out += "]}\n";
}

bool TraceFile::commit(std::string* error) {
  if (!m_out.isOpen()) return true;
  flush();
  return m_out.commit(error);
}

void TraceFile::add(long tick, const CGameDlg& dlg) {
  if (!m_out.isOpen()) return;
  AppendTraceLine(m_buffer, tick, dlg);
  if (m_buffer.size() > (1u << 20)) flush();
}

void TraceFile::flush() {
  m_out.write(m_buffer);
  m_buffer.clear();
}

}  // namespace lab
