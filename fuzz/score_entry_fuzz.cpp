// Entries made from any typed name, well formed or not: four digits, four full stops and a name
// of exactly 23 CP932 bytes, so that every entry fills its record and sorts by its count; an
// entry survives the file unchanged. The first two bytes of the input are the count.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "scores/score_file.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // 0..9997 are the counts an entry can carry; a few beyond check the clamp.
  const int count = (data[0] << 8 | data[1]) % 10050 - 25;
  const std::string name(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string bytes = scores::MakeEntry(count, name);
  Require(bytes.size() == static_cast<std::size_t>(scores::kTextBytes), "an entry is 31 CP932 bytes");
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", count < 0 ? 0 : count > 9999 ? 9999 : count);
  Require(bytes.compare(0, 8, std::string(digits) + "....") == 0, "an entry begins with its count and four stops");
  Require(bytes.find('\0') == std::string::npos, "an entry holds no NUL");
  const std::string cut = scores::ToCp932(name, scores::kNameBytes);
  Require(bytes.substr(8) == cut + std::string(scores::kNameBytes - cut.size(), ' '),
          "the name is the whole characters of what was typed that fit, then spaces");

  const std::vector<unsigned char> image = scores::BuildBoard({bytes});
  Require(scores::ReadRecords(image.data(), image.size()) == std::vector<std::string>{bytes},
          "an entry reads back as it was made");
  const std::vector<std::string> shown = scores::ParseScoreFile(image.data(), image.size());
  Require(shown.size() == 1 && scores::ToCp932(shown[0]) == bytes, "the list shows the entry as it was typed");
  return 0;
}
