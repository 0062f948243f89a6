/*
 * Wraps wide Win32 calls so that callers pass UTF-8 strings and get plain C++ types back. Paths go
 * through Wide first, and both version queries search the block that VersionInfo loads. Only the
 * handle from OpenSharingReadsOnly outlives its call, and the caller must give it to CloseHandle.
 */
#include "win_calls.h"

#include <windows.h>

#include <vector>

namespace wincalls {
namespace {

std::wstring Wide(const std::string& s) {
  // Length -1 counts the terminating null too: "abc" gives n = 4, and the final resize leaves 3.
  // On failure n is 0 and the result is empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
  w.resize(w.size() - 1);
  return w;
}

}  // namespace

bool SetReadOnly(const std::string& utf8Path, bool readOnly) {
  // Either value replaces the file's other settable attributes, such as hidden.
  return SetFileAttributesW(Wide(utf8Path).c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool RemoveFolder(const std::string& utf8Path) { return RemoveDirectoryW(Wide(utf8Path).c_str()) != 0; }

void* OpenSharingReadsOnly(const std::string& utf8Path) {
  HANDLE h = CreateFileW(Wide(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null.
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// The leading :: reaches the Windows function; without it this would call itself.
void CloseHandle(void* handle) { ::CloseHandle(static_cast<HANDLE>(handle)); }

std::string Resource(const std::string& utf8Path, int type, int id) {
  HMODULE m = LoadLibraryExW(Wide(utf8Path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!m) return {};
  std::string bytes;
  if (HRSRC found = FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type))) {
    HGLOBAL data = LoadResource(m, found);
    // The pointer lies inside the loaded module, so the bytes are copied before FreeLibrary.
    if (const void* p = data ? LockResource(data) : nullptr) bytes.assign(static_cast<const char*>(p), SizeofResource(m, found));
  }
  FreeLibrary(m);
  return bytes;
}

namespace {
std::vector<char> VersionInfo(const std::string& utf8Path) {
  const std::wstring path = Wide(utf8Path);
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) info.clear();
  return info;
}
}  // namespace

std::string VersionString(const std::string& utf8Path, const std::string& name) {
  const std::vector<char> info = VersionInfo(utf8Path);
  void* value = nullptr;
  UINT length = 0;
  // 0411 is Japanese and 04B0 is 1200, the Unicode code page; strings under another pair are not
  // found.
  const std::wstring query = L"\\StringFileInfo\\041104B0\\" + Wide(name);
  if (info.empty() || !VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return {};
  const wchar_t* text = static_cast<const wchar_t*>(value);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

bool FixedVersion(const std::string& utf8Path, unsigned long* signature, unsigned long* versionMS) {
  const std::vector<char> info = VersionInfo(utf8Path);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // fixed points into info, so its fields are copied out before returning; on failure the outputs
  // stay untouched.
  if (info.empty() || !VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) return false;
  *signature = fixed->dwSignature;
  *versionMS = fixed->dwFileVersionMS;
  return true;
}

}  // namespace wincalls
