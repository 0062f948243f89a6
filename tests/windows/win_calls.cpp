#include "win_calls.h"

#include <windows.h>

namespace wincalls {
namespace {

std::wstring Wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
  w.resize(w.size() - 1);
  return w;
}

}  // namespace

bool SetReadOnly(const std::string& utf8Path, bool readOnly) {
  return SetFileAttributesW(Wide(utf8Path).c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool RemoveFolder(const std::string& utf8Path) { return RemoveDirectoryW(Wide(utf8Path).c_str()) != 0; }

void* OpenSharingReadsOnly(const std::string& utf8Path) {
  HANDLE h = CreateFileW(Wide(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void CloseHandle(void* handle) { ::CloseHandle(static_cast<HANDLE>(handle)); }

}  // namespace wincalls
