// CFile and its exceptions. Opening, reading and writing throw CFileException on failure;
// a handler that lets one escape is abandoned and the framework shows its standard
// file-error message box (see ReportException), as classic dialog frameworks did.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/cstring.h"
#include "framework/wintypes.h"

class CException {
 public:
  virtual ~CException() = default;
  // Shows the standard message box for this exception: the message, and under it the details.
  virtual int ReportError(UINT nType = MB_OK | MB_ICONEXCLAMATION) const;
  virtual CString GetErrorMessage() const;
  // More of what the player should know, in lines; "" for none.
  virtual CString Details() const { return CString(); }
};

class CFileException : public CException {
 public:
  enum Cause { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
               invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
               lockViolation, diskFull, endOfFile };
  CFileException(int cause, int osError, CString fileName)
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
  CString GetErrorMessage() const override;
  // Why in words and the folder of the file ("理由: ...", "場所: ..."), each line only when
  // known: the message box says them under the message.
  CString Details() const override;
  // The cause that an errno value stands for (genericException when none fits).
  static int OsErrorToCause(int osError);
  // What was under way, so that the message can say reading or writing.
  enum Operation { opOther, opOpen, opRead, opWrite };
  int m_operation = opOther;
  int m_cause;
  int m_lOsError;
  CString m_strFileName;
};

namespace fw {
// Shows an exception's message to the user and returns the button that closed it. The
// window layer sets the message box here; until a reporter is set, ReportError writes the
// message to stderr and returns IDOK. Returns the reporter it replaces.
using ErrorReporter = int (*)(LPCTSTR text, UINT type);
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// The file layer under CFile. Tests and the lab replace it to inject faults.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Each returns -1 and sets errno on failure, like the POSIX calls they stand for.
  virtual int open(const char* path, int flags, int mode);
  virtual long read(int fd, void* buf, unsigned long n);
  virtual long write(int fd, const void* buf, unsigned long n);
  virtual int close(int fd);
  virtual int fsync(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int ftruncate(int fd, long length);
  // Takes an exclusive advisory lock on an open file, waiting at most waitMs milliseconds
  // while another holder has it (then -1 with EWOULDBLOCK). Closing the file, or the end of
  // the process, lets go of it.
  virtual int lock(int fd, int waitMs);
};
// The file layer in use on this thread (the real one unless replaced); returns the old one.
FileSystem* SetFileSystem(FileSystem* fs);
FileSystem& CurrentFileSystem();
}  // namespace fw

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyNone = 0x0040,
    modeNoTruncate = 0x1000,
    modeCreate = 0x2000,
    modeCreateNew = 0x4000,  // with modeCreate: fails (EEXIST) when the file is already there
    typeBinary = 0x8000,
  };
  CFile() = default;
  CFile(LPCTSTR fileName, UINT nOpenFlags) { Open(fileName, nOpenFlags, true); }
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // With throwOnError false returns FALSE instead of throwing. Never waits for the other end
  // of a FIFO; a FIFO, a socket or a device is refused (accessDenied): only files on a disk,
  // and folders, open.
  BOOL Open(LPCTSTR fileName, UINT nOpenFlags, bool throwOnError = false);
  // Returns the bytes read (fewer at the end of the file).
  UINT Read(void* buf, UINT nCount);
  void Write(const void* buf, UINT nCount);
  void Flush();
  // The file's size in bytes.
  ULONGLONG GetLength() const;
  // Cuts the file to newLength bytes, or extends it with zeros.
  void SetLength(UINT newLength);
  void Close();
  CString GetFilePath() const { return m_name; }
  // Both through the file layer, throwing on failure.
  static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
  static void Remove(LPCTSTR lpszFileName);

 private:
  [[noreturn]] void fail(int err, int operation = CFileException::opOther) const;
  int m_fd = -1;
  CString m_name;
};

namespace fw {
// Makes data the whole content of fileName so that a failure or a crash at any moment leaves
// either the old content or the new, never a mix: the data goes to a temporary file of this
// save's own beside it ("NAME.XXXXXX.tmp"), is synced, and is renamed over it. Saves of the
// same file from any number of processes take turns: each holds an advisory lock on
// "NAME.lock" beside it from before it reads until after the rename (the end of the process
// lets go of it, so a dead one never blocks the next); one that waits more than a few seconds
// fails with lockViolation. Holding the lock, a save removes the temporary files of saves that
// crashed. A file that cannot be opened for writing is left alone (the failure is thrown), a
// FIFO or a device is refused, a symbolic link is followed (also one to a name where no file
// is yet, which is then made there), and the old file's permissions are kept; other names
// linked to the old file keep the old content. When the folder takes no new file, fileName is
// overwritten from its start in place instead, the only way left (an old content longer than
// data then keeps its end), under a lock on the file itself when there is no lock file; a
// failure there puts the old content back, and only a crash during that very write can leave
// a mix. Throws CFileException naming fileName.
void ReplaceFile(LPCTSTR fileName, const void* data, UINT size);
// Changes the first headSize bytes of fileName in the same way, as one step against every
// other save of it: change gets what they hold now, read under the lock (fewer bytes when the
// file is shorter, none when there is no file), and gives the new head; the rest of the file
// follows it unchanged, copied a piece at a time, never read whole.
void UpdateFile(LPCTSTR fileName, UINT headSize,
                const std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)>& change);
}  // namespace fw
