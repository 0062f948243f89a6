// Writes framework/base/cp932_table.cpp, the program's own CP932 table, from the C
// library's CP932 converter (glibc's iconv), so that no platform needs iconv at run time:
//   g++ -O2 tools/make_cp932_table.cpp -o make_cp932_table && ./make_cp932_table > framework/base/cp932_table.cpp
// The decoding side is the full table: every single byte and every lead/trail pair. The
// encoding side is its inverse, the first byte sequence (in byte order) of each code point,
// corrected by a short list of exceptions where the converter picks another sequence, or
// encodes a code point that no sequence decodes to.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kTrails = 188;  // 0x40..0x7E, 0x80..0xFC

int TrailByte(int index) { return index < 63 ? 0x40 + index : 0x80 + (index - 63); }
bool IsLeadByte(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The one code point `bytes` decode to, as a whole; -1 when they are not one character.
long Decode(iconv_t cd, const unsigned char* bytes, std::size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  std::size_t inLeft = n;
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      outPtr - out != 4) {
    return -1;
  }
  std::uint32_t cp;
  std::memcpy(&cp, out, 4);
  return cp;
}

// The CP932 bytes of one code point (high byte first in a two-byte value); 0 when none.
unsigned Encode(iconv_t cd, std::uint32_t cp) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in4[4];
  std::memcpy(in4, &cp, 4);
  char* in = in4;
  std::size_t inLeft = 4;
  unsigned char out[8];
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
  const long n = outPtr - reinterpret_cast<char*>(out);
  if (n == 1) return out[0];
  if (n == 2) return static_cast<unsigned>(out[0] << 8 | out[1]);
  return 0;
}

// The lead bytes in the order cp932.cpp prefers them when several pairs decode to one code
// point: byte order, except that the IBM extensions (0xFA..0xFC) come before NEC's selection
// of them (0xED, 0xEE), as Microsoft's table has it.
std::vector<int> EncodingOrder() {
  std::vector<int> order;
  for (int lead = 0; lead < 256; ++lead) {
    if (IsLeadByte(lead) && lead != 0xED && lead != 0xEE) order.push_back(lead);
  }
  order.push_back(0xED);
  order.push_back(0xEE);
  return order;
}

}  // namespace

