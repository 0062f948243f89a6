/*
 * Turns an entry's count and typed name into a file name and stores the game's script under it,
 * without ever overwriting a file already there. KeepReplay takes the stem from ReplayStem, tries
 * numbered variants until one can be created, and reports failure as an empty path plus a reason.
 * KeepReplayOrSay wraps it for callers that only want the failure printed.
 */
#include "replay/board_replays.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/platform/platform.h"

namespace replay {

namespace {

constexpr std::size_t kNameLimit = 48;

bool KeptAsIs(unsigned char ch) {
  if (ch >= 0x80) return true;  // a byte of a UTF-8 character
  if (ch >= '0' && ch <= '9') return true;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return true;
  return ch == '-' || ch == '+' || ch == '=' || ch == '@' || ch == ',';
}

}  // namespace

// The count is padded to at least four digits: 123 and "a/b" give "0123-a_b", while 12345 keeps
// all five digits.
std::string ReplayStem(int count, const std::string& name) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", count);
  std::string cleaned;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    // Cut before a character that would pass the limit: a lead byte is where one begins.
    const bool begins = (ch & 0xC0) != 0x80;
    if (begins && cleaned.size() >= kNameLimit) break;
    // The lead byte reserves room for its whole character, so the continuation bytes after it need
    // no check. With 47 bytes kept, a three-byte character would make 50, so the name ends at 47.
    if (begins && ch >= 0xC0) {
      const std::size_t length = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : 2;
      if (cleaned.size() + length > kNameLimit) break;
    }
    cleaned += KeptAsIs(ch) ? static_cast<char>(ch) : '_';
  }
  return cleaned.empty() ? digits : std::string(digits) + "-" + cleaned;
}

std::string KeepReplay(const std::string& folder, int count, const std::string& name, const std::string& script,
                       std::string* why) {
  namespace fs = std::filesystem;
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  std::error_code error;
  fs::create_directories(fs::u8path(folder), error);
  // The outcome is judged by whether the folder now exists, since one that was already there is no
  // error.
  if (!fs::is_directory(fs::u8path(folder))) {
    reason = error ? error.message() : folder + " is no folder";
    if (fs::exists(fs::u8path(folder))) reason = folder + " is a file, not a folder";
    return "";
  }
  const std::string stem = ReplayStem(count, name);
  for (int n = 1; n < 10000; ++n) {
    const std::string path = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
    // Made by nobody else: a name taken meanwhile is passed over too.
    const int fd = fw::platform::Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      reason = std::strerror(errno);
      return "";
    }
    // A short write counts as a failure too.
    const bool written = fw::platform::Write(fd, script.data(), script.size()) == static_cast<long>(script.size());
    // Saved before Close, which may overwrite errno.
    const int writeError = errno;
    const bool closed = fw::platform::Close(fd) == 0;
    if (!closed || !written) {
      reason = std::strerror(!written ? writeError : errno);
      // A partly written script must not stay behind looking like a kept replay.
      fw::platform::Remove(path.c_str());
      return "";
    }
    return path;
  }
  reason = "every name for " + stem + " is taken";
  return "";
}

bool KeepReplayOrSay(const std::string& folder, int count, const std::string& name, const std::string& script,
                     const char* me, std::FILE* err) {
  std::string why;
  if (!KeepReplay(folder, count, name, script, &why).empty()) return true;
  std::fprintf(err, "%s: %s\n", me, NotKeptLine(folder, count, why).c_str());
  return false;
}

std::string NotKeptLine(const std::string& folder, int count, const std::string& why) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", count);
  return std::string("the entry ") + digits + " is on the board, but its replay could not be kept in " + folder + "/: " + why;
}

}  // namespace replay
