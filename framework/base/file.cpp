// CFile over the replaceable file layer, the messages of its exceptions, and ReplaceFile,
// which swaps in a whole new content at once. CFile keeps no buffer of its own: Read and
// Write go straight to the layer, looping over short transfers, so what Write returns from
// is with the system and Flush only has to fsync.
#include "framework/file.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/backend/backend.h"
#include "framework/platform/platform.h"

// ---- the file layer -------------------------------------------------------------------------
namespace fw {

int FileSystem::open(const char* path, int flags, int mode) { return platform::Open(path, flags, mode); }
long FileSystem::read(int fd, void* buf, unsigned long n) { return platform::Read(fd, buf, n); }
long FileSystem::write(int fd, const void* buf, unsigned long n) { return platform::Write(fd, buf, n); }
int FileSystem::close(int fd) { return platform::Close(fd); }
int FileSystem::fsync(int fd) { return platform::Sync(fd); }
int FileSystem::rename(const char* from, const char* to) { return platform::Rename(from, to); }
int FileSystem::unlink(const char* path) { return platform::Remove(path); }
int FileSystem::ftruncate(int fd, long length) { return platform::Truncate(fd, length); }

namespace {
// A wait longer than this shows the wait cursor, so that a window that cannot answer
// meanwhile does not look hung.
constexpr auto kWaitCursorAfter = std::chrono::milliseconds(500);

// The wait cursor while it lives, once shown.
class WaitCursor {
 public:
  void show() {
    if (m_on) return;
    m_backend = CurrentBackend();
    if (m_backend) m_backend->setWaitCursor(true);
    m_on = true;
  }
  ~WaitCursor() {
    if (m_on && m_backend && m_backend == CurrentBackend()) m_backend->setWaitCursor(false);
  }

 private:
  Backend* m_backend = nullptr;
  bool m_on = false;
};
}  // namespace

int FileSystem::lock(int fd, int waitMs) {
  // Tries again and again rather than blocking, so that the wait has an end.
  const auto start = std::chrono::steady_clock::now();
  const auto giveUp = start + std::chrono::milliseconds(waitMs);
  auto pause = std::chrono::milliseconds(1);
  WaitCursor cursor;
  while (platform::TryLockExclusive(fd) != 0) {
    const auto now = std::chrono::steady_clock::now();
    if (errno != EWOULDBLOCK || now >= giveUp) return -1;
    if (now - start >= kWaitCursorAfter) cursor.show();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return 0;
}

namespace {
FileSystem& SystemFileSystem() {
  static FileSystem system;
  return system;
}
thread_local FileSystem* currentFileSystem = nullptr;
}  // namespace

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* old = &CurrentFileSystem();
  currentFileSystem = fs;
  return old;
}

FileSystem& CurrentFileSystem() {
  return currentFileSystem ? *currentFileSystem : SystemFileSystem();
}

}  // namespace fw

// ---- exceptions -----------------------------------------------------------------------------
namespace fw {
namespace {
std::atomic<ErrorReporter> errorReporter{nullptr};
}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) { return errorReporter.exchange(reporter); }
}  // namespace fw

int CException::ReportError(UINT nType) const {
  const CString details = Details();
  const CString text = details.IsEmpty() ? GetErrorMessage() : GetErrorMessage() + "\n\n" + details;
  if (const fw::ErrorReporter report = fw::errorReporter.load()) return report(text, nType);
  std::fprintf(stderr, "%s\n", static_cast<LPCTSTR>(text));
  return IDOK;
}

CString CException::GetErrorMessage() const { return "予期しないエラーが発生しました。"; }

