#include "lab/trace.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/game_dlg.h"

#if defined(POTERIN_DOUBLE_CONVERSION)
#include <double-conversion/double-conversion.h>
#endif

namespace lab {

char* WriteDouble(char* p, double v) {
  if (!std::isfinite(v)) {
    // JSON has no infinities; a world never holds one, but a trace must still parse.
    std::memcpy(p, "null", 4);
    return p + 4;
  }
#if defined(__cpp_lib_to_chars)
  return std::to_chars(p, p + kDoubleChars, v).ptr;
#else
  return WriteShortestDouble(p, v);
#endif
}

void AppendDouble(std::string& out, double v) {
  char buf[kDoubleChars];
  out.append(buf, WriteDouble(buf, v));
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
  char buf[kDoubleChars];
  out.append(buf, WriteShortestDouble(buf, v));
}

char* WriteShortestDouble(char* p, double v) {
  if (!std::isfinite(v)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  char digits[24];
  int exponent = 0;
  const int n = ShortestDigits(v, digits, &exponent);
  if (std::signbit(v)) *p++ = '-';
  // Plain notation unless the exponent form, d[.ddd]e(+|-)XX, is shorter, as std::to_chars
  // chooses; a whole number in plain notation shows all its digits, exact. Either is at most
  // 24 characters: plain notation wins only up to 22 digits.
  const int e = exponent < 0 ? -exponent : exponent;
  const int scientificLength = n + (n > 1 ? 1 : 0) + (e >= 100 ? 5 : 4);
  const bool whole = exponent + 1 >= n;
  const bool beyond53 = whole && std::fabs(v) >= 9007199254740992.0;
  char whole17[320];
  int fixedLength = 0;
  if (exponent < 0) {
    fixedLength = 1 - exponent + n;  // "0." and the zeros after the point
  } else if (beyond53) {
    // Beyond 2^53 the digits padded with zeros need not be the double's own.
    fixedLength = std::snprintf(whole17, sizeof whole17, "%.0f", std::fabs(v));
  } else {
    // Below 2^53 every whole number is a double, so the digits padded with zeros are exact.
    fixedLength = whole ? exponent + 1 : n + 1;
  }
  if (scientificLength < fixedLength) {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      for (int i = 1; i < n; ++i) *p++ = digits[i];
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
    *p++ = static_cast<char>('0' + e / 10 % 10);
    *p++ = static_cast<char>('0' + e % 10);
  } else if (exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
    for (int i = 0; i < n; ++i) *p++ = digits[i];
  } else if (beyond53) {
    std::memcpy(p, whole17, static_cast<size_t>(fixedLength));
    p += fixedLength;
  } else if (whole) {
    for (int i = 0; i < n; ++i) *p++ = digits[i];
    for (int i = 0; i < exponent + 1 - n; ++i) *p++ = '0';
  } else {
    for (int i = 0; i <= exponent; ++i) *p++ = digits[i];
    *p++ = '.';
    for (int i = exponent + 1; i < n; ++i) *p++ = digits[i];
  }
  return p;
}

namespace {

// A literal without its terminating zero: a copy of known size, no call.
template <size_t n>
char* Put(char* p, const char (&text)[n]) {
  std::memcpy(p, text, n - 1);
  return p + n - 1;
}

char* PutInt(char* p, long v) { return std::to_chars(p, p + 24, v).ptr; }

std::uint64_t Bits(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Copies n bytes of a kept text, and up to 15 bytes more from behind it, which the line's room
// takes and the next piece of the line writes over: sixteen bytes at a time, inline. The copies
// are most of a line, and a call of memcpy for each was a third of the trace's time under node.
char* CopyKept(char* p, const char* text, size_t n) {
  for (size_t i = 0; i < n; i += 16) std::memcpy(p + i, text + i, 16);
  return p + n;
}

}  // namespace

char* TraceLines::putDouble(char* p, int slot, double v) {
  // The text of each double is kept with its bits: from one tick to the next most of them (the
  // genes, the food) stay as they were, and their digits cost more than the rest of the line.
  const std::uint64_t bits = Bits(v);
  Text& t = m_texts[slot];
  if (t.length == 0 || t.bits != bits) {
    t.bits = bits;
    t.length = static_cast<unsigned char>(WriteDouble(t.chars, v) - t.chars);
  }
  return CopyKept(p, t.chars, t.length);
}

char* TraceLines::putGenes(char* p, int creature, const double* genes, int slot) {
  Genes& kept = m_genes[creature];
  bool same = kept.length != 0;
  for (int g = 0; g < kGenes && same; ++g) same = kept.bits[g] == Bits(genes[g]);
  if (same) return CopyKept(p, kept.chars, kept.length);
  char* const start = p;
  *p++ = '[';
  for (int g = 0; g < kGenes; ++g) {
    if (g) *p++ = ',';
    kept.bits[g] = Bits(genes[g]);
    p = putDouble(p, slot + g, genes[g]);
  }
  *p++ = ']';
  kept.length = static_cast<unsigned short>(p - start);
  std::memcpy(kept.chars, start, kept.length);
  return p;
}

char* TraceLines::putFood(char* p, int food, double x, double y, int kind, int slot) {
  Food& kept = m_food[food];
  if (kept.length != 0 && kept.x == Bits(x) && kept.y == Bits(y) && kept.kind == kind)
    return CopyKept(p, kept.chars, kept.length);
  char* const start = p;
  p = putDouble(Put(p, "{\"x\":"), slot, x);
  p = putDouble(Put(p, ",\"y\":"), slot + 1, y);
  p = PutInt(Put(p, ",\"kind\":"), kind);
  *p++ = '}';
  kept.x = Bits(x);
  kept.y = Bits(y);
  kept.kind = kind;
  kept.length = static_cast<unsigned char>(p - start);
  std::memcpy(kept.chars, start, kept.length);
  return p;
}

char* TraceLines::write(char* p, long tick, const CGameDlg& d) {
  p = PutInt(Put(p, "{\"tick\":"), tick);
  p = PutInt(Put(p, ",\"count\":"), d.m_count);
  p = d.m_cleared ? Put(p, ",\"cleared\":true") : Put(p, ",\"cleared\":false");
  p = PutInt(Put(p, ",\"mateA\":"), d.m_mateA);
  p = PutInt(Put(p, ",\"mateB\":"), d.m_mateB);
  p = Put(p, ",\"creatures\":[");
  int slot = 0;
  for (int i = 0; i < kCreatures; ++i) {
    if (i) *p++ = ',';
    p = putDouble(Put(p, "{\"x\":"), slot++, d.m_x[i]);
    p = putDouble(Put(p, ",\"y\":"), slot++, d.m_y[i]);
    p = PutInt(Put(p, ",\"dir\":"), d.m_dir[i]);
    p = PutInt(Put(p, ",\"target\":"), d.m_target[i]);
    p = PutInt(Put(p, ",\"bearing\":"), d.m_bearing[i]);
    p = PutInt(Put(p, ",\"meals\":"), d.m_meals[i]);
    p = PutInt(Put(p, ",\"fed\":"), d.m_fed[i]);
    p = putDouble(Put(p, ",\"frailty\":"), slot++, d.m_frailty[i]);
    p = PutInt(Put(p, ",\"cooldown\":"), d.m_cooldown[i]);
    p = putGenes(Put(p, ",\"genes\":"), i, d.m_genes[i], slot);
    slot += kGenes;
    *p++ = '}';
  }
  p = Put(p, "],\"food\":[");
  for (int s = 0; s < kFoodSlots; ++s) {
    if (s) *p++ = ',';
    p = putFood(p, s, d.m_foodX[s], d.m_foodY[s], d.m_foodKind[s], slot);
    slot += 2;
  }
  return Put(p, "]}\n");
}

void TraceLines::append(std::string& out, long tick, const CGameDlg& dlg) {
  const size_t size = out.size();
  out.resize(size + kMaxLine);
  out.resize(static_cast<size_t>(write(&out[size], tick, dlg) - out.data()));
}

void AppendTraceLine(std::string& out, long tick, const CGameDlg& d) { TraceLines().append(out, tick, d); }

bool TraceFile::commit(std::string* error) {
  if (!m_out.isOpen()) return true;
  flush();
  return m_out.commit(error);
}

void TraceFile::add(long tick, const CGameDlg& dlg) {
  if (!m_out.isOpen()) return;
  // Lines are written in place in a buffer that is never cleared or shrunk, only filled.
  constexpr size_t kFlushAt = size_t{1} << 20;
  if (m_buffer.size() < kFlushAt + TraceLines::kMaxLine) m_buffer.resize(kFlushAt + TraceLines::kMaxLine);
  m_used = static_cast<size_t>(m_lines.write(m_buffer.data() + m_used, tick, dlg) - m_buffer.data());
  if (m_used > kFlushAt) flush();
}

void TraceFile::flush() {
  m_out.write(m_buffer.data(), m_used);
  m_used = 0;
}

}  // namespace lab
