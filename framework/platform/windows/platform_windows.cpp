// The platform layer on Windows: UTF-8 paths become UTF-16 at this boundary and go to the
// wide-character API, so any path works whatever the ANSI code page. Files are opened with
// CreateFileW, sharing read, write and delete (a board open elsewhere can still be replaced),
// and handed to the C runtime as descriptors. A rename replaces with MoveFileExW, written
// through; there are no folders to sync, no symbolic links to resolve and no permission
// bits beyond read-only. Standard output and error are binary, as on POSIX, so that what a
// program prints (a CSV, a summary) is the same bytes on every system. Fonts are the files
// beside the program (font_finder_beside.cpp).
#include "framework/platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <thread>

namespace fw::platform {

// ---- text at the boundary -------------------------------------------------------------------
std::wstring Wide(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
  wide.resize(static_cast<std::size_t>(n - 1));
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(n - 1));
  return utf8;
}

namespace {

// errno for the last Windows error, as the C runtime would set it.
int SetErrnoFromLastError() {
  int e;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: e = ENOENT; break;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: e = ENOTDIR; break;
    case ERROR_FILENAME_EXCED_RANGE: e = ENAMETOOLONG; break;
    case ERROR_TOO_MANY_OPEN_FILES: e = EMFILE; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY: e = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: e = EEXIST; break;
    case ERROR_INVALID_HANDLE: e = EBADF; break;
    case ERROR_NOT_SAME_DEVICE: e = EXDEV; break;
    case ERROR_SHARING_VIOLATION: e = EBUSY; break;
    case ERROR_LOCK_VIOLATION: e = ENOLCK; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA: e = ENOSPC; break;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: e = EIO; break;
    default: e = EINVAL; break;
  }
  errno = e;
  return -1;
}

const bool kBinaryStdio = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The byte the advisory lock covers: far past any end of file, since a Windows lock keeps
// others from the bytes it covers, and the file itself must stay readable and writable.
OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.Offset = 0;
  place.OffsetHigh = 0x7FFFFFFF;
  return place;
}

// The file name of a path without its folder and its extension.
std::wstring BareName(const std::wstring& path) {
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const std::wstring::size_type dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

std::string FolderOf(const std::wstring& path) {
  const std::wstring::size_type slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : Utf8(path.substr(0, slash).c_str());
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::mt19937& Random() {
  thread_local std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount());
  return random;
}

std::string RandomLetters(int n) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  std::string s;
  for (int k = 0; k < n; ++k) s += kLetters[pick(Random())];
  return s;
}

}  // namespace

// ---- files by descriptor --------------------------------------------------------------------
int Open(const char* path, int flags, int /*mode*/) {
  DWORD access = 0;
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY: access = GENERIC_WRITE; break;
    case O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = GENERIC_READ; break;
  }
  DWORD disposition = OPEN_EXISTING;
  if (flags & O_CREAT) {
    disposition = (flags & O_EXCL) ? CREATE_NEW : (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if (flags & O_TRUNC) {
    disposition = TRUNCATE_EXISTING;
  }
  const std::wstring wide = Wide(path);
  HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return SetErrnoFromLastError();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | ((flags & O_WRONLY) || (flags & O_RDWR) ? 0 : _O_RDONLY));
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  return fd;
}

long Read(int fd, void* buf, unsigned long n) {
  return _read(fd, buf, static_cast<unsigned>(n > 0x40000000UL ? 0x40000000UL : n));
}
long Write(int fd, const void* buf, unsigned long n) {
  return _write(fd, buf, static_cast<unsigned>(n > 0x40000000UL ? 0x40000000UL : n));
}
int Close(int fd) { return _close(fd); }

int Sync(int fd) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return FlushFileBuffers(h) ? 0 : SetErrnoFromLastError();
}

int Truncate(int fd, long length) {
  const errno_t e = _chsize_s(fd, length);
  if (e == 0) return 0;
  errno = e;
  return -1;
}

const int kOpenFolder = 0;
const int kOpenNoWait = 0;  // opening a file never waits for another end here
const int kOpenNoFollow = 0;  // making a link takes a privilege here

