// The platform layer on POSIX systems (Linux first): the C library's calls, with descriptors
// closed on exec, flock for locks, realpath, and folders that can be synced. Fonts come
// through fontconfig (font_finder_fontconfig.cpp).
#include "framework/platform/platform.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace fw::platform {

// ---- files by descriptor --------------------------------------------------------------------
int Open(const char* path, int flags, int mode) { return ::open(path, flags | O_CLOEXEC, mode); }
long Read(int fd, void* buf, unsigned long n) { return ::read(fd, buf, n); }
long Write(int fd, const void* buf, unsigned long n) { return ::write(fd, buf, n); }
int Close(int fd) { return ::close(fd); }
int Sync(int fd) { return ::fsync(fd); }
int Truncate(int fd, long length) { return ::ftruncate(fd, length); }

const int kOpenFolder = O_DIRECTORY;
const int kOpenNoWait = O_NONBLOCK;
const int kOpenNoFollow = O_NOFOLLOW;

int Describe(int fd, FileKind* kind, unsigned long long* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  *kind = S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
  *size = static_cast<unsigned long long>(st.st_size);
  return 0;
}

int LockExclusive(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX);
  } while (r < 0 && errno == EINTR);
  return r;
}

int TryLockExclusive(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r < 0 && errno == EINTR);
  return r;
}

int Unlock(int fd) { return ::flock(fd, LOCK_UN); }

// ---- files by name --------------------------------------------------------------------------
int Remove(const char* path) { return ::unlink(path); }
int Rename(const char* from, const char* to) { return ::rename(from, to); }

std::string UniqueName(const char* target, const char* ending) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  std::string name = std::string(target) + ".";
  for (int k = 0; k < 6; ++k) name += kLetters[pick(random)];
  return name + ending;
}

std::string ResolvedPath(const char* name) {
  // Link by link rather than realpath, which fails on a link to a name where no file is yet:
  // that name is where the file belongs.
  std::string path = name;
  // As many links as the system itself follows before it gives up with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) break;
    const std::string next(target.data(), static_cast<std::size_t>(n));
    if (next[0] == '/') {
      path = next;
    } else {
      const std::string::size_type slash = path.rfind('/');
      path = slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
    }
  }
  return path;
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

std::string AbsoluteFolderOf(const char* name) {
  std::string path = name ? name : "";
  const std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (folder[0] != '/') {
    char* here = ::getcwd(nullptr, 0);
    if (!here) return {};
    folder = std::string(here) + (folder == "." ? "" : "/" + folder);
    std::free(here);
  }
  return folder;
}

// ---- stdio ----------------------------------------------------------------------------------
std::FILE* OpenStream(const char* path, const char* mode) { return std::fopen(path, mode); }
// Under Emscripten, IsTerminal, RunProgram and FindProgram are node's (framework/web/
// node_process.cpp): its C library can start no program and knows neither the process's
// environment nor which of its streams are terminals.
#if !defined(__EMSCRIPTEN__)
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }
#endif

// Terminals here take the bytes of the user's locale, UTF-8 on any system of today.
void ConsoleText() {}

// ---- the thread -----------------------------------------------------------------------------
// thread_local is the system's own here: a slot is a place in each thread's array.
namespace {
constexpr unsigned long kThreadSlots = 8;
thread_local void* threadSlots[kThreadSlots];
std::atomic<unsigned long> slotsTaken{0};
}  // namespace

ThreadSlot::ThreadSlot() : m_index(slotsTaken++) {
  if (m_index >= kThreadSlots) {
    std::fprintf(stderr, "more than %lu thread slots\n", kThreadSlots);
    std::abort();
  }
}

void* ThreadSlot::get() const { return threadSlots[m_index]; }
void ThreadSlot::set(void* value) const { threadSlots[m_index] = value; }

// ---- the process ----------------------------------------------------------------------------
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::string ProgramName() { return program_invocation_short_name; }

void ReportStartupFailure(const std::string& text) { std::fputs(text.c_str(), stderr); }

std::tm LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(n));
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

int UsableCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    if (allowed > 0 && (cores == 0 || allowed < cores)) cores = allowed;
  }
  return cores > 0 ? cores : 1;
}

#if !defined(__EMSCRIPTEN__)
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindProgram(const std::string& name) {
  const char* env = std::getenv("PATH");
  std::istringstream in(env ? env : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(in, dir, ':')) {
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}
#endif

}  // namespace fw::platform
