#include "replay/board_copy.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "framework/platform/platform.h"
#include "scores/score_file.h"

namespace replay {

std::vector<unsigned char> BlankBoard() { return scores::BuildBoard({}); }

namespace {

constexpr const char* kPrefix = "poterin-replay-";
constexpr const char* kOwner = ".owner";  // in each folder, locked by the process using it

// Whether a lock on one descriptor keeps another from the same file, as real locks do (a
// system may pretend to lock, and every folder would look abandoned then).
bool LocksHold(const std::string& lockedFile) {
  const int other = fw::platform::Open(lockedFile.c_str(), O_RDONLY, 0);
  if (other < 0) return false;
  const bool held = fw::platform::TryLockExclusive(other) != 0;
  fw::platform::Close(other);
  return held;
}

// Removes the board copies beside mine whose owner is gone: their lock file is free. A
// folder is another user's, of an older version or still being made when it has no lock
// file this user can open, and stays.
void RemoveAbandoned(const std::string& mine) {
  namespace fs = std::filesystem;
  const fs::path own = fs::u8path(mine);
  std::error_code error;
  for (fs::directory_iterator it(own.parent_path(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().u8string();
    if (name.rfind(kPrefix, 0) != 0 || it->path() == own) continue;
    std::error_code e;
    if (!fs::is_directory(it->symlink_status(e))) continue;
    const std::string owner = (it->path() / kOwner).u8string();
    const int fd = fw::platform::Open(owner.c_str(), O_RDONLY | fw::platform::kOpenNoFollow, 0);
    if (fd < 0) continue;
    if (fw::platform::TryLockExclusive(fd) == 0) {
      fw::platform::Close(fd);
      fs::remove_all(it->path(), e);
      continue;
    }
    fw::platform::Close(fd);
  }
}

}  // namespace

BoardCopy::BoardCopy() : m_folder(fw::platform::CreateTempFolder(kPrefix)) {
  if (m_folder.empty()) return;
  // Locked before it has its name, so that no folder is ever seen with its lock free while
  // its owner lives.
  const std::string fresh = m_folder + "/" + kOwner + "-new";
  const std::string owner = m_folder + "/" + kOwner;
  m_owner = fw::platform::Open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (m_owner < 0) return;
  if (fw::platform::TryLockExclusive(m_owner) != 0) return;
  // Where locks only pretend (the lab under node), a lock file would look free to a process
  // whose locks are real, which would take this folder for abandoned and remove it in use:
  // without one the folder stays, as another user's does.
  if (!LocksHold(fresh)) return;
  if (fw::platform::Rename(fresh.c_str(), owner.c_str()) != 0) return;
  RemoveAbandoned(m_folder);
}

BoardCopy::~BoardCopy() {
  if (m_owner >= 0) fw::platform::Close(m_owner);
  if (m_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(m_folder), ignored);
}

std::string BoardCopy::inside(const char* path) const {
  std::string p(path ? path : "");
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const std::string::size_type slash = p.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // The folder itself for "." (the board's folder, opened to sync its names).
  return name.empty() || name == "." ? m_folder : m_folder + "/" + name;
}

void BoardCopy::put(const std::string& name, const std::vector<unsigned char>& content) {
  std::FILE* f = fw::platform::OpenStream(inside(name.c_str()).c_str(), "wb");
  if (!f) return;
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

void BoardCopy::copyFromDisk(const std::string& path) {
  std::FILE* f = fw::platform::OpenStream(path.c_str(), "rb");
  if (!f) return;
  std::vector<unsigned char> content;
  unsigned char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.insert(content.end(), chunk, chunk + got);
  std::fclose(f);
  put(path, content);
}

int BoardCopy::open(const char* path, int flags, int mode) {
  if (fw::platform::kOpenFolder != 0 && (flags & fw::platform::kOpenFolder)) {
    return FileSystem::open(m_folder.c_str(), flags, mode);
  }
  return FileSystem::open(inside(path).c_str(), flags, mode);
}

int BoardCopy::rename(const char* from, const char* to) { return FileSystem::rename(inside(from).c_str(), inside(to).c_str()); }

int BoardCopy::unlink(const char* path) { return FileSystem::unlink(inside(path).c_str()); }

}  // namespace replay