int main() {
  iconv_t dec = iconv_open("UTF-32LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-32LE");
  if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_cp932_table: this C library has no CP932 converter\n");
    return 1;
  }
  std::printf(
      "// The program's own CP932 table, made by tools/make_cp932_table.cpp from glibc's CP932\n"
      "// converter; do not edit. See framework/base/cp932.cpp for how it is read.\n"
      "#include \"framework/base/cp932_table.h\"\n\n"
      "namespace fw::cp932 {\n\n");

  // Single bytes: the code point, or 0xFFFF for a byte that is no character on its own.
  std::printf("const std::uint16_t kSingleByte[256] = {\n");
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const long cp = Decode(dec, &byte, 1);
    std::printf("%s0x%04lX,%s", b % 12 == 0 ? "    " : " ", cp < 0 ? 0xFFFFL : cp, b % 12 == 11 || b == 255 ? "\n" : "");
  }
  std::printf("};\n\n");

  // Pairs, one row of 188 trails per lead byte; 0 where the pair is no character. A row that
  // runs through consecutive code points is given by its first one alone.
  std::map<unsigned, std::uint32_t> firstDecoder;  // code point -> first sequence
  std::vector<int> rowIndex(256, -1), linearStart(256, 0);
  std::vector<std::vector<std::uint16_t>> rows;
  for (int lead = 0; lead < 256; ++lead) {
    if (!IsLeadByte(lead)) continue;
    std::vector<std::uint16_t> row(kTrails, 0);
    bool any = false;
    for (int t = 0; t < kTrails; ++t) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(TrailByte(t))};
      const long cp = Decode(dec, pair, 2);
      if (cp <= 0) continue;
      if (cp > 0xFFFF) {
        std::fprintf(stderr, "make_cp932_table: %02X%02X decodes beyond the BMP\n", pair[0], pair[1]);
        return 1;
      }
      row[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(cp);
      any = true;
    }
    if (!any) continue;
    bool linear = true;
    for (int t = 1; t < kTrails && linear; ++t) linear = row[static_cast<std::size_t>(t)] == row[0] + t;
    if (linear) {
      linearStart[static_cast<std::size_t>(lead)] = row[0];
    } else {
      rowIndex[static_cast<std::size_t>(lead)] = static_cast<int>(rows.size());
      rows.push_back(row);
    }
  }
  std::printf("const std::uint16_t kPairRows[][kTrails] = {\n");
  for (int lead = 0; lead < 256; ++lead) {
    const int r = rowIndex[static_cast<std::size_t>(lead)];
    if (r < 0) continue;
    std::printf("    {  // lead 0x%02X\n", lead);
    const std::vector<std::uint16_t>& row = rows[static_cast<std::size_t>(r)];
    for (int t = 0; t < kTrails; ++t) {
      std::printf("%s0x%04X,%s", t % 12 == 0 ? "        " : " ", row[static_cast<std::size_t>(t)],
                  t % 12 == 11 || t == kTrails - 1 ? "\n" : "");
    }
    std::printf("    },\n");
  }
  std::printf("};\n\n");
  std::printf("// Per lead byte: 1 + its row in kPairRows, or -(the first code point) of a consecutive row,\n"
              "// or 0 when no pair starts with it.\n");
  std::printf("const std::int32_t kLeadRow[256] = {\n");
  for (int lead = 0; lead < 256; ++lead) {
    const int r = rowIndex[static_cast<std::size_t>(lead)];
    const long v = r >= 0 ? r + 1 : -static_cast<long>(linearStart[static_cast<std::size_t>(lead)]);
    std::printf("%s%ld,%s", lead % 16 == 0 ? "    " : " ", v, lead % 16 == 15 ? "\n" : "");
  }
  std::printf("};\n\n");

  // The inverse as cp932.cpp builds it: single bytes first, then pairs in EncodingOrder(),
  // the first sequence of a code point wins.
  std::map<std::uint32_t, unsigned> inverse;
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const long cp = Decode(dec, &byte, 1);
    if (cp >= 0) inverse.emplace(static_cast<std::uint32_t>(cp), static_cast<unsigned>(b));
  }
  for (int lead : EncodingOrder()) {
    for (int t = 0; t < kTrails; ++t) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(TrailByte(t))};
      const long cp = Decode(dec, pair, 2);
      if (cp > 0) inverse.emplace(static_cast<std::uint32_t>(cp), static_cast<unsigned>(lead << 8 | TrailByte(t)));
    }
  }
  std::printf("// Where encoding is not that inverse: {code point, bytes (0 = none)}, by code point.\n");
  std::printf("const EncodeException kEncodeExceptions[] = {\n");
  int exceptions = 0;
  for (std::uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const unsigned bytes = Encode(enc, cp);
    auto it = inverse.find(cp);
    const unsigned expected = it == inverse.end() ? 0 : it->second;
    if (bytes != expected) {
      std::printf("%s{0x%04X, 0x%04X},%s", exceptions % 4 == 0 ? "    " : " ", cp, bytes, exceptions % 4 == 3 ? "\n" : "");
      ++exceptions;
    }
  }
  if (exceptions % 4 != 0) std::printf("\n");
  std::printf("};\nconst std::size_t kEncodeExceptionCount = %d;\n\n", exceptions);
  for (std::uint32_t cp = 0x10000; cp < 0x110000; ++cp) {
    if (Encode(enc, cp) != 0) {
      std::fprintf(stderr, "make_cp932_table: U+%X encodes, beyond the BMP\n", cp);
      return 1;
    }
  }
  std::printf("}  // namespace fw::cp932\n");
  iconv_close(dec);
  iconv_close(enc);
  return 0;
}
