// The layout of "seiseki.sco" and the CP932 form of its texts, as pure functions of bytes, so
// the reader can be tested and fuzzed without a window or a file. Texts in the list are UTF-8;
// a record holds CP932 bytes, converted here for display and for a new entry, and nowhere else.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace scores {

constexpr int kRecords = 20;       // places on the board
constexpr int kRecordBytes = 32;   // text bytes 0..30, byte 31 always NUL
constexpr int kTextBytes = 31;     // the longest text a record holds
constexpr int kFileBytes = kRecords * kRecordBytes;
constexpr int kCountDigits = 4;    // 0000..9999, so that text order is count order
constexpr int kNameBytes = 23;     // CP932 bytes of the name in an entry (31 - 4 digits - 4 dots)

// CP932 bytes to UTF-8; a byte that does not start a valid character reads as U+FFFD.
std::string FromCp932(const std::string& bytes);
// UTF-8 to CP932; a character CP932 cannot hold becomes "?", and so does each byte of
// malformed UTF-8. Stops before the first character that would pass maxBytes, so a
// double-byte character is never split.
std::string ToCp932(const std::string& utf8, std::size_t maxBytes = std::string::npos);

// The text bytes of each non-blank record, as the file holds them, in file order: CP932 or
// anything else, up to the record's NUL and never beyond byte 30. Reads the first 640 bytes;
// a shorter image is its whole records followed by blank ones. A record is kept as these bytes
// from reading to writing, so that a save never changes another player's name.
std::vector<std::string> ReadRecords(const unsigned char* data, std::size_t size);
// The texts of the non-blank records, in file order, as UTF-8 for the list.
std::vector<std::string> ParseScoreFile(const unsigned char* data, std::size_t size);
// The 640-byte image of record texts (their bytes as they are): the first 20 in order, then
// blank records. A text longer than 31 bytes keeps its first 31.
std::vector<unsigned char> BuildBoard(const std::vector<std::string>& records);

// Records in the order the sorted list shows them: by their text as the list holds it, equal
// texts in the order they came.
void SortRecords(std::vector<std::string>* records);
// The board after an entry, as the list makes it: in list order, the last of a full board
// leaves, and the new record goes into its sorted place whatever its count.
std::vector<std::string> EnterRecord(std::vector<std::string> records, const std::string& entry);

// The entry for a count and a typed name (UTF-8), as the 31 CP932 bytes of its record: four
// digits, four full stops and the name cut to the whole characters that fit in 23 bytes,
// padded with spaces.
std::string MakeEntry(int count, const std::string& name);

}  // namespace scores