int CFileException::OsErrorToCause(int osError) {
  if (fw::platform::IsQuotaExceeded(osError)) return diskFull;
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case EROFS:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EMLINK: return directoryFull;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ETXTBSY:
    case EBUSY: return sharingViolation;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

CString CFileException::GetErrorMessage() const {
  const CString f = m_strFileName.IsEmpty() ? CString("ファイル") : m_strFileName;
  switch (m_cause) {
    case none: return "エラーは発生していません。";
    case fileNotFound: return f + " が見つかりません。";
    case badPath: return f + " のパスが正しくありません。";
    case tooManyOpenFiles: return "開いているファイルが多すぎるため、" + f + " を開けません。";
    case accessDenied: return f + " にアクセスできません。";
    case invalidFile: return f + " は正しいファイルとして開かれていません。";
    case removeCurrentDir: return "現在のディレクトリは削除できません。";
    case directoryFull: return "ディレクトリがいっぱいのため、" + f + " を作成できません。";
    case badSeek: return f + " で位置を移動できません。";
    case sharingViolation: return f + " は他のプログラムが使用中です。";
    case lockViolation: return f + " はロックされています。";
    case diskFull: return "ディスクがいっぱいのため、" + f + " に書き込めません。";
    case endOfFile: return f + " の終わりを越えて読み込もうとしました。";
    default:
      break;
  }
  // A failure of the device itself, or one without a cause of its own: say what was under way.
  switch (m_operation) {
    case opRead: return f + " の読み込み中にエラーが発生しました。";
    case opWrite: return f + " への書き込み中にエラーが発生しました。";
    case opOpen: return f + " を開くときにエラーが発生しました。";
    default:
      return m_cause == hardIO ? f + " で入出力エラーが発生しました。"
                               : f + " へのアクセス中に予期しないエラーが発生しました。";
  }
}

namespace {

// Why a call failed, in words a player can act on, from the system's error number.
const char* Reason(int osError, int operation) {
  if (osError != 0 && fw::platform::IsQuotaExceeded(osError)) return "ディスクの使用量の割り当てを使い切りました。";
  switch (osError) {
    case 0: return nullptr;
    case EACCES:
    case EPERM:
      return operation == CFileException::opRead ? "ファイルを読む権限がありません。"
                                                 : "フォルダーかファイルが書き込み禁止か、書き込む権限がありません。";
    case EROFS: return "ディスクが書き込み禁止です。";
    case EISDIR: return "同じ名前のフォルダーがあります。";
    case ENOENT: return "ファイルかフォルダーがありません。";
    case ENOTDIR: return "パスの途中にフォルダーでないものがあります。";
    case ENAMETOOLONG: return "パスが長すぎます。";
    case ELOOP: return "シンボリック リンクがたどりきれません。";
    case EXDEV: return "別のディスクへは移せません。";
    case ENOSPC: return "ディスクに空きがありません。";
    case EFBIG: return "ファイルが大きすぎます。";
    case EIO: return "ディスクか装置が読み書きに失敗しました。";
    case ETXTBSY:
    case EBUSY: return "ほかのプログラムが使っています。";
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return "ほかのプログラムがロックしたまま離しません。";
    case ENXIO:
    case ENODEV: return "ファイルではなく装置です。";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます。";
    case EEXIST: return "同じ名前のものがすでにあります。";
    case EINVAL: return "名前に使えない文字があります。";
    default: return nullptr;
  }
}

}  // namespace

CString CFileException::Details() const {
  std::string details;
  // Where the message itself says why, the reason would only say it again.
  const bool saysWhy = m_cause == diskFull || m_cause == tooManyOpenFiles || m_cause == sharingViolation ||
                       m_cause == lockViolation || m_cause == fileNotFound;
  const char* why = saysWhy ? nullptr : Reason(m_lOsError, m_operation);
  if (why) {
    details += std::string("理由: ") + why;
  } else if (!saysWhy && m_lOsError != 0) {
    details += "理由: システムのエラー " + std::to_string(m_lOsError) + " です。";
  }
  if (!m_strFileName.IsEmpty()) {
    const std::string folder = fw::platform::AbsoluteFolderOf(m_strFileName);
    if (!folder.empty()) details += (details.empty() ? "" : "\n") + std::string("場所: ") + folder;
  }
  return details.c_str();
}

// ---- CFile ----------------------------------------------------------------------------------
CFile::~CFile() {
  // A destructor must not throw: a file still open here is closed quietly (the handler that
  // owned it is already on its way out with an exception of its own).
  if (m_fd >= 0) fw::CurrentFileSystem().close(m_fd);
}

BOOL CFile::Open(LPCTSTR fileName, UINT nOpenFlags, bool throwOnError) {
  if (m_fd >= 0) Close();
  m_name = fileName;
  // Never waits: a FIFO opens at once instead of until someone opens its other end.
  int flags = fw::platform::kOpenNoWait;
  if (nOpenFlags & modeReadWrite) {
    flags |= O_RDWR;
  } else if (nOpenFlags & modeWrite) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (nOpenFlags & modeCreate) {
    flags |= O_CREAT;
    if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
    if (nOpenFlags & modeCreateNew) flags |= O_EXCL;
  }
  const int fd = fw::CurrentFileSystem().open(fileName, flags, 0666);
  if (fd < 0) {
    const int err = errno;
    if (throwOnError) fail(err, CFileException::opOpen);
    return FALSE;
  }
  // A file is what is stored on a disk. A FIFO, a socket or a device (a name linked to
  // /dev/zero reads without end) is refused as a file this program cannot use.
  fw::platform::FileKind kind;
  unsigned long long size;
  if (fw::platform::Describe(fd, &kind, &size) == 0 && kind == fw::platform::FileKind::Other) {
    fw::CurrentFileSystem().close(fd);
    if (throwOnError) fail(ENXIO, CFileException::opOpen);
    return FALSE;
  }
  m_fd = fd;
  return TRUE;
}

UINT CFile::Read(void* buf, UINT nCount) {
  if (m_fd < 0) fail(EBADF, CFileException::opRead);
  auto* p = static_cast<unsigned char*>(buf);
  UINT done = 0;
  while (done < nCount) {
    const long n = fw::CurrentFileSystem().read(m_fd, p + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, CFileException::opRead);
    }
    if (n == 0) break;  // end of file
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* buf, UINT nCount) {
  if (m_fd < 0) fail(EBADF, CFileException::opWrite);
  const auto* p = static_cast<const unsigned char*>(buf);
  UINT done = 0;
  while (done < nCount) {
    const long n = fw::CurrentFileSystem().write(m_fd, p + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, CFileException::opWrite);
    }
    // Nothing written and no error: the device takes no more.
    if (n == 0) fail(ENOSPC, CFileException::opWrite);
    done += static_cast<UINT>(n);
  }
}