int Describe(int fd, FileKind* kind, unsigned long long* size) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  *size = 0;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    *kind = FileKind::Other;  // a console, a pipe, a device
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return SetErrnoFromLastError();
  *kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
  *size = static_cast<unsigned long long>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return 0;
}

int LockExclusive(int fd) {
  OVERLAPPED place = LockPlace();
  return LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) ? 0 : SetErrnoFromLastError();
}

int TryLockExclusive(int fd) {
  OVERLAPPED place = LockPlace();
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return 0;
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return SetErrnoFromLastError();
}

int Unlock(int fd) {
  OVERLAPPED place = LockPlace();
  return UnlockFileEx(HandleOf(fd), 0, 1, 0, &place) ? 0 : SetErrnoFromLastError();
}

// ---- files by name --------------------------------------------------------------------------
int Remove(const char* path) { return DeleteFileW(Wide(path).c_str()) ? 0 : SetErrnoFromLastError(); }

int Rename(const char* from, const char* to) {
  // A plain rename refuses an existing target; this replaces it in one step, and returns
  // only when the move is on the disk.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : SetErrnoFromLastError();
}

std::string UniqueName(const char* target, const char* ending) {
  return std::string(target) + "." + RandomLetters(6) + ending;
}

std::string ResolvedPath(const char* name) { return name; }

void CopyPermissions(const char* from, const char* to) {
  const DWORD attributes = GetFileAttributesW(Wide(from).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  const DWORD kept = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  SetFileAttributesW(Wide(to).c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept);
}

std::string CreateTempFolder(const std::string& prefix) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = Utf8(temp) + prefix + RandomLetters(6);
    if (CreateDirectoryW(Wide(folder.c_str()).c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

bool IsQuotaExceeded(int /*osError*/) { return false; }  // comes as ENOSPC here

std::string AbsoluteFolderOf(const char* name) {
  const std::wstring wide = Wide(name ? name : "");
  wchar_t* part = nullptr;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, &full[0], &part);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  if (part) full.resize(static_cast<std::size_t>(part - full.data()));
  // The folder without its last separator, unless it is a drive's root (C:\).
  if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return Utf8(full.c_str());
}

// ---- stdio ----------------------------------------------------------------------------------
std::FILE* OpenStream(const char* path, const char* mode) { return _wfopen(Wide(path).c_str(), Wide(mode).c_str()); }
// ---- text on a console ------------------------------------------------------------------------
// A console takes bytes in its own code page (437, 932...), and writes of UTF-8 split into
// pieces garble even at 65001; only its wide-character call shows every character. So a
// stream that is a console is turned into a pipe whose other end a thread reads, decoding
// the UTF-8 and handing whole characters to WriteConsoleW. Everything the program writes
// (stdio, iostreams, the C library's own messages) goes through the one file descriptor, and
// a stream that is a file or a pipe is left alone, its bytes as they are.
namespace {

struct ConsoleRelay {
  int fd = -1;                  // 1 or 2
  HANDLE console = nullptr;     // where the stream went before
  int readEnd = -1;
  std::thread reader;
};

ConsoleRelay relays[2];

// The length of the longest prefix of bytes that ends with a whole UTF-8 character; a
// broken sequence counts as whole (it shows as a replacement character).
std::size_t WholeCharacters(const std::string& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

void Relay(ConsoleRelay* r) {
  std::string pending;
  char chunk[4096];
  for (;;) {
    const int got = _read(r->readEnd, chunk, sizeof chunk);
    if (got > 0) pending.append(chunk, static_cast<std::size_t>(got));
    const std::size_t whole = got > 0 ? WholeCharacters(pending) : pending.size();
    if (whole > 0) {
      const int n = MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), nullptr, 0);
      std::wstring text(static_cast<std::size_t>(n), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), &text[0], n);
      DWORD written = 0;
      WriteConsoleW(r->console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      pending.erase(0, whole);
    }
    if (got <= 0) break;
  }
  _close(r->readEnd);
}

// At the end: what the streams hold goes out, the pipes close, and the readers finish.
void EndRelays() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (ConsoleRelay& r : relays) {
    if (r.fd < 0) continue;
    _close(r.fd);
    if (r.reader.joinable()) r.reader.join();
    r.fd = -1;
  }
}

bool Relayed(int fd) {
  for (const ConsoleRelay& r : relays) {
    if (r.fd == fd && fd >= 0) return true;
  }
  return false;
}

}  // namespace

