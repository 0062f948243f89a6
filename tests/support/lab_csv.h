// A CSV of the lab seen apart from its comment lines: two runs of one batch by other command
// lines (a shard and merge, another --jobs or --draw) agree on everything else.
#pragma once

#include <string>

// The CSV without its "# command: ..." line.
inline std::string WithoutCommandLine(const std::string& csv) {
  const size_t at = csv.find("# command: ");
  if (at == std::string::npos || (at > 0 && csv[at - 1] != '\n')) return csv;
  const size_t end = csv.find('\n', at);
  return csv.substr(0, at) + (end == std::string::npos ? std::string() : csv.substr(end + 1));
}

// The CSV from its header line on, the comment lines before it left out.
inline std::string FromHeader(const std::string& csv) {
  size_t at = 0;
  while (at < csv.size() && csv[at] == '#') {
    const size_t end = csv.find('\n', at);
    if (end == std::string::npos) return std::string();
    at = end + 1;
  }
  return csv.substr(at);
}
