// The program's CP932 table against Windows' code page 932 (MultiByteToWideChar and
// WideCharToMultiByte, strict: no best fit, no default character), on every single byte,
// every pair and every BMP code point. The table was made from glibc's converter; the two
// agree on every character but a few, listed here, where the table keeps glibc's answer on
// purpose:
// - Windows reads the byte 0x80 as U+0080 and writes U+0080 and U+F8F0..U+F8F3 as the bytes
//   0x80, 0xA0, 0xFD, 0xFE, 0xFF: stand-ins for bytes that carry no character in CP932. The
//   score file reads those bytes as unreadable (U+FFFD) on every system.
// - glibc also writes nine characters that Windows' strict table has no form for, each as
//   the CP932 character a Japanese input method on Linux means by it (the yen sign as 0x5C,
//   the wave dash as 0x8160, ...); Windows' best-fit conversion does the same for such
//   look-alikes.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "framework/cp932.h"

namespace {

constexpr long kNone = -1;

// Windows' reading of exactly these bytes as one character, or kNone.
long WindowsDecodes(const unsigned char* bytes, int n) {
  wchar_t wide[4];
  const int got = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), n, wide, 4);
  return got == 1 ? static_cast<long>(wide[0]) : kNone;
}

long TableDecodes(const unsigned char* bytes, int n) {
  char32_t cp = 0;
  return fw::cp932::Decode(bytes, static_cast<std::size_t>(n), &cp) == n ? static_cast<long>(cp) : kNone;
}

// One byte, or lead << 8 | trail; kNone when there is no CP932 form.
long WindowsEncodes(wchar_t c) {
  char out[4];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return kNone;
  const auto* b = reinterpret_cast<const unsigned char*>(out);
  return n == 1 ? b[0] : (b[0] << 8 | b[1]);
}

long TableEncodes(char32_t c) {
  unsigned char out[2];
  const int n = fw::cp932::Encode(c, out);
  return n == 0 ? kNone : n == 1 ? out[0] : (out[0] << 8 | out[1]);
}

TEST(Cp932OnWindows, EveryByteAndPairReadsAsWindowsReadsIt) {
  std::map<long, long> differences;  // bytes -> what Windows reads
  int characters = 0;
  for (int first = 0; first < 256; ++first) {
    const unsigned char single[1] = {static_cast<unsigned char>(first)};
    const long windows = WindowsDecodes(single, 1);
    if (windows != TableDecodes(single, 1)) differences[first] = windows;
    if (windows != kNone) ++characters;
    for (int second = 0; second < 256; ++second) {
      const unsigned char pair[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
      const long win = WindowsDecodes(pair, 2);
      if (win != TableDecodes(pair, 2)) differences[first << 8 | second] = win;
      if (win != kNone) ++characters;
    }
  }
  const std::map<long, long> expected = {{0x80, 0x0080}};
  EXPECT_EQ(differences, expected);
  EXPECT_GT(characters, 9000);
}

TEST(Cp932OnWindows, EveryCodePointWritesAsWindowsWritesIt) {
  std::map<long, long> differences;  // code point -> Windows' bytes
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const long windows = WindowsEncodes(static_cast<wchar_t>(c));
    if (windows != TableEncodes(c)) differences[static_cast<long>(c)] = windows;
  }
  const std::map<long, long> expected = {
      // Windows' stand-ins for bytes without a character.
      {0x0080, 0x80}, {0xF8F0, 0xA0}, {0xF8F1, 0xFD}, {0xF8F2, 0xFE}, {0xF8F3, 0xFF},
      // Look-alikes that the table writes as their CP932 character and Windows' strict table refuses.
      {0x00A2, kNone}, {0x00A3, kNone}, {0x00A5, kNone}, {0x00AC, kNone}, {0x2014, kNone},
      {0x2016, kNone}, {0x203E, kNone}, {0x2212, kNone}, {0x301C, kNone},
  };
  EXPECT_EQ(differences, expected);
  // What the table writes for the look-alikes: the characters Windows reads those bytes as.
  const std::pair<char32_t, wchar_t> kLookAlikes[] = {
      {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00A5, L'\\'}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
      {0x2016, 0x2225}, {0x203E, L'~'}, {0x2212, 0xFF0D}, {0x301C, 0xFF5E},
  };
  for (const auto& [c, windowsChar] : kLookAlikes) {
    unsigned char out[2];
    const int n = fw::cp932::Encode(c, out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(WindowsDecodes(out, n), static_cast<long>(windowsChar)) << std::hex << static_cast<long>(c);
  }
}

}  // namespace
