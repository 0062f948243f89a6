// Reading the generated table (cp932_table.cpp): single bytes and pairs decode straight from
// it; encoding uses its inverse, built once, in which the first sequence of a code point in
// the table's order wins, then corrected by the table's few exceptions.
#include "framework/cp932.h"

#include <array>
#include <cstdint>

#include "framework/base/cp932_table.h"

namespace fw::cp932 {
namespace {

constexpr std::uint16_t kNoCharacter = 0xFFFF;  // in kSingleByte

// The index of a trail byte in a row, or -1 when the byte cannot be a trail.
int TrailIndex(unsigned char b) {
  if (b >= 0x40 && b <= 0x7E) return b - 0x40;
  if (b >= 0x80 && b <= 0xFC) return 63 + (b - 0x80);
  return -1;
}

int TrailByte(int index) { return index < 63 ? 0x40 + index : 0x80 + (index - 63); }

// The code point of a pair, or 0 when it is none.
std::uint16_t PairCodePoint(unsigned char lead, int trail) {
  const std::int32_t row = kLeadRow[lead];
  if (row > 0) return kPairRows[row - 1][trail];
  if (row < 0) return static_cast<std::uint16_t>(-row + trail);
  return 0;
}

// Lead bytes in the order their pairs claim a code point that several pairs decode to: byte
// order, but the IBM extensions (0xFA..0xFC) before NEC's selection of them (0xED, 0xEE).
std::array<int, 256> EncodingOrder(int* count) {
  std::array<int, 256> order{};
  int n = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (kLeadRow[lead] != 0 && lead != 0xED && lead != 0xEE) order[n++] = lead;
  }
  for (int lead : {0xED, 0xEE}) {
    if (kLeadRow[lead] != 0) order[n++] = lead;
  }
  *count = n;
  return order;
}

// For every BMP code point its bytes (one byte, or lead << 8 | trail); 0 for none, except
// that U+0000 is the byte 0.
struct EncodeTable {
  std::array<std::uint16_t, 0x10000> bytes{};
  EncodeTable() {
    for (int b = 255; b >= 0; --b) {
      if (kSingleByte[b] != kNoCharacter) bytes[kSingleByte[b]] = static_cast<std::uint16_t>(b);
    }
    int leads = 0;
    const std::array<int, 256> order = EncodingOrder(&leads);
    for (int i = 0; i < leads; ++i) {
      const int lead = order[static_cast<std::size_t>(i)];
      for (int t = 0; t < kTrails; ++t) {
        const std::uint16_t cp = PairCodePoint(static_cast<unsigned char>(lead), t);
        if (cp != 0 && bytes[cp] == 0) {
          bytes[cp] = static_cast<std::uint16_t>(lead << 8 | TrailByte(t));
        }
      }
    }
    for (std::size_t i = 0; i < kEncodeExceptionCount; ++i) {
      bytes[kEncodeExceptions[i].codePoint] = kEncodeExceptions[i].bytes;
    }
  }
};

const EncodeTable& Encoder() {
  static const EncodeTable table;
  return table;
}

}  // namespace

int Decode(const unsigned char* bytes, std::size_t size, char32_t* codePoint) {
  if (size == 0) return 0;
  const std::uint16_t single = kSingleByte[bytes[0]];
  if (single != kNoCharacter) {
    *codePoint = single;
    return 1;
  }
  if (size < 2) return 0;
  const int trail = TrailIndex(bytes[1]);
  if (trail < 0) return 0;
  const std::uint16_t cp = PairCodePoint(bytes[0], trail);
  if (cp == 0) return 0;
  *codePoint = cp;
  return 2;
}

int Encode(char32_t codePoint, unsigned char out[2]) {
  if (codePoint > 0xFFFF) return 0;
  if (codePoint == 0) {
    out[0] = 0;
    return kSingleByte[0] == 0 ? 1 : 0;
  }
  const std::uint16_t b = Encoder().bytes[codePoint];
  if (b == 0) return 0;
  if (b < 0x100) {
    out[0] = static_cast<unsigned char>(b);
    return 1;
  }
  out[0] = static_cast<unsigned char>(b >> 8);
  out[1] = static_cast<unsigned char>(b & 0xFF);
  return 2;
}

}  // namespace fw::cp932
