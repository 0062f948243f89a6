/*
 * Writes output through a temporary file or directly, and reads whole inputs under a size limit.
 * OutputFile::open picks the route: standard output, a temporary file to be renamed, or the target
 * itself. write remembers its first failure, and commit reports it or finishes the job; the calls
 * must come in that order. drop undoes an unfinished file and serves the destructor, a repeated
 * open and a failed commit. ReadInput and ReadRecording differ in what they check before reading,
 * then both leave the descriptor to ReadAll.
 */
#include "lab/output.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/platform/platform.h"

namespace lab {

namespace fs = std::filesystem;
namespace platform = fw::platform;

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;

std::string Why(int error) { return std::strerror(error); }

// Reads fd to its end into *text, no more than limit bytes; closes it unless it is stdin.
bool ReadAll(int fd, const std::string& name, bool stdinput, std::string* text, std::string* error, size_t limit);

}  // namespace

OutputFile::~OutputFile() { drop(); }

void OutputFile::drop() {
  // Skips both -1 (nothing open) and standard output, which the process goes on using.
  if (m_fd > kStdout) platform::Close(m_fd);
  m_fd = -1;
  // Only ever the temporary file this object made; the target is never removed.
  if (!m_temp.empty()) platform::Remove(m_temp.c_str());
  m_temp.clear();
}

