// What differs between operating systems, behind one small interface: files by name and by
// descriptor (replace, sync, lock, unique names), the local time, the program's name,
// running a helper program and pointers of each thread's own. Paths are UTF-8 everywhere;
// an implementation converts at its own boundary. One implementation per system (posix/,
// windows/), chosen by the build, so the framework's logic never tests for a platform.
// Failures return -1 and set errno, as the C runtime's calls do. CP932 text is the
// framework's own table (framework/cp932.h), the same on every system.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw::platform {

// ---- files by descriptor --------------------------------------------------------------------
// Opens with <fcntl.h> access and creation flags (O_RDONLY, O_WRONLY, O_RDWR, O_CREAT,
// O_TRUNC, O_EXCL, and kOpenFolder); always binary, never inherited by a child program.
int Open(const char* path, int flags, int mode);
long Read(int fd, void* buf, unsigned long n);
long Write(int fd, const void* buf, unsigned long n);
int Close(int fd);
// Waits until what was written is on the device.
int Sync(int fd);
int Truncate(int fd, long length);

// The flag that opens a folder so that Sync makes its list of names durable; 0 where a
// folder cannot be opened so, and need not be (a replace is durable by itself there).
extern const int kOpenFolder;
// The flag that opens a FIFO at once instead of waiting for its other end; reading and
// writing a file on a disk are the same with it. 0 where opening never waits.
extern const int kOpenNoWait;
// The flag that refuses to open a symbolic link (ELOOP) instead of following it, so that a
// file the program makes by name is never made where a link points. 0 where a link is no
// ordinary user's to make.
extern const int kOpenNoFollow;

// What an open descriptor is: a file on a disk, a folder, or anything else (a FIFO, a
// socket, a device), and its size in bytes.
enum class FileKind { Regular, Folder, Other };
int Describe(int fd, FileKind* kind, unsigned long long* size);

// Takes an advisory exclusive lock on an open file, waiting while another process holds
// it; Unlock, closing the descriptor or the end of the process releases it, so a process
// that dies never leaves it held. Lock a file that is never replaced (a lock file beside the
// data), since a replace makes a new file that the lock does not cover.
int LockExclusive(int fd);
// The same without waiting: -1 with EWOULDBLOCK while another holder has it. Either lock is
// advisory: it never keeps anyone, the holder included, from reading or writing the file
// through any descriptor (where the system's locks would, lock a byte far past its end).
int TryLockExclusive(int fd);
int Unlock(int fd);

// ---- files by name --------------------------------------------------------------------------
int Remove(const char* path);
// Renames from to to, replacing a file already there in one step: at any moment, a crash
// included, to names the old file or the new one.
int Rename(const char* from, const char* to);
// Creates a new file beside target (target's name with a unique ending), open for writing
// and made by nobody else (O_EXCL); its name goes to *path. The file's mode is the usual
// one for new files.
int CreateUnique(const char* target, std::string* path);
// A name beside target that is most likely nobody's yet: target, a dot, six random letters
// or digits, then ending. Open it with O_EXCL to be sure.
std::string UniqueName(const char* target, const char* ending);
// The file a name stands for through any symbolic links: a link to a name where no file is
// yet leads to that name, where the file is then to be made. The name as given when it is no
// link or the system has no such links.
std::string ResolvedPath(const char* name);
// Gives to the permissions of from, as far as the system has them; nothing when from is
// missing.
void CopyPermissions(const char* from, const char* to);
// Makes a new, empty folder of its own under the system's temporary folder, its name
// starting with prefix; "" when it cannot.
std::string CreateTempFolder(const std::string& prefix);
// Whether an errno value means the user's disk quota is used up.
bool IsQuotaExceeded(int osError);
// The folder a file of this name is (or would be) in, as an absolute path the way the system
// writes it, for telling a player where it is; "" when it cannot be told.
std::string AbsoluteFolderOf(const char* name);

// ---- stdio ----------------------------------------------------------------------------------
// std::fopen for a UTF-8 path.
std::FILE* OpenStream(const char* path, const char* mode);
// Whether the stream is a terminal (progress lines are for people, not for logs).
bool IsTerminal(std::FILE* stream);
// Makes the text a program writes to stdout and stderr (UTF-8) readable where that stream is
// a console that takes another code page (Windows); a file or a pipe still gets the bytes as
// they are. Called first thing in main; does nothing where terminals take UTF-8.
void ConsoleText();

// ---- fonts ----------------------------------------------------------------------------------
struct FontFile {
  std::string family;
  std::string path;
  int index = 0;  // the face within a collection
  // Whether the file has a glyph for a character; empty when only the face itself can tell.
  // Valid while its finder lives.
  std::function<bool(char32_t)> covers;
};

// Where the fonts are: the system's font configuration, or files beside the program.
class FontFinder {
 public:
  virtual ~FontFinder() = default;
  // Files for a family, best first: the family's own, then others that draw Japanese text.
  virtual std::vector<FontFile> find(const std::string& family) = 0;
  // Whether any font for Japanese text is there; if not, *hint says how to get one.
  virtual bool hasJapanese(std::string* hint) = 0;
};
std::unique_ptr<FontFinder> OpenFontFinder();

// ---- the thread -----------------------------------------------------------------------------
// One pointer of each thread's own, null until that thread sets it. A thread's end frees
// nothing: what it points to is its owner's to free. thread_local would do, but the Windows
// toolchain emulates it, with a call through its thread library at every read (some 30 ns
// under Wine), and the framework's state is looked up dozens of times a tick; the system's
// own per-thread slots cost a couple of loads. A slot is the program's for good, so a
// program makes only a few, each once (a function's static).
class ThreadSlot {
 public:
  ThreadSlot();
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;
  void* get() const;
  void set(void* value) const;

 private:
  unsigned long m_index;
};

// ---- the process ----------------------------------------------------------------------------
// The program's arguments as UTF-8 (on Windows from the wide command line, whatever the
// ANSI code page).
std::vector<std::string> Arguments(int argc, char** argv);
// The name the program was started by, without folder (and without ".exe").
std::string ProgramName();
// Tells the user why the program cannot start: on standard error, and where a windowed
// program has no console to show it (Windows), in a message box as well. text ends in "\n".
void ReportStartupFailure(const std::string& text);
// The current local time.
std::tm LocalTime();
// The folder of the program's own executable (with no trailing separator); "" if unknown.
std::string ProgramFolder();
// The processor cores this process may run on (a scheduler's affinity mask counts), at least 1.
int UsableCores();
// Runs program (a path) with args in folder dir, without a shell, its standard input and
// output on the null device and its errors on ours; returns its exit status, or -1 when it
// could not be started or did not exit by itself.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir);
// The path of an executable found by name on the PATH; "" when there is none.
std::string FindProgram(const std::string& name);

}  // namespace fw::platform