void ConsoleText() {
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    const int fd = i + 1;
    ConsoleRelay& r = relays[i];
    DWORD mode = 0;
    HANDLE handle = HandleOf(fd);
    if (r.fd >= 0 || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) continue;
    HANDLE console = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &console, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      continue;
    }
    int ends[2];
    if (_pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) != 0) {
      CloseHandle(console);
      continue;
    }
    std::fflush(fd == 1 ? stdout : stderr);
    if (_dup2(ends[1], fd) != 0) {
      _close(ends[0]);
      _close(ends[1]);
      CloseHandle(console);
      continue;
    }
    _close(ends[1]);
    r.fd = fd;
    r.console = console;
    r.readEnd = ends[0];
    r.reader = std::thread(Relay, &r);
    any = true;
  }
  if (any) std::atexit(EndRelays);
}

// A stream relayed to its console is a terminal still.
bool IsTerminal(std::FILE* stream) {
  const int fd = _fileno(stream);
  return Relayed(fd) || _isatty(fd) != 0;
}

// ---- the thread -----------------------------------------------------------------------------
ThreadSlot::ThreadSlot() : m_index(TlsAlloc()) {
  if (m_index == TLS_OUT_OF_INDEXES) {
    std::fprintf(stderr, "no thread slot left (error %lu)\n", GetLastError());
    std::abort();
  }
}

// GCC 12 takes NtCurrentTeb's read relative to the thread's segment for a read of address 0x30.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* ThreadSlot::get() const {
  // The first slots are in the thread's own block, where TlsGetValue reads them too; it would
  // also clear the thread's last error, which a caller may not have read yet.
  if (m_index < TLS_MINIMUM_AVAILABLE) return NtCurrentTeb()->TlsSlots[m_index];
  const DWORD error = GetLastError();
  void* value = TlsGetValue(m_index);
  SetLastError(error);
  return value;
}
#pragma GCC diagnostic pop

void ThreadSlot::set(void* value) const { TlsSetValue(m_index, value); }

// ---- the process ----------------------------------------------------------------------------
std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::string ProgramName() {
  std::wstring name = BareName(ModulePath());
  // Without its module's path, the name the program was started by.
  if (name.empty()) {
    int n = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
      if (n > 0) name = BareName(wide[0]);
      LocalFree(wide);
    }
  }
  return Utf8(name.c_str());
}

void ReportStartupFailure(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  MessageBoxW(nullptr, Wide(text.c_str()).c_str(), Wide(ProgramName().c_str()).c_str(), MB_OK | MB_ICONERROR);
}

std::tm LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

std::string ProgramFolder() { return FolderOf(ModulePath()); }

int UsableCores() {
  DWORD_PTR process = 0, system = 0;
  int cores = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    for (DWORD_PTR m = process; m != 0; m &= m - 1) ++cores;
  }
  return cores > 0 ? cores : 1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  // One command line, each argument quoted the way the C runtime splits it again.
  std::wstring line;
  auto quote = [&line](const std::wstring& arg) {
    line += L'"';
    int slashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      line.append(static_cast<std::size_t>(c == L'"' ? slashes * 2 + 1 : slashes), L'\\');
      slashes = 0;
      line += c;
    }
    line.append(static_cast<std::size_t>(slashes * 2), L'\\');
    line += L"\" ";
  };
  quote(Wide(program.c_str()));
  for (const std::string& a : args) quote(Wide(a.c_str()));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Wide(program.c_str()).c_str(), &line[0], nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, Wide(dir.c_str()).c_str(), &startup, &process);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return known ? static_cast<int>(code) : -1;
}

std::string FindProgram(const std::string& name) {
  const wchar_t* env = _wgetenv(L"PATH");
  const std::string path = env ? Utf8(env) : std::string();
  std::string::size_type start = 0;
  while (start <= path.size()) {
    std::string::size_type end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    const std::string candidate = dir + "\\" + name + ".exe";
    const DWORD attributes = GetFileAttributesW(Wide(candidate.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
  }
  return "";
}

}  // namespace fw::platform