bool OutputFile::open(const std::string& path, std::string* error) {
  drop();
  m_path = path;
  m_ok = true;
  m_errno = 0;
  m_replaces = false;
  auto fail = [&](const std::string& why) {
    *error = "cannot write " + path + ": " + why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (IsStdStream(path)) {
    m_fd = kStdout;
    return true;
  }
  // The file goes where a link points, and the link stays a link.
  m_target = platform::ResolvedPath(path.c_str());
  std::error_code ec;
  // symlink_status looks at the name itself, status at what it leads to. With ec, a missing file
  // comes back as a status instead of an exception.
  const fs::file_status link = fs::symlink_status(fs::u8path(m_target), ec);
  const fs::file_status st = fs::status(fs::u8path(m_target), ec);
  const bool exists = fs::exists(st);
  // A link to nothing yet (or to a pipe), a device or a FIFO cannot be replaced, only written.
  bool direct = fs::is_symlink(link) || (exists && !fs::is_regular_file(st));
  if (fs::is_directory(st)) return fail("it is a directory");
  if (!direct && exists) {
    // A file made read-only stays as it is, as writing it in place would find it.
    const int probe = platform::Open(m_target.c_str(), O_WRONLY, 0);
    if (probe < 0) return fail(Why(errno));
    platform::Close(probe);
  }
  if (!direct) {
    m_fd = platform::CreateUnique(m_target.c_str(), &m_temp);
    if (m_fd >= 0) {
      m_replaces = exists;
      return true;
    }
    const int e = errno;
    // An empty m_temp marks direct writing: commit then skips the rename and drop removes nothing.
    m_temp.clear();
    // A folder that takes no new file: an existing file there can still be overwritten.
    if (!exists || (e != EACCES && e != EPERM && e != EROFS)) return fail(Why(e));
  }
  // From here the old contents of an existing regular file are gone, and a later failure cannot
  // bring them back.
  m_fd = platform::Open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (m_fd < 0) return fail(Why(errno));
  return true;
}

// Write may take fewer bytes than asked: if 4 of 10 go, the loop continues with 6 from p + 4. The
// first failure sticks in m_ok and m_errno, so later calls write nothing.
bool OutputFile::write(const void* data, size_t size) {
  if (m_fd < 0 || !m_ok) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const long n = platform::Write(m_fd, p, static_cast<unsigned long>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_ok = false;
      // A result of 0 sets no errno, so it is reported as a full device; giving up here also keeps
      // the loop from spinning.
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
  if (m_fd <= kStdout) {
    m_fd = -1;
    return true;
  }
  const int fd = m_fd;
  // Given up before the close, so that drop does not close the same descriptor again when Close
  // fails.
  m_fd = -1;
  // Closing can bring up a late write error, so it comes before the rename, while an old target is
  // still in place.
  if (platform::Close(fd) != 0) return fail(errno);
  if (!m_temp.empty()) {
    // A file replaced keeps its permissions.
    if (m_replaces) platform::CopyPermissions(m_target.c_str(), m_temp.c_str());
    // m_temp stays set until the rename has worked, so on failure drop still removes the temporary
    // file.
    if (platform::Rename(m_temp.c_str(), m_target.c_str()) != 0) return fail(errno);
    m_temp.clear();
  }
  return true;
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::string* error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  // The result can be ignored: a failed write is remembered and makes commit fail.
  out.write(bytes);
  return out.commit(error);
}

bool WriteSummary(const std::string& text, std::FILE* stream, std::string* error) {
  // Cleared so that a stale code is not blamed; if the failure sets none, EIO stands in.
  errno = 0;
  if (std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0 && !std::ferror(stream)) return true;
  const int why = errno ? errno : EIO;
  *error = std::string("cannot write to ") + (stream == stderr ? "standard error" : "standard output") + ": " + Why(why);
  return false;
}

int FinishStdout(const char* program) {
  errno = 0;
  // ferror also catches an earlier print that failed, even when nothing is left to flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int why = errno ? errno : EIO;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, Why(why).c_str());
  return 1;
}

bool ReadInput(const std::string& path, std::string* text, std::string* error, size_t limit) {
  text->clear();
  const bool stdinput = IsStdStream(path);
  const std::string name = stdinput ? "standard input" : path;
  std::error_code ec;
  // Asked before opening, since POSIX lets a folder be opened for reading and fails only at the
  // read.
  if (!stdinput && fs::is_directory(fs::u8path(path), ec)) {
    *error = name + " is a directory, not a file";
    return false;
  }
  const int fd = stdinput ? kStdin : platform::Open(path.c_str(), O_RDONLY, 0);
  if (fd < 0) {
    *error = "cannot read " + name + ": " + Why(errno);
    return false;
  }
  return ReadAll(fd, name, stdinput, text, error, limit);
}

bool ReadRecording(const std::string& path, std::string* text, std::string* error, size_t limit) {
  constexpr const char* kNoDiskFile = " is no file on a disk (a FIFO, a device or a socket): not read";
  if (IsStdStream(path)) return ReadInput(path, text, error, limit);
  text->clear();
  std::error_code ec;
  const fs::file_status status = fs::status(fs::u8path(path), ec);
  if (fs::is_directory(status)) {
    *error = path + " is a directory, not a file";
    return false;
  }
  // Known by its name first, where opening it would wait (a FIFO without a writer), then by
  // what was opened, without waiting, in case the name changed meanwhile.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    *error = path + kNoDiskFile;
    return false;
  }
  const int fd = platform::Open(path.c_str(), O_RDONLY | platform::kOpenNoWait, 0);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + Why(errno);
    return false;
  }
  platform::FileKind kind = platform::FileKind::Other;
  unsigned long long size = 0;
  if (platform::Describe(fd, &kind, &size) != 0 || kind != platform::FileKind::Regular) {
    platform::Close(fd);
    *error = path + (kind == platform::FileKind::Folder ? " is a directory, not a file" : kNoDiskFile);
    return false;
  }
  // A size equal to limit passes. The shift turns bytes into whole MB: 256u << 20 shows as 256.
  if (size > limit) {
    platform::Close(fd);
    *error = path + " is larger than " + std::to_string(limit >> 20) + " MB: not a file the lab reads";
    return false;
  }
  text->reserve(static_cast<size_t>(size));
  // The limit is applied again while reading, as the file may have grown since it was measured.
  return ReadAll(fd, path, false, text, error, limit);
}

namespace {

// Takes over fd: each return goes through finish, which closes it unless it is standard input and
// empties *text on failure, so a partial read is not handed on.
bool ReadAll(int fd, const std::string& name, bool stdinput, std::string* text, std::string* error, size_t limit) {
  auto finish = [&](bool ok) {
    if (!stdinput) platform::Close(fd);
    if (!ok) text->clear();
    return ok;
  };
  char chunk[1 << 16];
  for (;;) {
    const long n = platform::Read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = (errno == EISDIR ? name + " is a directory, not a file" : "cannot read " + name + ": " + Why(errno));
      return finish(false);
    }
    if (n == 0) break;
    // Tested before the append, so *text never grows beyond limit.
    if (text->size() + static_cast<size_t>(n) > limit) {
      *error = name + " is larger than " + std::to_string(limit >> 20) + " MB: not a file the lab reads";
      return finish(false);
    }
    text->append(chunk, static_cast<size_t>(n));
  }
  return finish(true);
}

}  // namespace

}  // namespace lab
