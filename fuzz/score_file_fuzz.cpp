// The score file reader on arbitrary bytes: whatever "seiseki.sco" holds, reading it never
// fails, and writing back what was read gives a well-formed 640-byte board that reads as the
// same texts; a board the program wrote reads and writes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "scores/score_file.h"

using fuzz::Require;

namespace {

const char kUnreadable[] = "\xEF\xBF\xBD";  // U+FFFD, what a byte CP932 has no reading for reads as

// What a text read from the file becomes once written and read again: a byte that read as
// U+FFFD has no CP932 form and is written as "?". Nothing else may change.
std::string Rewritten(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, kUnreadable) == 0) {
      out += '?';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void RequireWellFormed(const std::vector<unsigned char>& image, std::size_t texts) {
  Require(image.size() == static_cast<std::size_t>(scores::kFileBytes), "a board is 640 bytes");
  for (int r = 0; r < scores::kRecords; ++r) {
    const unsigned char* record = image.data() + r * scores::kRecordBytes;
    Require(record[scores::kRecordBytes - 1] == '\0', "byte 31 of every record is NUL");
    if (static_cast<std::size_t>(r) >= texts) {
      for (int b = 0; b < scores::kTextBytes; ++b) Require(record[b] == ' ', "records past the list are blank");
      continue;
    }
    Require(record[0] != ' ', "a text never begins with a space, or it would read as blank");
    bool ended = false;
    for (int b = 0; b < scores::kTextBytes; ++b) {
      if (ended) {
        Require(record[b] == ' ', "after the NUL a text is padded with spaces");
      } else if (record[b] == '\0') {
        ended = true;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> read = scores::ParseScoreFile(data, size);
  Require(read.size() <= static_cast<std::size_t>(scores::kRecords), "at most 20 texts");
  for (const std::string& text : read) Require(text.find('\0') == std::string::npos, "a text holds no NUL");

  const std::vector<unsigned char> image = scores::BuildScoreFile(read);
  RequireWellFormed(image, read.size());
  const std::vector<std::string> again = scores::ParseScoreFile(image.data(), image.size());
  Require(again.size() == read.size(), "every text read comes back, none is lost, none appears");
  for (std::size_t i = 0; i < read.size(); ++i) {
    Require(again[i] == Rewritten(read[i]), "a text comes back as it was read");
  }

  // What the program wrote is a fixed point: it reads and writes back byte for byte.
  Require(scores::BuildScoreFile(again) == image, "a written board writes back unchanged");
  return 0;
}
