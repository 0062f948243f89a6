// Records of "seiseki.sco" and the CP932 conversion at the file boundary, through the C
// library's iconv. Conversion goes one character at a time on the way out, so a cut never
// splits a double-byte character and an unmappable character costs exactly one "?".
#include "scores/score_file.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace scores {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One iconv descriptor per direction and thread, opened on first use. When the C library has
// no CP932 converter (a stripped system), only ASCII survives: the rest reads as U+FFFD and
// writes as "?", which keeps the file well formed.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }
  void reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t m_cd;
};

const Converter& Decoder() {
  thread_local Converter decoder("UTF-8", "CP932");
  return decoder;
}

const Converter& Encoder() {
  thread_local Converter encoder("CP932", "UTF-8");
  return encoder;
}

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

// One UTF-8 character (already checked for shape) as CP932, or "?" when it has no CP932 form.
std::string EncodeCharacter(const char* utf8, std::size_t length) {
  if (length == 1) {
    // NUL would end the record's text early; every other ASCII byte is itself in CP932.
    return utf8[0] == '\0' ? std::string("?") : std::string(utf8, 1);
  }
  const Converter& enc = Encoder();
  if (!enc.ok()) return "?";
  char out[8];
  char* in = const_cast<char*>(utf8);
  std::size_t inLeft = length;
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  enc.reset();
  if (iconv(enc.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0 || outPtr == out) {
    return "?";
  }
  return std::string(out, static_cast<std::size_t>(outPtr - out));
}

}  // namespace

std::string FromCp932(const std::string& bytes) {
  std::string result;
  const Converter& dec = Decoder();
  if (!dec.ok()) {
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        result += c;
      } else {
        result += kReplacement;
      }
    }
    return result;
  }
  // Every CP932 byte becomes at most three UTF-8 bytes, U+FFFD included.
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  dec.reset();
  while (inLeft > 0) {
    char* outPtr = &out[0];
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(dec.get(), &in, &inLeft, &outPtr, &outLeft);
    result.append(out.data(), static_cast<std::size_t>(outPtr - out.data()));
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (no such character) or EINVAL (a lead byte at the very end): one byte is
    // unreadable; what follows it may well be.
    result += kReplacement;
    ++in;
    --inLeft;
    dec.reset();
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

std::vector<std::string> ParseScoreFile(const unsigned char* data, std::size_t size) {
  std::vector<std::string> texts;
  const std::size_t records = std::min<std::size_t>(size, kFileBytes) / kRecordBytes;
  for (std::size_t r = 0; r < records; ++r) {
    const unsigned char* record = data + r * kRecordBytes;
    if (record[0] == ' ') continue;
    const unsigned char* end = std::find(record, record + kTextBytes, '\0');
    texts.push_back(FromCp932(std::string(record, end)));
  }
  return texts;
}

std::vector<unsigned char> BuildScoreFile(const std::vector<std::string>& texts) {
  std::vector<unsigned char> image(kFileBytes, ' ');
  for (int r = 0; r < kRecords; ++r) {
    unsigned char* record = image.data() + r * kRecordBytes;
    record[kRecordBytes - 1] = '\0';
    if (static_cast<std::size_t>(r) >= texts.size()) continue;
    const std::string text = ToCp932(texts[static_cast<std::size_t>(r)], kTextBytes);
    std::copy(text.begin(), text.end(), record);
    if (text.size() < static_cast<std::size_t>(kTextBytes)) record[text.size()] = '\0';
  }
  return image;
}

std::string MakeEntry(int count, const std::string& name) {
  // The entry button is only usable with a count in 0..9997; the clamp just keeps the
  // digits at four whatever a caller passes.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", std::clamp(count, 0, 9999));
  std::string name932 = ToCp932(name, kNameBytes);
  name932.resize(kNameBytes, ' ');
  return FromCp932(std::string(digits) + "...." + name932);
}

}  // namespace scores
