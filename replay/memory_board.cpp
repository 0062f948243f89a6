/*
 * Keeps files in memory behind the same calls a disk file layer offers, with errno set on failure.
 * Contents live in m_files under the last path component, while m_open maps each descriptor to a
 * name and a position. Reads and writes look the content up by that name every time, so a
 * descriptor holds no bytes of its own.
 */
#include "replay/memory_board.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "framework/platform/platform.h"
#include "scores/score_file.h"

namespace replay {

namespace {

// Null gives an empty name, "a/b/" gives "b", and "/" gives an empty name as well.
std::string LastComponent(const char* path) {
  std::string p(path ? path : "");
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::string::size_type slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::vector<unsigned char> BlankBoard() { return scores::BuildScoreFile({}); }

void MemoryFiles::put(const std::string& name, const std::vector<unsigned char>& content) {
  m_files[LastComponent(name.c_str())] = content;
}

// A file that cannot be opened leaves the stored content as it was.
void MemoryFiles::copyFromDisk(const std::string& path) {
  std::FILE* f = fw::platform::OpenStream(path.c_str(), "rb");
  if (!f) return;
  std::vector<unsigned char> content;
  unsigned char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.insert(content.end(), chunk, chunk + got);
  std::fclose(f);
  put(path, content);
}

// The result points into the store and is no copy: later writes show through it, and it must not
// be used once the file is renamed or unlinked.
const std::vector<unsigned char>* MemoryFiles::find(const std::string& name) const {
  auto it = m_files.find(LastComponent(name.c_str()));
  return it == m_files.end() ? nullptr : &it->second;
}

int MemoryFiles::open(const char* path, int flags, int) {
  Open o;
  o.name = LastComponent(path);
  // A folder descriptor needs no stored file. It can be synced and closed, but read, write and
  // ftruncate refuse it.
  if (fw::platform::kOpenFolder != 0 && (flags & fw::platform::kOpenFolder)) {
    o.folder = true;
  } else {
    auto it = m_files.find(o.name);
    if (it == m_files.end()) {
      if (!(flags & O_CREAT)) {
        errno = ENOENT;
        return -1;
      }
      it = m_files.emplace(o.name, std::vector<unsigned char>()).first;
    } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
      errno = EEXIST;
      return -1;
    }
    if (flags & O_TRUNC) it->second.clear();
  }
  const int fd = m_nextFd++;
  m_open[fd] = o;
  return fd;
}

long MemoryFiles::read(int fd, void* buf, unsigned long n) {
  auto it = m_open.find(fd);
  if (it == m_open.end() || it->second.folder) {
    errno = EBADF;
    return -1;
  }
  const std::vector<unsigned char>& data = m_files[it->second.name];
  const unsigned long at = it->second.position;
  // With 100 bytes stored and the position at 90, a request for 20 returns 10, and the next one
  // returns 0 for the end of the file.
  const unsigned long got = at >= data.size() ? 0 : std::min<unsigned long>(n, data.size() - at);
  if (got) std::memcpy(buf, data.data() + at, got);
  it->second.position += got;
  return static_cast<long>(got);
}

long MemoryFiles::write(int fd, const void* buf, unsigned long n) {
  auto it = m_open.find(fd);
  if (it == m_open.end() || it->second.folder) {
    errno = EBADF;
    return -1;
  }
  std::vector<unsigned char>& data = m_files[it->second.name];
  const unsigned long at = it->second.position;
  // Grows only when the write passes the end, so overwriting the start of a file keeps its tail. A
  // gap before the position is filled with zeros.
  if (data.size() < at + n) data.resize(at + n);
  if (n) std::memcpy(data.data() + at, buf, n);
  it->second.position += n;
  return static_cast<long>(n);
}

int MemoryFiles::close(int fd) {
  if (m_open.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

// There is nothing to flush; only the descriptor is checked.
int MemoryFiles::fsync(int fd) {
  if (m_open.count(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

int MemoryFiles::rename(const char* from, const char* to) {
  auto it = m_files.find(LastComponent(from));
  if (it == m_files.end()) {
    errno = ENOENT;
    return -1;
  }
  // The content is moved out first because erasing destroys the element. A file already at the new
  // name is replaced.
  std::vector<unsigned char> data = std::move(it->second);
  m_files.erase(it);
  m_files[LastComponent(to)] = std::move(data);
  return 0;
}

int MemoryFiles::unlink(const char* path) {
  if (m_files.erase(LastComponent(path)) == 0) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

int MemoryFiles::ftruncate(int fd, long length) {
  auto it = m_open.find(fd);
  if (it == m_open.end() || it->second.folder || length < 0) {
    errno = EINVAL;
    return -1;
  }
  // Growing adds zero bytes; the descriptor's position does not move.
  m_files[it->second.name].resize(static_cast<unsigned long>(length));
  return 0;
}

}  // namespace replay
