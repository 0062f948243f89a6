// The platform layer in the browser and under node (Emscripten): files through Emscripten's
// file system, which is the real one under node (the lab) and one in memory in a page. A
// page keeps files in browser storage: whenever a file's content is made final (synced,
// renamed into place or removed) the page's Module.persistFile(path) is told, and it decides
// what to keep (framework/web/page.js keeps the board). There are no other programs to run,
// one core and no locks to take from another process.
#include "framework/platform/platform.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace fw::platform {
namespace {

// Tells the page that the file at path (or open on fd, path null) is final as it is now.
EM_JS(void, TellPersist, (const char* path, int fd), {
  if (typeof Module === 'undefined' || !Module['persistFile']) return;
  var name = path ? UTF8ToString(path) : null;
  if (!name) {
    var stream = FS.getStream(fd);
    if (!stream) return;
    name = stream.path;
  }
  Module['persistFile'](FS.absolutePath ? FS.absolutePath(name) : name);
});

}  // namespace

// ---- files by descriptor --------------------------------------------------------------------
int Open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
long Read(int fd, void* buf, unsigned long n) { return ::read(fd, buf, n); }
long Write(int fd, const void* buf, unsigned long n) { return ::write(fd, buf, n); }
int Close(int fd) { return ::close(fd); }

int Sync(int fd) {
  const int r = ::fsync(fd);
  if (r == 0) TellPersist(nullptr, fd);
  return r;
}

int Truncate(int fd, long length) { return ::ftruncate(fd, length); }

const int kOpenFolder = O_DIRECTORY;

// One thread in one process: nobody else can hold the lock.
int LockExclusive(int) { return 0; }
int Unlock(int) { return 0; }

// ---- files by name --------------------------------------------------------------------------
int Remove(const char* path) {
  const int r = ::unlink(path);
  if (r == 0) TellPersist(path, -1);
  return r;
}

int Rename(const char* from, const char* to) {
  const int r = ::rename(from, to);
  if (r == 0) {
    TellPersist(from, -1);
    TellPersist(to, -1);
  }
  return r;
}

int CreateUnique(const char* target, std::string* path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(target) + ".";
    for (int k = 0; k < 6; ++k) name += kLetters[pick(random)];
    const int fd = Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      *path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::string ResolvedPath(const char* name) {
  if (char* real = ::realpath(name, nullptr)) {
    std::string path(real);
    std::free(real);
    return path;
  }
  return name;
}

void CopyPermissions(const char* from, const char* to) {
  struct stat old;
  if (::stat(from, &old) == 0) ::chmod(to, old.st_mode & 07777);
}

std::string CreateTempFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  return ::mkdtemp(&pattern[0]) ? pattern : std::string();
}

bool IsQuotaExceeded(int osError) { return osError == EDQUOT; }

// ---- stdio ----------------------------------------------------------------------------------
std::FILE* OpenStream(const char* path, const char* mode) { return std::fopen(path, mode); }
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

// ---- the process ----------------------------------------------------------------------------
namespace {
EM_JS(int, InPage, (void), { return typeof window !== 'undefined' ? 1 : 0; });
}  // namespace

// Emscripten names every program "this.program"; the page and the lab have one name each.
std::string ProgramName() { return InPage() ? "poterin" : "poterin-lab"; }

std::tm LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

std::string ProgramFolder() { return ""; }

int UsableCores() { return 1; }

int RunProgram(const std::string&, const std::vector<std::string>&, const std::string&) {
  errno = ENOSYS;
  return -1;
}

std::string FindProgram(const std::string&) { return ""; }

}  // namespace fw::platform
