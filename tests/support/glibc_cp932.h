// glibc's CP932 converter, one character at a time: the reference the program's own CP932
// table is checked against (the table was made from it by tools/make_cp932_table.cpp).
#pragma once

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace glibc_cp932 {

class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; false when iconv stops anywhere.
  bool Convert(const std::string& in, std::string* out) const {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buffer[64];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const bool done = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    out->assign(buffer, static_cast<std::size_t>(outPtr - buffer));
    return done;
  }

 private:
  iconv_t m_cd;
};

// The one code point bytes decode to as a whole, or -1 when they are not exactly one character.
inline long DecodeOne(const std::string& bytes) {
  static const Converter decoder("UTF-32LE", "CP932");
  std::string out;
  if (!decoder.Convert(bytes, &out) || out.size() != 4) return -1;
  std::uint32_t cp;
  std::memcpy(&cp, out.data(), 4);
  return cp;
}

// The CP932 bytes of one code point; "" when it has none.
inline std::string EncodeOne(std::uint32_t codePoint) {
  static const Converter encoder("CP932", "UTF-32LE");
  std::string in(4, '\0');
  std::memcpy(&in[0], &codePoint, 4);
  std::string out;
  return encoder.Convert(in, &out) ? out : std::string();
}

}  // namespace glibc_cp932