void CFile::Flush() {
  if (m_fd < 0) return;
  if (fw::CurrentFileSystem().fsync(m_fd) < 0) {
    const int err = errno;
    // Pipes, sockets and some special files cannot be synced and need not be.
    if (err != EINVAL && err != EROFS) fail(err, CFileException::opWrite);
  }
}

ULONGLONG CFile::GetLength() const {
  if (m_fd < 0) fail(EBADF);
  fw::platform::FileKind kind;
  unsigned long long size;
  if (fw::platform::Describe(m_fd, &kind, &size) < 0) fail(errno);
  return size;
}

void CFile::SetLength(UINT newLength) {
  if (m_fd < 0) fail(EBADF, CFileException::opWrite);
  if (fw::CurrentFileSystem().ftruncate(m_fd, static_cast<long>(newLength)) < 0) {
    fail(errno, CFileException::opWrite);
  }
}

void CFile::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  m_fd = -1;
  if (fw::CurrentFileSystem().close(fd) < 0) {
    const int err = errno;
    // The descriptor is gone after close whatever it returned; EINTR is no failure of data.
    if (err != EINTR) fail(err);
  }
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (fw::CurrentFileSystem().rename(lpszOldName, lpszNewName) < 0) {
    const int err = errno;
    throw CFileException(CFileException::OsErrorToCause(err), err, lpszOldName);
  }
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (fw::CurrentFileSystem().unlink(lpszFileName) < 0) {
    const int err = errno;
    throw CFileException(CFileException::OsErrorToCause(err), err, lpszFileName);
  }
}

void CFile::fail(int err, int operation) const {
  CFileException e(CFileException::OsErrorToCause(err), err, m_name);
  e.m_operation = operation;
  throw e;
}

// ---- replacing a file whole -----------------------------------------------------------------
namespace fw {
namespace {

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. A folder that cannot be synced loses nothing but that.
void SyncFolder(const std::string& folder) {
  if (platform::kOpenFolder == 0) return;
  FileSystem& fs = CurrentFileSystem();
  const int fd = fs.open(folder.c_str(), O_RDONLY | platform::kOpenFolder, 0);
  if (fd < 0) return;
  fs.fsync(fd);
  fs.close(fd);
}

// Opens the file for reading; FALSE when there is no such file.
BOOL OpenExisting(const char* path, CFile* file) {
  try {
    file->Open(path, CFile::modeRead | CFile::typeBinary, true);
  } catch (const CFileException& e) {
    if (e.m_cause == CFileException::fileNotFound) return FALSE;
    throw;
  }
  return TRUE;
}

// What a new content is made of: a head, then what is left of a file open for reading, from
// where it stands up to the length it had (so a file that grows meanwhile cannot keep the
// copy going), a piece at a time.
struct Content {
  const void* head;
  UINT headSize;
  CFile* rest = nullptr;
  ULONGLONG restSize = 0;

