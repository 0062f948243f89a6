// Records of "seiseki.sco" and the CP932 conversion at the file boundary, through the
// framework's own CP932 table. Conversion goes one character at a time on the way out, so a
// cut never splits a double-byte character and an unmappable character costs exactly one "?".
#include "scores/score_file.h"

#include <algorithm>
#include <cstdio>

#include "framework/cp932.h"

namespace scores {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is malformed (a stray
// continuation byte, a bad lead byte, or a sequence cut short).
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  std::size_t n;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// The code point of a well-formed UTF-8 sequence of the given length; 0xFFFFFFFF for an
// overlong form or a surrogate, which no character has.
char32_t Utf8CodePoint(const char* utf8, std::size_t length) {
  static const unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = static_cast<unsigned char>(utf8[0]) & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFFFFFF;
  return cp;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | cp >> 6);
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // The table holds the BMP only.
    *out += static_cast<char>(0xE0 | cp >> 12);
    *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One UTF-8 character (already checked for shape) as CP932, or "?" when it has no CP932 form.
std::string EncodeCharacter(const char* utf8, std::size_t length) {
  if (length == 1) {
    // NUL would end the record's text early; every other ASCII byte is itself in CP932.
    return utf8[0] == '\0' ? std::string("?") : std::string(utf8, 1);
  }
  unsigned char out[2];
  const int n = fw::cp932::Encode(Utf8CodePoint(utf8, length), out);
  if (n == 0) return "?";
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

}  // namespace

std::string FromCp932(const std::string& bytes) {
  std::string result;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp;
    const int n = fw::cp932::Decode(in + i, bytes.size() - i, &cp);
    if (n == 0) {
      // No character starts here (or a lead byte at the very end): one byte is unreadable;
      // what follows it may well be.
      result += kReplacement;
      ++i;
      continue;
    }
    AppendUtf8(cp, &result);
    i += static_cast<std::size_t>(n);
  }
  return result;
}

std::string ToCp932(const std::string& utf8, std::size_t maxBytes) {
  std::string result;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t length = Utf8SequenceLength(utf8, i);
    const std::string piece = length == 0 ? std::string("?") : EncodeCharacter(&utf8[i], length);
    if (result.size() + piece.size() > maxBytes) break;
    result += piece;
    i += length == 0 ? 1 : length;
  }
  return result;
}

std::vector<std::string> ReadRecords(const unsigned char* data, std::size_t size) {
  std::vector<std::string> records;
  const std::size_t count = std::min<std::size_t>(size, kFileBytes) / kRecordBytes;
  for (std::size_t r = 0; r < count; ++r) {
    const unsigned char* record = data + r * kRecordBytes;
    if (record[0] == ' ') continue;
    const unsigned char* end = std::find(record, record + kTextBytes, '\0');
    records.emplace_back(record, end);
  }
  return records;
}

std::vector<std::string> ParseScoreFile(const unsigned char* data, std::size_t size) {
  std::vector<std::string> texts;
  for (const std::string& record : ReadRecords(data, size)) texts.push_back(FromCp932(record));
  return texts;
}

std::vector<unsigned char> BuildBoard(const std::vector<std::string>& records) {
  std::vector<unsigned char> image(kFileBytes, ' ');
  for (int r = 0; r < kRecords; ++r) {
    unsigned char* record = image.data() + r * kRecordBytes;
    record[kRecordBytes - 1] = '\0';
    if (static_cast<std::size_t>(r) >= records.size()) continue;
    const std::string& text = records[static_cast<std::size_t>(r)];
    const std::size_t length = std::min<std::size_t>(text.size(), kTextBytes);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), record);
    if (length < static_cast<std::size_t>(kTextBytes)) record[length] = '\0';
  }
  return image;
}

namespace {

// A record and the text the list shows for it, which is what the list sorts by.
struct Shown {
  std::string record;
  std::string text;
};

std::vector<Shown> ShownRecords(const std::vector<std::string>& records) {
  std::vector<Shown> shown;
  for (const std::string& record : records) shown.push_back({record, FromCp932(record)});
  return shown;
}

bool ShownBefore(const Shown& a, const Shown& b) { return a.text < b.text; }

}  // namespace

void SortRecords(std::vector<std::string>* records) {
  std::vector<Shown> shown = ShownRecords(*records);
  // Stable, as the list inserts an equal text after those already there.
  std::stable_sort(shown.begin(), shown.end(), ShownBefore);
  for (std::size_t i = 0; i < shown.size(); ++i) (*records)[i] = std::move(shown[i].record);
}

std::vector<std::string> EnterRecord(std::vector<std::string> records, const std::string& entry) {
  SortRecords(&records);
  if (records.size() >= static_cast<std::size_t>(kRecords)) records.resize(kRecords - 1);
  const Shown added{entry, FromCp932(entry)};
  std::vector<Shown> shown = ShownRecords(records);
  const auto at = std::upper_bound(shown.begin(), shown.end(), added, ShownBefore);
  records.insert(records.begin() + (at - shown.begin()), entry);
  return records;
}

std::string MakeEntry(int count, const std::string& name) {
  // The entry button is only usable with a count in 0..9997; the clamp just keeps the
  // digits at four whatever a caller passes.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", std::clamp(count, 0, 9999));
  std::string name932 = ToCp932(name, kNameBytes);
  name932.resize(kNameBytes, ' ');
  return std::string(digits) + "...." + name932;
}

}  // namespace scores
