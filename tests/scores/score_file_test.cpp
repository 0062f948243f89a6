// The bytes of "seiseki.sco": reading records, building the 640-byte image, forming entries
// and the CP932 form of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score_bytes.h"
#include "scores/score_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

using scoretest::Entry;
using scoretest::kBlankRecord;
using scoretest::Record;

// An image of whole records, as they stand.
Bytes Image(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return Bytes(all.begin(), all.end());
}

std::vector<std::string> Parse(const Bytes& image) {
  return scores::ParseScoreFile(image.data(), image.size());
}

std::vector<std::string> Blanks(int n) { return std::vector<std::string>(n, kBlankRecord); }

TEST(ScoreFile, ReadsRecordsAsTheirTextsInFileOrder) {
  std::vector<std::string> full;
  std::vector<std::string> fullTexts;
  for (int i = 0; i < 20; ++i) {
    full.push_back(Record(Entry(100 + i, "name" + std::to_string(i))));
    fullTexts.push_back(Entry(100 + i, "name" + std::to_string(i)));
  }
  std::vector<std::string> spaced = Blanks(20);
  spaced[3] = Record(" 0001....hidden");
  spaced[4] = Record("0002....shown");
  spaced[7] = std::string(" 0003....also hidden, no NUL at all");
  spaced[7].resize(32, 'x');
  std::vector<std::string> noNul = Blanks(20);
  noNul[0] = std::string(32, 'A');  // byte 31 is not NUL either: text stops at byte 30
  noNul[1] = "0001...." + std::string(23, 'b') + "Z";
  std::vector<std::string> nulFirst = Blanks(20);
  nulFirst[2] = Record("");
  std::vector<std::string> afterNul = Blanks(20);
  afterNul[0] = std::string("0005....ab") + std::string(1, '\0') + "junk after the NUL!!!";
  afterNul[0].resize(32, 'q');
  std::vector<std::string> shortFile = {Record("0010....a"), Record("0011....b")};
  std::vector<std::string> longFile = full;
  longFile.push_back(Record("0000....past the end"));
  std::vector<std::string> japanese = Blanks(20);
  japanese[0] = Record("0042....\x82\xa0\x82\xa2\xb1");  // あい and a half-width ｱ
  std::vector<std::string> invalid = Blanks(20);
  invalid[0] = Record("0001....\x81\x20" "a\x80" "b\xff");
  invalid[1] = Record("0002....\x82");  // a lead byte with nothing after it

  struct Case {
    const char* label;
    Bytes image;
    std::vector<std::string> expected;
  };
  Bytes partial = Image(shortFile);
  partial.insert(partial.end(), {'0', '0', '1', '2'});  // a torn third record
  const std::vector<Case> cases = {
      {"blank file", Image(Blanks(20)), {}},
      {"full file", Image(full), fullTexts},
      {"records that begin with a space", Image(spaced), {"0002....shown"}},
      {"records without a NUL", Image(noNul), {std::string(31, 'A'), "0001...." + std::string(23, 'b')}},
      {"record that begins with NUL", Image(nulFirst), {""}},
      {"bytes after the NUL", Image(afterNul), {"0005....ab"}},
      {"short file", Image(shortFile), {"0010....a", "0011....b"}},
      {"short file ending in a torn record", partial, {"0010....a", "0011....b"}},
      {"empty file", Bytes(), {}},
      {"longer file", Image(longFile), fullTexts},
      {"CP932 names", Image(japanese), {"0042....あいｱ"}},
      {"invalid CP932 bytes", Image(invalid), {"0001....\xEF\xBF\xBD a\xEF\xBF\xBD" "b\xEF\xBF\xBD", "0002....\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Parse(c.image), c.expected);
  }
}

TEST(ScoreFile, BuildsTwentyRecordsOfThirtyTwoBytes) {
  const Bytes empty = scores::BuildBoard({});
  EXPECT_EQ(empty, Image(Blanks(20)));

  const std::vector<std::string> texts = {"0007....a", "0123...." + std::string(23, ' ')};
  const Bytes image = scores::BuildBoard(texts);
  std::vector<std::string> expected = Blanks(20);
  expected[0] = Record("0007....a");
  expected[1] = "0123...." + std::string(23, ' ') + std::string(1, '\0');
  EXPECT_EQ(image, Image(expected));

  // A list never holds more than 20; if it did, the rest would have no place in the file.
  const Bytes over = scores::BuildBoard(std::vector<std::string>(25, "0001....x"));
  EXPECT_EQ(over.size(), 640u);
  EXPECT_EQ(Parse(over).size(), 20u);
}

// Records whose bytes a round trip through Unicode would change: an NEC-selected IBM
// extension character (0xEEE0, which CP932 writes back as the IBM one, 0xFBFC), the NEC
// row-13 symbols 0x879A and 0x8790 (written back as 0x81E6 and 0x81E0), and bytes that do
// not decode at all. In count order, so that this is also the list's order.
std::vector<std::string> OddRecords() {
  const std::vector<std::string> names = {
      "\xee\xe0",           "\x87\x9a\x87\x90",       "\x85\x40\xfd\xfe\xff", "\x80\xa0",
      "ab\x82",             "\xed\x40\xee\xec",       "\x87\x40\x87\x54",     "\xfa\x40\xfa\x55",
      "\x81\x20\x82",       "\xeb\x9f\x7f",           "\xfc\x4b",             "\x82\xa0\x82\xa2",
  };
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) {
    std::string name = names[static_cast<size_t>(i) % names.size()];
    if (i % 3 == 0) name.resize(23, ' ');  // a whole entry, 31 bytes, no NUL
    records.push_back(Entry(100 + 10 * i, "").substr(0, 8) + name);
  }
  return records;
}

TEST(ScoreFile, KeepsEveryRecordsBytesAsRead) {
  std::vector<std::string> records;
  for (const std::string& r : OddRecords()) records.push_back(Record(r));
  // A record written by someone else: spaces and junk after its NUL, no NUL at byte 31.
  records[5] = std::string("0150....\xee\xe0") + std::string(1, '\0') + "junk";
  records[5].resize(32, '\xee');
  const Bytes image = Image(records);
  EXPECT_EQ(scores::ReadRecords(image.data(), image.size())[0], OddRecords()[0]);
  EXPECT_EQ(scores::ReadRecords(image.data(), image.size())[5], "0150....\xee\xe0");

  // Written back, every well-formed record keeps its bytes; the other one is made well formed.
  const Bytes again = scores::BuildBoard(scores::ReadRecords(image.data(), image.size()));
  std::vector<std::string> expected;
  for (const std::string& r : OddRecords()) expected.push_back(Record(r));
  expected[5] = Record("0150....\xee\xe0");
  EXPECT_EQ(again, Image(expected));
}

TEST(ScoreFile, AnEntryChangesOnlyItsOwnRecordAndTheOneThatFallsOff) {
  const std::vector<std::string> old = OddRecords();
  struct Case {
    const char* label;
    std::vector<std::string> board;
    std::string entry;
    std::vector<std::string> expected;
  };
  std::vector<std::string> full = old;
  full.pop_back();
  full.insert(full.begin() + 3, Entry(125, "new"));
  std::vector<std::string> last = old;
  last.back() = Entry(9000, "worst");
  std::vector<std::string> few(old.begin(), old.begin() + 4);
  std::vector<std::string> fewAfter = few;
  fewAfter.push_back(Entry(9000, "worst"));
  // Unsorted on the disk: the list's order is what is written.
  std::vector<std::string> shuffled = old;
  std::swap(shuffled[0], shuffled[19]);
  // Equal texts keep the order they came in; the new one goes after them.
  const std::vector<std::string> ties = {"0005....a", "0005....a", "0001....b"};
  const std::vector<Case> cases = {
      {"full board", old, Entry(125, "new"), full},
      {"higher than all", old, Entry(9000, "worst"), last},
      {"room left", few, Entry(9000, "worst"), fewAfter},
      {"unsorted", shuffled, Entry(125, "new"), full},
      {"ties", ties, "0005....a", {"0001....b", "0005....a", "0005....a", "0005....a"}},
      {"empty board", {}, Entry(1, "x"), {Entry(1, "x")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(scores::EnterRecord(c.board, c.entry), c.expected);
  }
  // As bytes: the new record in its place, everything before it as it was, everything after
  // it one record later, and the old 20th gone.
  const Bytes before = scores::BuildBoard(old);
  const Bytes after = scores::BuildBoard(scores::EnterRecord(old, Entry(125, "new")));
  const long r = 32;
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 3 * r, after.begin()));
  EXPECT_EQ(std::string(after.begin() + 3 * r, after.begin() + 4 * r), Record(Entry(125, "new")));
  EXPECT_TRUE(std::equal(before.begin() + 3 * r, before.begin() + 19 * r, after.begin() + 4 * r));
}

TEST(ScoreEntry, IsFourDigitsFourStopsAndTwentyThreeNameBytes) {
  struct Case {
    int count;
    std::string name;
    std::string expected;  // UTF-8
    const char* label;
  };
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const std::vector<Case> cases = {
      {123, "", "0123...." + std::string(23, ' '), "empty name"},
      {123, thirty, "0123....abcdefghijklmnopqrstuvw", "30-byte name keeps 23"},
      {7, "Taro", "0007....Taro" + std::string(19, ' '), "short name padded"},
      {0, "x", "0000....x" + std::string(22, ' '), "zero"},
      {9997, "", "9997...." + std::string(23, ' '), "highest count"},
      // 12 double-byte characters are 24 bytes: the 12th does not fit and is not split.
      {1, "あいうえおかきくけこさし", "0001....あいうえおかきくけこさ ", "double-byte cut"},
      // One byte plus eleven double-byte characters fill the 23 bytes exactly.
      {1, "aあいうえおかきくけこさし", "0001....aあいうえおかきくけこさ", "exact fit"},
      {1, "ｱｲｳ", "0001....ｱｲｳ" + std::string(20, ' '), "half-width katakana are single bytes"},
      {1, "😀한é", "0001....???" + std::string(20, ' '), "characters CP932 cannot hold"},
      {1, std::string("a\xff\xc3") + "b", "0001....a??b" + std::string(19, ' '), "malformed UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string entry = scores::MakeEntry(c.count, c.name);
    EXPECT_EQ(entry.size(), 31u);
    EXPECT_EQ(scores::FromCp932(entry), c.expected);
    EXPECT_EQ(scores::ToCp932(c.expected), entry);
  }
}

TEST(ScoreEntry, RecordBytesForCount123) {
  const Bytes empty = scores::BuildBoard({scores::MakeEntry(123, "")});
  EXPECT_EQ(std::string(empty.begin(), empty.begin() + 32),
            std::string("0123....") + std::string(23, ' ') + std::string(1, '\0'));
  const Bytes named = scores::BuildBoard({scores::MakeEntry(123, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234")});
  EXPECT_EQ(std::string(named.begin(), named.begin() + 32),
            std::string("0123....ABCDEFGHIJKLMNOPQRSTUVW") + std::string(1, '\0'));
  const Bytes kanji = scores::BuildBoard({scores::MakeEntry(123, "山田太郎")});
  EXPECT_EQ(std::string(kanji.begin(), kanji.begin() + 32),
            std::string("0123....\x8e\x52\x93\x63\x91\xbe\x98\x59") + std::string(15, ' ') +
                std::string(1, '\0'));
}

TEST(Cp932, ConvertsBothWaysAndMarksWhatItCannotCarry) {
  EXPECT_EQ(scores::ToCp932("あA"), "\x82\xa0" "A");
  EXPECT_EQ(scores::FromCp932("\x82\xa0" "A"), "あA");
  EXPECT_EQ(scores::ToCp932(std::string("a\0b", 3)), "a?b");  // a NUL would end the record's text
  EXPECT_EQ(scores::ToCp932("あいう", 5), "\x82\xa0\x82\xa2");
  EXPECT_EQ(scores::ToCp932("あいう", 1), "");
  EXPECT_EQ(scores::FromCp932("\xfd\xfe"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
