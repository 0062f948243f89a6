// poterin-lab: the game without a display, for replays, traces, screenshots and experiments.
#include <string>
#include <vector>

#include "framework/platform/platform.h"
#include "lab/cli.h"

int main(int argc, char** argv) {
  // Japanese help and names readable on a Windows console; redirected output unchanged.
  fw::platform::ConsoleText();
  // The arguments as UTF-8 whatever the system gives (on Windows, its ANSI code page).
  std::vector<std::string> args = fw::platform::Arguments(argc, argv);
  std::vector<char*> utf8;
  for (std::string& a : args) utf8.push_back(&a[0]);
  utf8.push_back(nullptr);
  return lab::Main(static_cast<int>(args.size()), utf8.data());
}
