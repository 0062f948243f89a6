// CP932 (the Japanese ANSI code page) one character at a time, from the program's own table,
// the same on every system: no iconv, no system code page. The table agrees with glibc's
// CP932 converter on every character, both ways.
#pragma once

#include <cstddef>

namespace fw::cp932 {

// The character at the start of bytes[0..size): its code point goes to *codePoint and the
// bytes it takes (1 or 2) are returned; 0 when the bytes there start no character (a byte
// that is no character, a lead byte without a valid trail, or one cut off at the end).
int Decode(const unsigned char* bytes, std::size_t size, char32_t* codePoint);

// The CP932 form of a code point in out (1 or 2 bytes, returned); 0 when it has none.
int Encode(char32_t codePoint, unsigned char out[2]);

}  // namespace fw::cp932
