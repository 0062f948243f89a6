// StoredFileSystem: the system's file layer with the page told of each step (stored_files.h).
// The page decides which files it stores; this side only names the absolute path of each.
#include "framework/web/stored_files.h"

#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

namespace fw::web {
namespace {

// Before a file is opened: the page writes what storage holds for it into the file system.
EM_JS(void, JsOpening, (const char* path), {
  if (Module.files) Module.files.opening(UTF8ToString(path));
});
// Before from is renamed to to: the page stores from's bytes as to's; 0, or 1 when storage
// refused them (the rename then does not happen, as on a full disk).
EM_JS(int, JsReplacing, (const char* from, const char* to), {
  return Module.files ? Module.files.replacing(UTF8ToString(from), UTF8ToString(to)) : 0;
});
// After path was removed.
EM_JS(void, JsRemoved, (const char* path), {
  if (Module.files) Module.files.removed(UTF8ToString(path));
});
// Resolves to 1 once this tab holds the lock named path, 0 when waitMs passed first.
EM_ASYNC_JS(int, JsLock, (const char* path, int waitMs), {
  return Module.files ? await Module.files.lock(UTF8ToString(path), waitMs) : 1;
});
EM_JS(void, JsUnlock, (const char* path), {
  if (Module.files) Module.files.unlock(UTF8ToString(path));
});

std::string Absolute(const char* path) {
  if (path[0] == '/') return path;
  char folder[4096];
  if (!::getcwd(folder, sizeof folder)) return path;
  const std::string base = folder;
  return base == "/" ? "/" + std::string(path) : base + "/" + path;
}

class Stored final : public FileSystem {
 public:
  int open(const char* path, int flags, int mode) override {
    const std::string name = Absolute(path);
    JsOpening(name.c_str());
    const int fd = FileSystem::open(path, flags, mode);
    if (fd >= 0) m_paths[fd] = name;
    return fd;
  }

  int close(int fd) override {
    auto it = m_paths.find(fd);
    if (it != m_paths.end()) {
      if (m_locked.erase(fd) != 0) JsUnlock(it->second.c_str());
      m_paths.erase(it);
    }
    return FileSystem::close(fd);
  }

  int rename(const char* from, const char* to) override {
    if (JsReplacing(Absolute(from).c_str(), Absolute(to).c_str()) != 0) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::rename(from, to);
  }

  int unlink(const char* path) override {
    const int result = FileSystem::unlink(path);
    if (result == 0) JsRemoved(Absolute(path).c_str());
    return result;
  }

  // One tab at a time, across all tabs of the origin; within this tab there is one thread,
  // and a save holds the lock only while it runs, so it never waits for itself.
  int lock(int fd, int waitMs) override {
    auto it = m_paths.find(fd);
    if (it == m_paths.end()) return FileSystem::lock(fd, waitMs);
    if (!JsLock(it->second.c_str(), waitMs)) {
      errno = EWOULDBLOCK;
      return -1;
    }
    m_locked.insert(fd);
    return 0;
  }

 private:
  std::map<int, std::string> m_paths;  // open descriptors and their absolute paths
  std::set<int> m_locked;              // descriptors whose Web Lock this tab holds
};

}  // namespace

FileSystem& StoredFileSystem() {
  static Stored stored;
  return stored;
}

}  // namespace fw::web
