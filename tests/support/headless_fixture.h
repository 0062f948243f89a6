// A fresh headless backend and framework state for every test on its thread: windows,
// timers, queue, focus and the default application's main window start from nothing, and
// whatever a test leaves open is destroyed when it ends.
#pragma once

#include <gtest/gtest.h>

#include "framework/application.h"
#include "framework/headless/headless.h"

class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::ResetThreadState();
    fw::SetBackend(&backend);
  }
  void TearDown() override {
    fw::ResetThreadState();
    fw::SetBackend(nullptr);
  }

  fw::headless::HeadlessBackend backend;
};
