// The score file's CP932 conversion against glibc's converter used the way the score file
// always used it: a byte that starts no character reads as U+FFFD and the reading goes on
// at the next byte; a character without a CP932 form, and each byte of malformed UTF-8,
// writes as "?".
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

#include "scores/score_file.h"
#include "support/glibc_cp932.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// The reading, streamed through iconv as a whole, one unreadable byte skipped at a time.
std::string ReferenceFromCp932(const std::string& bytes) {
  static const glibc_cp932::Converter decoder("UTF-8", "CP932");
  std::string result;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // The longest readable run from here, then one unreadable byte.
    std::size_t end = bytes.size();
    std::string out;
    while (!decoder.Convert(bytes.substr(at, end - at), &out) && end > at) {
      --end;
      out.clear();
    }
    // iconv stops at the first bad byte; what it wrote before is what the run reads as.
    // Prefixes shrink until the whole prefix converts: that prefix is the run.
    result += out;
    at = end;
    if (at < bytes.size()) {
      result += kReplacement;
      ++at;
    }
  }
  return result;
}

std::string ReferenceEncodeCharacter(const std::string& utf8) {
  static const glibc_cp932::Converter encoder("CP932", "UTF-8");
  std::string out;
  if (!encoder.Convert(utf8, &out) || out.empty()) return "?";
  return out;
}

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(Cp932Reading, EveryByteAndPairReadsAsThroughGlibc) {
  for (int first = 0; first < 256; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(scores::FromCp932(single), ReferenceFromCp932(single)) << first;
    for (int second = 1; second < 256; ++second) {
      const std::string pair = single + static_cast<char>(second);
      ASSERT_EQ(scores::FromCp932(pair), ReferenceFromCp932(pair)) << first << " " << second;
    }
  }
}

TEST(Cp932Reading, MixedRecordsReadAsThroughGlibc) {
  // Bytes drawn mostly from lead and trail ranges, so that cut and broken pairs are common.
  std::mt19937 random(932);
  const unsigned char pool[] = {0x20, 0x41, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x85, 0x9F, 0xA0, 0xA1, 0xB1,
                                0xDF, 0xE0, 0xEB, 0xED, 0xEF, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF, 0x40, 0xA0, 0x9F};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1), length(1, 31);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    for (std::size_t n = length(random); n > 0; --n) bytes += static_cast<char>(pool[pick(random)]);
    ASSERT_EQ(scores::FromCp932(bytes), ReferenceFromCp932(bytes)) << i;
  }
}

TEST(Cp932Writing, EveryCodePointWritesAsThroughGlibc) {
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::string utf8 = Utf8(cp);
    ASSERT_EQ(scores::ToCp932(utf8), ReferenceEncodeCharacter(utf8)) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Cp932Writing, MalformedUtf8WritesAQuestionMarkPerByteOrSequence) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"\x80", "?"},                       // a stray continuation byte
      {"\xC3", "?"},                       // cut short
      {"\xC0\xAF", "??"},                  // a lead byte no sequence has
      {"\xE0\x80\xAF", "?"},               // overlong, but well shaped: one character that is none
      {"\xED\xA0\x80", "?"},               // a surrogate
      {"\xF4\x90\x80\x80", "?"},           // past U+10FFFF
      {"\xE3\x81\x82\xFF\xE3\x81", "\x82\xA0???"},  // each byte of the cut sequence too
  };
  for (const Case& c : cases) EXPECT_EQ(scores::ToCp932(c.utf8), c.cp932) << c.utf8;
  // The same forms as glibc gives them, for each well-shaped one.
  for (const char* shaped : {"\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(scores::ToCp932(shaped), ReferenceEncodeCharacter(shaped));
  }
}

}  // namespace
