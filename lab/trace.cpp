#include "lab/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game_dlg.h"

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

void AppendShortestDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The fewest significant digits that read back to v; rounded correctly, they are also the
  // closest such digits. More digits only come closer, so the count is found by halving.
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
  // sci is [-]d[.ddd]e(+|-)XX: its digits and the decimal exponent of the first.
  std::string digits;
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    // A whole number prints all its digits, exact, not the short ones padded with zeros.
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", negative ? -v : v);
    fixed = whole;
  } else {
    fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  const std::string scientific(negative ? sci + 1 : sci);
  // Plain notation unless the exponent form is shorter, as std::to_chars chooses.
  if (negative) out += '-';
  out += scientific.size() < fixed.size() ? scientific : fixed;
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
