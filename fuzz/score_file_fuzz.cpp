// The score file reader on arbitrary bytes: whatever "seiseki.sco" holds, reading it never
// fails, and writing back what was read gives a well-formed 640-byte board that holds the same
// record bytes; an entry changes nothing on it but its own record and the one it pushes off.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "scores/score_file.h"

using fuzz::Require;

namespace {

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
  const std::vector<std::string> read = scores::ReadRecords(data, size);
  Require(read.size() <= static_cast<std::size_t>(scores::kRecords), "at most 20 texts");
  for (const std::string& text : read) {
    Require(text.find('\0') == std::string::npos, "a text holds no NUL");
    Require(text.size() <= static_cast<std::size_t>(scores::kTextBytes), "a text is at most 31 bytes");
  }
  const std::vector<std::string> shown = scores::ParseScoreFile(data, size);
  Require(shown.size() == read.size(), "every record read is shown");
  for (std::size_t i = 0; i < read.size(); ++i) {
    Require(shown[i] == scores::FromCp932(read[i]), "a record shows as its CP932 reading");
  }

  // Written back, every record keeps its bytes, whatever they are, and the board is well formed.
  const std::vector<unsigned char> image = scores::BuildBoard(read);
  RequireWellFormed(image, read.size());
  Require(scores::ReadRecords(image.data(), image.size()) == read, "every record comes back byte for byte");
  Require(scores::BuildBoard(scores::ReadRecords(image.data(), image.size())) == image,
          "a written board writes back unchanged");

  // An entry changes the board by itself and, on a full board, by the last record in list order.
  const std::string entry = "5000....fuzz" + std::string(19, ' ');
  std::vector<std::string> sorted = read;
  scores::SortRecords(&sorted);
  const std::vector<std::string> entered = scores::EnterRecord(read, entry);
  Require(entered.size() == std::min<std::size_t>(read.size() + 1, scores::kRecords), "an entry adds one place");
  for (std::size_t i = 1; i < entered.size(); ++i) {
    Require(scores::FromCp932(entered[i - 1]) <= scores::FromCp932(entered[i]), "the board is in list order");
  }
  std::vector<std::string> without = entered;
  bool found = false;
  for (std::size_t i = without.size(); i-- > 0;) {
    if (without[i] == entry) {
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
      break;
    }
  }
  Require(found, "the entry is on the board");
  if (sorted.size() == static_cast<std::size_t>(scores::kRecords)) sorted.pop_back();
  Require(without == sorted, "every other record stays, as it was");
  return 0;
}
