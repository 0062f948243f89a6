// CString's two operations that reach outside the string: the string table and formatting.
#include "framework/cstring.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "framework/resources.h"

// Both operations replace the whole text; a missing table entry or a formatting error leaves the
// string empty.
BOOL CString::LoadString(UINT nID) {
  const char* text = fw::Resources().findString(static_cast<int>(nID));
  if (!text) {
    m_str.clear();
    return FALSE;
  }
  m_str = text;
  return TRUE;
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Measuring the length uses up args, so the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    m_str.clear();
    return;
  }
  // One more for the terminator; m_str stays intact until the assign, so arguments may point into
  // it.
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
  va_end(again);
  m_str.assign(buffer.data(), static_cast<size_t>(n));
}