  void WriteTo(CFile& out) const {
    out.Write(head, headSize);
    std::vector<unsigned char> chunk(rest && restSize ? 64 * 1024 : 0);
    for (ULONGLONG left = restSize; rest && left > 0;) {
      const UINT want = static_cast<UINT>(left < chunk.size() ? left : chunk.size());
      const UINT got = rest->Read(chunk.data(), want);
      if (got == 0) break;
      out.Write(chunk.data(), got);
      left -= got;
    }
  }
};

// After a failed overwrite: the old start of the file and its old length, as far as the
// device still lets us. The failure the caller throws is the first one, so any later one is
// kept quiet.
void PutBack(const char* path, BOOL existed, const std::vector<unsigned char>& oldHead, ULONGLONG oldLength) {
  try {
    if (!existed) {
      CFile::Remove(path);
      return;
    }
    CFile file(path, CFile::modeWrite | CFile::typeBinary);
    file.Write(oldHead.data(), static_cast<UINT>(oldHead.size()));
    // The whole old file was read back: the failed write may have made it longer.
    if (oldLength == oldHead.size()) file.SetLength(static_cast<UINT>(oldLength));
    file.Flush();
    file.Close();
  } catch (const CFileException&) {
  }
}

// Writing over the file itself cannot be all or nothing against a crash, but it can be
// against a failure: the bytes about to be overwritten are read first and written back when
// the new ones fail part way, so that a refused save leaves what was there. Only the head is
// written: the rest of the file is already in its place.
void OverwriteInPlace(const char* path, const void* data, UINT size) {
  std::vector<unsigned char> oldHead(size);
  ULONGLONG oldLength = 0;
  CFile old;
  const BOOL existed = OpenExisting(path, &old);
  if (existed) {
    oldLength = old.GetLength();
    oldHead.resize(old.Read(oldHead.data(), size));
    old.Close();
  } else {
    oldHead.clear();
  }
  CFile file(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::typeBinary);
  try {
    file.Write(data, size);
    file.Flush();
    file.Close();
  } catch (const CFileException&) {
    PutBack(path, existed, oldHead, oldLength);
    throw;
  }
}

// A temporary file of this save's own beside target, "NAME.XXXXXX.tmp", made by nobody else,
// so that two saves at once never write into the same one and a crash's leftover is never
// taken for new work.
std::string CreateTemp(const std::string& target, CFile* out) {
  for (int attempt = 0;; ++attempt) {
    const std::string name = platform::UniqueName(target.c_str(), ".tmp");
    try {
      out->Open(name.c_str(), CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew | CFile::typeBinary, true);
      return name;
    } catch (const CFileException& e) {
      if (e.m_lOsError != EEXIST || attempt == 100) throw;
    }
  }
}

// Whether name is a temporary file that a save of the file called base makes, or made in
// older versions (base + ".tmp").
bool IsTempOf(const std::string& name, const std::string& base) {
  if (name == base + ".tmp") return true;
  // base, a dot, the six letters or digits of a unique name, ".tmp".
  const std::size_t unique = 6;
  if (name.size() != base.size() + 1 + unique + 4 || name.compare(0, base.size() + 1, base + ".") != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0) {
    return false;
  }
  for (std::size_t i = base.size() + 1; i < base.size() + 1 + unique; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Removes what saves that crashed left beside target. Only while holding the lock: then no
// other save is writing a temporary file of its own.
void RemoveStaleTemps(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::error_code error;
  for (std::filesystem::directory_iterator it(std::filesystem::u8path(folder), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().u8string();
    if (IsTempOf(name, base)) {
      CurrentFileSystem().unlink((folder == "." ? name : folder + "/" + name).c_str());
    }
  }
}

// How long a save waits for another one to finish before it tells the player the file is
// locked. A save takes milliseconds; only a process stopped in the middle of one holds it
// longer, and one that dies lets go at once.
constexpr int kLockWaitMs = 10000;

// Keeps every other save of the same file waiting while this one reads, changes and replaces
// it: an advisory lock on "NAME.lock" beside it, a file that is never replaced, so the lock
// always covers the board that is there now. When the folder takes no new file and there is
// no lock file yet, the board itself is locked: it is then overwritten in place, and stays
// the same file. A system without such locks saves unlocked, as before.
class SaveLock {
 public:
  SaveLock(const std::string& target, const char* shownName) {
    FileSystem& fs = CurrentFileSystem();
    // Read-only is enough to lock, so that every player who may read the lock file can. A
    // link in its place is not followed (it could make its target anywhere): the board
    // itself is locked then.
    m_fd = fs.open((target + ".lock").c_str(), O_RDONLY | O_CREAT | platform::kOpenNoWait | platform::kOpenNoFollow, 0666);
    if (m_fd < 0) m_fd = fs.open(target.c_str(), O_RDONLY | platform::kOpenNoWait, 0);
    if (m_fd < 0) return;
    if (fs.lock(m_fd, kLockWaitMs) != 0) {
      const int err = errno;
      Release();
      if (err == EWOULDBLOCK) throw CFileException(CFileException::lockViolation, err, shownName);
      return;
    }
    m_held = true;
  }
  ~SaveLock() { Release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  bool held() const { return m_held; }

 private:
  void Release() {
    // Closing lets go of the lock.
    if (m_fd >= 0) CurrentFileSystem().close(m_fd);
    m_fd = -1;
    m_held = false;
  }
  int m_fd = -1;
  bool m_held = false;
};

// Makes content the whole of the file at target (links already followed): a new file beside
// it, synced and renamed over it, or in place when the folder takes no new file.
void Swap(const std::string& target, const Content& content) {
  // The file must take writing as it is: a board made read-only stays as it is, exactly as
  // an overwrite in place would have found it. No file yet is fine.
  {
    CFile probe;
    try {
      probe.Open(target.c_str(), CFile::modeWrite | CFile::typeBinary, true);
    } catch (const CFileException& e) {
      if (e.m_cause != CFileException::fileNotFound) throw;
    }
  }
  CFile out;
  std::string temp;
  try {
    temp = CreateTemp(target, &out);
  } catch (const CFileException& e) {
    if (e.m_cause != CFileException::accessDenied) throw;
    OverwriteInPlace(target.c_str(), content.head, content.headSize);
    return;
  }
  try {
    content.WriteTo(out);
    out.Flush();
    out.Close();
    // Done with the old file before it is replaced: Windows replaces no file that is open.
    if (content.rest) content.rest->Close();
    platform::CopyPermissions(target.c_str(), temp.c_str());
    CFile::Rename(temp.c_str(), target.c_str());
  } catch (const CFileException&) {
    CurrentFileSystem().unlink(temp.c_str());
    throw;
  }
  SyncFolder(FolderOf(target));
}

// One save: under the lock, the head as the file holds it now, changed, and the file
// replaced by the new head and (with keepRest) the rest of the old file.
void Save(LPCTSTR fileName, UINT headSize, bool keepRest,
          const std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)>& change) {
  try {
    const std::string target = platform::ResolvedPath(fileName);
    SaveLock lock(target, fileName);
    if (lock.held()) RemoveStaleTemps(target);
    CFile old;
    std::vector<unsigned char> head(headSize);
    ULONGLONG rest = 0;
    if (OpenExisting(target.c_str(), &old)) {
      const ULONGLONG length = old.GetLength();
      head.resize(old.Read(head.data(), headSize));
      if (keepRest && length > head.size()) rest = length - head.size();
    } else {
      head.clear();
    }
    const std::vector<unsigned char> fresh = change(head);
    Swap(target, Content{fresh.data(), static_cast<UINT>(fresh.size()), &old, rest});
  } catch (CFileException& e) {
    // The player knows the file by the name the program gave it, not by its temporary one.
    e.m_strFileName = fileName;
    throw;
  }
}

}  // namespace

void ReplaceFile(LPCTSTR fileName, const void* data, UINT size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  Save(fileName, 0, false, [&](const std::vector<unsigned char>&) { return std::vector<unsigned char>(bytes, bytes + size); });
}

void UpdateFile(LPCTSTR fileName, UINT headSize,
                const std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)>& change) {
  Save(fileName, headSize, true, change);
}

}  // namespace fw
