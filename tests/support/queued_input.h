// Input queued on the headless backend without running the framework, for drivers: they run
// while a modal loop waits, and the loop itself then handles what they queued.
#pragma once

#include <string>
#include <vector>

#include "framework/headless/headless.h"

namespace queued {

// When a message box is in front: its first line (what failed; the details under it depend
// on the machine) is kept in *seen and Enter is queued for it, as a player reads and
// dismisses it; true then. With details, the rest of its text goes to *detailsSeen.
inline bool DismissMessageBox(fw::headless::HeadlessBackend& b, std::vector<std::string>* seen,
                              std::vector<std::string>* detailsSeen = nullptr) {
  CWnd* active = fw::headless::ActiveWindow();
  if (!active || !fw::headless::IsMessageBox(active)) return false;
  const std::string text = fw::headless::MessageBoxText(active);
  seen->push_back(text.substr(0, text.find('\n')));
  if (detailsSeen) detailsSeen->push_back(text.find('\n') == std::string::npos ? "" : text.substr(text.find('\n') + 1));
  b.pushKey(VK_RETURN);
  return true;
}

}  // namespace queued
