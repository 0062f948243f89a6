// CString: the framework's string, UTF-8 inside the program. Lengths and indexes are in bytes.
#pragma once

#include <string>

#include "framework/wintypes.h"

// Wraps one std::string and offers it with int lengths, -1 for "not found" and slices that clamp
// at the end. Text enters through the constructors, LoadString or Format, and leaves as a C
// pointer or a std::string reference. Since positions count bytes, a slice splits a multi-byte
// character unless the caller's index falls on a boundary.
class CString {
 public:
  CString() = default;
  CString(const char* s) : m_str(s ? s : "") {}
  CString(const std::string& s) : m_str(s) {}
  // Takes exactly nBytes, zero bytes included; nBytes must not be negative.
  CString(const char* s, int nBytes) : m_str(s, static_cast<size_t>(nBytes)) {}

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty() ? TRUE : FALSE; }
  void Empty() { m_str.clear(); }
  CString Left(int n) const { return CString(m_str.substr(0, static_cast<size_t>(n < 0 ? 0 : n))); }
  // A first at or past the end gives an empty string, where substr alone would throw beyond it.
  CString Mid(int first) const { return first >= GetLength() ? CString() : CString(m_str.substr(static_cast<size_t>(first))); }
  // A count past the end is cut: Mid(2, 10) of "abcd" is "cd".
  CString Mid(int first, int count) const {
    return first >= GetLength() ? CString() : CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
  }
  int Find(char c) const { auto p = m_str.find(c); return p == std::string::npos ? -1 : static_cast<int>(p); }

  // Loads a string of the program's string table; FALSE (and an empty string) when absent.
  BOOL LoadString(UINT nID);
  // printf-style formatting into this string.
  void Format(const char* fmt, ...);

  // The pointer holds only until the string is next changed or destroyed.
  operator LPCTSTR() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }

  CString& operator=(const char* s) { m_str = s ? s : ""; return *this; }
  CString& operator+=(const CString& o) { m_str += o.m_str; return *this; }
  CString& operator+=(const char* s) { m_str += s; return *this; }
  CString& operator+=(char c) { m_str += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_str + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char* b) { return a.m_str == b; }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
  friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

 private:
  std::string m_str;
};
