/*
 * Registers checked number options with CLI11 and lays out the help in two columns. The Add
 * functions give AddChecked a reader that returns an empty string or a reason, and a reason
 * becomes a ValidationError while the command line is parsed. Readers hold the raw target pointer,
 * so a target must outlive the parsing; its value at registration is the default that help shows.
 * HelpFormatter's overrides turn CLI11's option data into a name part and a description, which
 * HelpEntry pads and wraps.
 */
#include "lab/options.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "script/numbers.h"

namespace lab {

namespace {

// %g keeps six significant digits and drops trailing zeros: 0.50 shows as 0.5, 1234567 as
// 1.23457e+06.
std::string DoubleText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// An option whose value `read` takes in, saying why when it cannot; CLI11 reports that why
// under the option's name.
CLI::Option* AddChecked(CLI::App* app, const std::string& name, const std::string& help, const char* typeName,
                        std::function<std::string(const std::string&)> read) {
  // The first spelling stands for the option in messages: "-j,--jobs" gives "-j". Without a comma,
  // find returns npos and the whole name is kept.
  const std::string shown = name.substr(0, name.find(','));
  CLI::Option* opt = app->add_option_function<std::string>(
      name,
      [read, shown](const std::string& s) {
        const std::string why = read(s);
        if (!why.empty()) throw CLI::ValidationError(shown, why);
      },
      help);
  opt->type_name(typeName);
  return opt;
}

}  // namespace

CLI::Option* AddLong(CLI::App* app, const std::string& name, long* target, long lo, long hi, const std::string& help,
                     bool showDefault) {
  CLI::Option* opt =
      AddChecked(app, name, help, "N", [target, lo, hi](const std::string& s) { return CheckLong(s, lo, hi, target); });
  if (showDefault) opt->default_str(std::to_string(*target));
  return opt;
}

CLI::Option* AddInt(CLI::App* app, const std::string& name, int* target, int lo, int hi, const std::string& help,
                    bool showDefault) {
  CLI::Option* opt = AddChecked(app, name, help, "N", [target, lo, hi](const std::string& s) {
    // Read as long and narrowed after the check: lo and hi are ints, so an accepted value fits. A
    // refused one leaves *target as it was.
    long v = 0;
    const std::string why = CheckLong(s, lo, hi, &v);
    if (why.empty()) *target = static_cast<int>(v);
    return why;
  });
  if (showDefault) opt->default_str(std::to_string(*target));
  return opt;
}

CLI::Option* AddUint32(CLI::App* app, const std::string& name, std::uint32_t* target, const std::string& help) {
  CLI::Option* opt = AddChecked(app, name, help, "N", [target](const std::string& s) {
    // long long, because long has 32 bits on some platforms and could not hold 4294967295.
    long long v = 0;
    const std::string why = CheckInteger(s, 0, 4294967295LL, &v);
    if (why.empty()) *target = static_cast<std::uint32_t>(v);
    return why;
  });
  opt->default_str(std::to_string(*target));
  return opt;
}

CLI::Option* AddDouble(CLI::App* app, const std::string& name, double* target, double lo, double hi,
                       const std::string& help) {
  CLI::Option* opt =
      AddChecked(app, name, help, "X", [target, lo, hi](const std::string& s) { return CheckDouble(s, lo, hi, target); });
  opt->default_str(DoubleText(*target));
  return opt;
}

// Counts terminal columns, not bytes, from the first byte of each character: "終了" is six bytes but
// four columns.
size_t DisplayWidth(const std::string& utf8) {
  size_t columns = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    // Three-byte characters here are kana, kanji and full-width forms: two columns each.
    columns += c >= 0xE0 ? 2 : 1;
  }
  return columns;
}

std::string HelpEntry(const std::string& name, const std::string& description, size_t column) {
  std::string out = name;
  size_t used = DisplayWidth(name);
  if (description.empty()) return out + "\n";
  // Two blanks must fit between name and description: at column 26 a name of 24 columns shares the
  // line, one of 25 gets its own. This also keeps the unsigned column - used below from wrapping
  // around.
  if (!name.empty() && used + 2 > column) {
    out += "\n";
    used = 0;
  }
  out.append(column - used, ' ');
  used = column;
  // Word by word; a line break in the description starts a new line at the column.
  std::istringstream lines(description);
  bool firstLine = true;
  for (std::string line; std::getline(lines, line);) {
    if (!firstLine) {
      out += "\n" + std::string(column, ' ');
      used = column;
    }
    firstLine = false;
    std::istringstream words(line);
    bool firstWord = true;
    for (std::string word; words >> word;) {
      const size_t w = DisplayWidth(word);
      // The 1 is the blank before the word. From used = 70, a word of 9 columns ends at exactly 80
      // and stays; one of 10 moves down. The first word of a line is placed whatever its width, so
      // an overlong word sticks out instead of being split.
      if (!firstWord && used + 1 + w > HelpFormatter::kWidth) {
        out += "\n" + std::string(column, ' ');
        used = column;
        firstWord = true;
      }
      if (!firstWord) {
        out += ' ';
        ++used;
      }
      out += word;
      used += w;
      firstWord = false;
    }
  }
  return out + "\n";
}

HelpFormatter::HelpFormatter() {
  column_width(26);
  label("REQUIRED", "");
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  const std::string opts = is_positional ? std::string() : make_option_opts(opt);
  return HelpEntry("  " + make_option_name(opt, is_positional) + opts, make_option_desc(opt), get_column_width());
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  // A type size of 0 means a flag, which has no value to name.
  if (opt->get_type_size() == 0) return std::string();
  std::string out;
  if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
  // The bare name, or the choices where a checker names them ({none,random,...}); other
  // checkers say what they allow in the description.
  const std::string type = opt->get_type_name();
  const size_t choices = type.find(":{");
  // In "TEXT:{none,random}" choices is 4 and the closing brace is at 17, so 13 characters from
  // index 5 give "{none,random}".
  if (choices != std::string::npos) out += " " + type.substr(choices + 1, type.find('}', choices) - choices);
  else if (!type.empty()) out += " " + type.substr(0, type.find(':'));
  if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
  return out;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const {
  std::string desc = opt->get_description();
  if (!opt->get_default_str().empty()) desc += " (default: " + opt->get_default_str() + ")";
  return desc;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  return HelpEntry("  " + sub->get_display_name(true), sub->get_description(), get_column_width());
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  const std::string desc = app->get_description();
  if (desc.empty()) return std::string();
  // With no name and column 0 the text wraps over the full width from the left edge.
  return HelpEntry("", desc, 0);
}

}  // namespace lab
