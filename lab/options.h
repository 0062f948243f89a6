// How the lab's command line reads its numbers and shows its help. Every number goes through
// the lab's own checked readers (script/numbers.h), so a bad one is refused in words, never
// clamped or thrown; the help wraps to 80 columns and shows each default.
#pragma once

#include <CLI/CLI.hpp>

#include <climits>
#include <cstdint>
#include <string>

#include "lab/display_width.h"

namespace lab {

// A whole number option within lo..hi; its current value is shown as the default unless
// showDefault is false (a default that depends on the machine says so in its help).
CLI::Option* AddLong(CLI::App* app, const std::string& name, long* target, long lo, long hi, const std::string& help,
                     bool showDefault = true);
CLI::Option* AddInt(CLI::App* app, const std::string& name, int* target, int lo, int hi, const std::string& help,
                    bool showDefault = true);
CLI::Option* AddUint32(CLI::App* app, const std::string& name, std::uint32_t* target, const std::string& help);
CLI::Option* AddDouble(CLI::App* app, const std::string& name, double* target, double lo, double hi,
                       const std::string& help);

// The help layout of every subcommand: names in a column, descriptions wrapped beside them.
class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr size_t kWidth = 80;
  HelpFormatter();
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_opts(const CLI::Option* opt) const override;
  std::string make_option_desc(const CLI::Option* opt) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_description(const CLI::App* app) const override;
};

// "NAME  description" with the description wrapped to the width at column `column`.
std::string HelpEntry(const std::string& name, const std::string& description, size_t column);

}  // namespace lab
