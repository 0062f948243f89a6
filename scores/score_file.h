// The layout of "seiseki.sco" and the CP932 form of its texts, as pure functions of bytes, so
// the reader can be tested and fuzzed without a window or a file. Texts in the program are
// UTF-8; everything in a record is CP932, converted here and nowhere else.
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

// The texts of the non-blank records, in file order, as UTF-8. Reads the first 640 bytes;
// a shorter image is its whole records followed by blank ones.
std::vector<std::string> ParseScoreFile(const unsigned char* data, std::size_t size);
// The 640-byte image of a list: its first 20 texts (UTF-8) in order, then blank records.
std::vector<unsigned char> BuildScoreFile(const std::vector<std::string>& texts);

// The entry for a count and a typed name (UTF-8), as UTF-8: four digits, four full stops and
// the name cut to the whole characters that fit in 23 CP932 bytes, padded with spaces.
std::string MakeEntry(int count, const std::string& name);

}  // namespace scores
