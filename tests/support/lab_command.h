// The lab as tests drive it: its command line run in the test's own process with what it
// printed captured, and scripts parsed with their error shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "lab/cli.h"
#include "script/script.h"

struct LabOutcome {
  int status;
  std::string out;
  std::string err;
};

// args are what follows the program's name.
inline LabOutcome RunLab(std::vector<std::string> args) {
  args.insert(args.begin(), "poterin-lab");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = lab::Main(static_cast<int>(args.size()), argv.data());
  std::cout.flush();
  std::fflush(stdout);
  LabOutcome o{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return o;
}

// text as a script; a parse error fails the test and gives what was read so far.
inline lab::Script ParsedScript(const std::string& text) {
  lab::Script s;
  std::string error;
  EXPECT_TRUE(lab::ParseScript(text, &s, &error)) << error;
  return s;
}
