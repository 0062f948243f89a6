// A whole game played from a script to its clear, as a player would: clicks between ticks,
// the board opened with entry allowed at the clear, then the world living on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game_dlg.h"
#include "lab/runner.h"
#include "support/temp_dir.h"

TEST(LabFullGame, ScriptPlaysToTheClearAndTheCountThenStandsStill) {
  std::ifstream in(POTERIN_SOURCE_DIR "/tests/lab/scripts/full_game.txt");
  ASSERT_TRUE(in.good());
  std::ostringstream text;
  text << in.rdbuf();
  lab::Script script;
  std::string error;
  ASSERT_TRUE(lab::ParseScript("entry ぽてりん\n" + text.str(), &script, &error)) << error;

  TempDir dir;
  lab::RunOptions options;
  int blueAtClear = -1;
  double placeAtClear = 0, placeAtEnd = 0;
  options.onTick = [&](long tick, const CGameDlg& d) {
    if (tick == 1905) {
      blueAtClear = 0;
      for (int c = 0; c < kCreatures; ++c) blueAtClear += const_cast<CGameDlg&>(d).Fitness(c) == 8;
      placeAtClear = d.m_x[0] + d.m_y[0];
    }
    if (tick == 1920) placeAtEnd = d.m_x[0] + d.m_y[0];
  };
  lab::RunResult r = lab::RunScript(script, options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.cleared);
  EXPECT_EQ(r.clearTick, 1905);
  EXPECT_EQ(r.count, 1905);
  EXPECT_EQ(r.ticks, 1920);
  EXPECT_EQ(blueAtClear, 10);
  EXPECT_EQ(r.scoreDialogs, 1);
  EXPECT_NE(placeAtClear, placeAtEnd);  // the creatures live on after the clear
  std::ifstream board("seiseki.sco", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(board)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 640u);
  EXPECT_EQ(bytes.substr(0, 16), "1904....\x82\xdb\x82\xc4\x82\xe8\x82\xf1");
}
