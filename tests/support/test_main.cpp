// Test programs share this main: the game's resources are installed once for the process;
// each test sets up its own headless backend (tests/support/headless_fixture.h).
#include <gtest/gtest.h>

#include "res/game_resources.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InstallGameResources();
  return RUN_ALL_TESTS();
}
