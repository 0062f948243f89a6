// Golden pictures of the display: compared pixel for pixel with a PNG under
// tests/golden/display/. With POTERIN_UPDATE_GOLDEN=1 in the environment the picture is
// written there instead (tools/update_goldens.sh display); on a mismatch the actual picture
// and a diff (red where they differ) are written next to the build for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/headless/headless.h"

namespace golden {

inline ::testing::AssertionResult Matches(const std::string& name, const fw::PixelImage& actual) {
  const std::string goldenPath = std::string(POTERIN_SOURCE_DIR) + "/tests/golden/display/" + name + ".png";
  const char* update = std::getenv("POTERIN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    if (!fw::headless::SavePng(actual, goldenPath)) {
      return ::testing::AssertionFailure() << "cannot write " << goldenPath;
    }
    return ::testing::AssertionSuccess();
  }
  fw::PixelImage expected;
  if (!fw::headless::LoadPng(goldenPath, &expected)) {
    return ::testing::AssertionFailure() << "cannot read " << goldenPath;
  }
  const long differing = fw::headless::CountDifferences(expected, actual);
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::string base = std::string(POTERIN_BINARY_DIR) + "/" + name;
  fw::headless::SavePng(actual, base + ".actual.png");
  if (differing > 0) fw::headless::SavePng(fw::headless::DiffImage(actual, expected), base + ".diff.png");
  return ::testing::AssertionFailure()
         << name << ": " << actual.width << "x" << actual.height << " against " << expected.width << "x"
         << expected.height << ", " << differing << " pixels differ (-1: the sizes); see " << base
         << ".actual.png and .diff.png";
}

}  // namespace golden
