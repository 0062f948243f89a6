#include "lab/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace lab {

namespace {

std::string Why(int error) { return std::strerror(error); }

// A name no other writer uses: this process, a counter, and the time as a tiebreak between
// processes that reuse a pid; O_EXCL settles any remaining clash.
int CreateTemp(const std::string& target, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%lx", static_cast<long>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(time(nullptr)) & 0xFFFFFu);
    *temp = target + suffix;
    // 0666 as any new file: the umask decides, as for a file opened in place.
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { drop(); }

void OutputFile::drop() {
  if (m_fd > STDERR_FILENO) ::close(m_fd);
  m_fd = -1;
  // Only ever the temporary file this object made; the target is never removed.
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
}

bool OutputFile::open(const std::string& path, std::string* error) {
  drop();
  m_path = path;
  m_target = path;
  m_ok = true;
  m_errno = 0;
  auto fail = [&](const std::string& why) {
    *error = "cannot write " + path + ": " + why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (IsStdStream(path)) {
    m_fd = STDOUT_FILENO;
    return true;
  }
  struct stat st;
  bool exists = ::lstat(path.c_str(), &st) == 0;
  bool direct = false;
  if (exists && S_ISLNK(st.st_mode)) {
    // The file goes where the link points, and the link stays a link.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
      m_target = real;
      std::free(real);
      exists = ::stat(m_target.c_str(), &st) == 0;
    } else {
      direct = true;  // a link to nothing yet (or to a pipe): opening it makes or finds the file
    }
  }
  if (!direct && exists) {
    if (S_ISDIR(st.st_mode)) return fail("it is a directory");
    direct = !S_ISREG(st.st_mode);  // a device or a FIFO cannot be replaced, only written
  }
  if (!direct) {
    m_fd = CreateTemp(m_target, &m_temp);
    if (m_fd >= 0) return true;
    const int e = errno;
    m_temp.clear();
    // A folder that takes no new file: an existing file there can still be overwritten.
    if (!exists || (e != EACCES && e != EPERM && e != EROFS)) return fail(Why(e));
  }
  m_fd = ::open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (m_fd < 0) return fail(Why(errno));
  return true;
}

bool OutputFile::write(const void* data, size_t size) {
  if (m_fd < 0 || !m_ok) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m_fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_ok = false;
      m_errno = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (m_fd < 0) {
    *error = "cannot write " + m_path + ": not open";
    return false;
  }
  auto fail = [&](int e) {
    *error = "cannot write " + (IsStdStream(m_path) ? std::string("to standard output") : m_path) + ": " + Why(e);
    drop();
    return false;
  };
  if (!m_ok) return fail(m_errno);
  if (m_fd <= STDERR_FILENO) {
    m_fd = -1;
    return true;
  }
  if (!m_temp.empty()) {
    // A file replaced keeps its permissions.
    struct stat old;
    if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(m_fd, old.st_mode & 07777);
  }
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) return fail(errno);
  if (!m_temp.empty()) {
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return fail(errno);
    m_temp.clear();
  }
  return true;
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::string* error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  out.write(bytes);
  return out.commit(error);
}

bool ReadInput(const std::string& path, std::string* text, std::string* error, size_t limit) {
  text->clear();
  const bool stdinput = IsStdStream(path);
  const std::string name = stdinput ? "standard input" : path;
  const int fd = stdinput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read " + name + ": " + Why(errno);
    return false;
  }
  auto finish = [&](bool ok) {
    if (!stdinput) ::close(fd);
    if (!ok) text->clear();
    return ok;
  };
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = name + " is a directory, not a file";
    return finish(false);
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + name + ": " + Why(errno);
      return finish(false);
    }
    if (n == 0) break;
    if (text->size() + static_cast<size_t>(n) > limit) {
      *error = name + " is larger than " + std::to_string(limit >> 20) + " MB: not a file the lab reads";
      return finish(false);
    }
    text->append(chunk, static_cast<size_t>(n));
  }
  return finish(true);
}

}  // namespace lab
