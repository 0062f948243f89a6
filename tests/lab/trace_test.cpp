// The per-tick trace: doubles in their shortest round-trip form, and one line per tick.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_dlg.h"
#include "lab/trace.h"

TEST(LabTrace, DoublesAreShortestFormsThatReadBackExactly) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {284.0, "284"},        {0.0, "0"},        {0.71, "0.71"},
      {283.29, "283.29"},    {1e-05, "1e-05"},  {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},       {-0.5, "-0.5"},
      {1000.0, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    lab::AppendDouble(out, c.v);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.v);
  }
}

// The printf form stands in for std::to_chars where the library lacks it: both must write the
// same text for any double, or a trace of the browser build would differ from the native one.
TEST(LabTrace, PrintfShortestFormEqualsToChars) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-05, 1e-04, 0.001, 123456.0, 1e15, 1e16, 1e17,
                                1e20, 1e21, 1e22, 1.5e300, 5e-324, 2.2250738585072014e-308,
                                1.7976931348623157e308, 9007199254740993.0, 0.1, 1.0 / 3.0, 283.29, 1e-7};
  std::uint64_t state = 12345;
  for (int i = 0; i < 30000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    double v;
    std::uint64_t bits = state;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    // The world's own numbers: positions and genes of a few digits.
    values.push_back(static_cast<double>(state >> 40) / 1024.0);
    values.push_back(static_cast<double>(static_cast<int>(state >> 50) % 1000) / 100.0 - 5.0);
  }
  for (double v : values) {
    std::string printed;
    lab::AppendShortestDouble(printed, v);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(printed, std::string(buf, res.ptr)) << "for the double with bits " << std::hexfloat << v;
  }
}

TEST(LabTrace, LineHoldsTheWholeWorld) {
  CGameDlg d;
  d.m_x[3] = 12.5;
  d.m_genes[9][23] = 0.125;
  d.m_foodX[19] = 7.0;
  d.m_foodKind[19] = 1;
  d.m_count = 42;
  d.m_cleared = TRUE;
  std::string line;
  lab::AppendTraceLine(line, 43, d);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.rfind("{\"tick\":43,\"count\":42,\"cleared\":true,\"mateA\":-1,\"mateB\":-1,\"creatures\":[{\"x\":0,", 0), 0u);
  auto occurrences = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = line.find(what); p != std::string::npos; p = line.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("\"genes\":["), 10u);
  EXPECT_EQ(occurrences("\"kind\":"), 20u);
  EXPECT_NE(line.find("\"x\":12.5,"), std::string::npos);
  EXPECT_NE(line.find(",0.125]}]"), std::string::npos);
  EXPECT_NE(line.find("{\"x\":7,\"y\":1000,\"kind\":1}]}"), std::string::npos);
  // Food slots that never held food read kind 0.
  EXPECT_NE(line.find("\"food\":[{\"x\":1000,\"y\":1000,\"kind\":0}"), std::string::npos);
}

namespace {

std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  if (f == nullptr) return text;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Tick t's world: a few doubles move every tick, some now and then, one flips between 0 and
// -0 (equal as doubles, not as text), and a gene takes a long exponent form. A creature's
// genes stay for hundreds of ticks and then one of them changes, the last; a food slot
// changes its kind where it lies, and another its place.
void Step(CGameDlg& d, int t) {
  d.m_count = t;
  for (int i = 0; i < kCreatures; ++i) {
    d.m_x[i] = 0.71 * t + i;
    d.m_y[i] = t % 7 == 0 ? 284.0 : d.m_y[i] - 1.0;
    d.m_frailty[i] = (t / 5) * 0.1;
  }
  d.m_genes[2][5] = t % 2 == 0 ? 0.0 : -0.0;
  d.m_genes[7][0] = t % 3 == 0 ? 1.5e-300 : 0.125;
  d.m_genes[4][kGenes - 1] = t < 250 ? 0.25 : 0.0625;
  d.m_foodKind[3] = t / 40 % 2;
  if (t % 11 == 0) d.m_foodX[t % kFoodSlots] = t * 0.5;
}

}  // namespace

// A trace keeps the text of each double from the line before: every line must still be the
// line worked out afresh, whatever changed, in a file of many flushed pieces.
TEST(LabTrace, KeptTextsGiveTheSameLinesAsFreshOnes) {
  CGameDlg d;
  lab::TraceLines kept;
  const std::string path = testing::TempDir() + "kept_texts.jsonl";
  lab::TraceFile file;
  std::string error;
  ASSERT_TRUE(file.open(path, &error)) << error;
  std::string fresh;
  // About 3 MB: the file's buffer is written out several times on the way.
  for (int t = 0; t < 500; ++t) {
    Step(d, t);
    std::string line;
    lab::AppendTraceLine(line, t, d);
    std::string keptLine;
    kept.append(keptLine, t, d);
    ASSERT_EQ(keptLine, line) << "tick " << t;
    file.add(t, d);
    fresh += line;
  }
  EXPECT_NE(fresh.find("-0,"), std::string::npos);
  EXPECT_NE(fresh.find("1.5e-300"), std::string::npos);
  EXPECT_NE(fresh.find(",0.0625]}"), std::string::npos);
  EXPECT_NE(fresh.find("{\"x\":1000,\"y\":1000,\"kind\":1}"), std::string::npos);
  ASSERT_TRUE(file.commit(&error)) << error;
  EXPECT_GT(fresh.size(), 2u << 20);
  EXPECT_TRUE(ReadFile(path) == fresh);
  std::remove(path.c_str());
}
