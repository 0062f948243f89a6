#include "lab/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lab/script.h"

namespace lab {

namespace {

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"poterin-lab: plays the game headless, from scripts, as fast as the machine allows"};
  app.require_subcommand(1);

  std::string scriptPath;
  CLI::App* check = app.add_subcommand("check", "check a script without running it");
  check->add_option("SCRIPT", scriptPath, "the script file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (check->parsed()) {
    std::string text, error;
    if (!ReadFile(scriptPath, &text)) {
      std::fprintf(stderr, "poterin-lab: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    Script script;
    if (!ParseScript(text, &script, &error)) {
      std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error.c_str());
      return 2;
    }
    return 0;
  }
  return 0;
}

}  // namespace lab
