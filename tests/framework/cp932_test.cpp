// The program's own CP932 table against glibc's converter, on every single byte, every
// lead/trail pair and every code point.
#include <gtest/gtest.h>

#include <string>

#include "framework/cp932.h"
#include "support/glibc_cp932.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    s += b;
  }
  return s;
}

// The table's reading of exactly these bytes as one character, or -1.
long TableDecodesWhole(const std::string& bytes) {
  char32_t cp = 0;
  const int n = fw::cp932::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &cp);
  return n == static_cast<int>(bytes.size()) ? static_cast<long>(cp) : -1;
}

TEST(Cp932Table, DecodesEverySingleByteAndEveryPairAsGlibcDoes) {
  int characters = 0;
  for (int first = 0; first < 256; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(TableDecodesWhole(single), glibc_cp932::DecodeOne(single)) << "byte " << Hex(single);
    if (glibc_cp932::DecodeOne(single) >= 0) ++characters;
    for (int second = 0; second < 256; ++second) {
      const std::string pair = single + static_cast<char>(second);
      const long expected = glibc_cp932::DecodeOne(pair);
      ASSERT_EQ(TableDecodesWhole(pair), expected) << "pair " << Hex(pair);
      if (expected >= 0) ++characters;
    }
  }
  // Every ASCII byte, the 63 half-width katakana, and the double-byte characters.
  EXPECT_EQ(characters, 128 + 63 + 9604);
}

TEST(Cp932Table, EncodesEveryCodePointAsGlibcDoes) {
  int encodable = 0;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    unsigned char out[2];
    const int n = fw::cp932::Encode(static_cast<char32_t>(cp), out);
    const std::string bytes(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    ASSERT_EQ(Hex(bytes), Hex(glibc_cp932::EncodeOne(cp))) << "U+" << std::hex << cp;
    if (n > 0) ++encodable;
  }
  EXPECT_EQ(encodable, 9406);
}

TEST(Cp932Table, StopsAtBytesThatStartNoCharacter) {
  struct Case {
    std::string bytes;
    int used;
    char32_t codePoint;
  };
  const Case cases[] = {
      {"A", 1, U'A'},
      {"\x82\xA0", 2, U'あ'},
      {"\xB1\x82", 1, U'ｱ'},     // a half-width katakana never leads
      {"\x82", 0, 0},            // a lead byte cut off at the end
      {"\x82\x20", 0, 0},        // a lead byte before a byte that cannot trail
      {"\x80", 0, 0},            // a byte that is no character
      {"\xF0\x40", 2, 0xE000},   // the user-defined area
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(fw::cp932::Decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &cp), c.used)
        << Hex(c.bytes);
    if (c.used > 0) {
      EXPECT_EQ(cp, c.codePoint) << Hex(c.bytes);
    }
  }
}

}  // namespace
