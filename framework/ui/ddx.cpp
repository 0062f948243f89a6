// Dialog data exchange: integers and strings as the text of a control, and DDX_Control, which
// makes a member object the view that receives a control's messages.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "framework/ui/window.h"

namespace {

fw::Window* Control(CDataExchange* pDX, int nIDC) {
  if (!pDX || !pDX->m_pDlgWnd) return nullptr;
  return fw::FindChild(pDX->m_pDlgWnd->m_hWnd, nIDC);
}

// Decimal, optionally signed, surrounded by nothing but spaces; false otherwise.
bool ParseInt(const std::string& text, int* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t end = text.size();
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  const std::string digits = text.substr(i, end - i);
  if (digits.empty()) return false;
  size_t k = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  if (k == digits.size()) return false;
  for (size_t j = k; j < digits.size(); ++j) {
    if (digits[j] < '0' || digits[j] > '9') return false;
  }
  errno = 0;
  const long long v = std::strtoll(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

void Fail(CDataExchange* pDX, fw::Window* control, const char* message) {
  pDX->failed = true;
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  if (control && control->alive) {
    fw::SetFocusWindow(control);
    fw::EditSelectAll(control);
  }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  fw::Window* w = Control(pDX, nIDC);
  if (!w || pDX->failed) return;
  CWnd* view = w->cwnd;
  if (pDX->m_bSaveAndValidate) {
    CString text;
    view->GetWindowText(text);
    int parsed = 0;
    if (!ParseInt(text.str(), &parsed)) {
      Fail(pDX, w, "整数を入力してください。");
      return;
    }
    value = parsed;
  } else {
    // The tick shows its count this way: decimal without the formatting machinery.
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits - 1, value);
    *r.ptr = '\0';
    view->SetWindowText(digits);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  fw::Window* w = Control(pDX, nIDC);
  if (!w || pDX->failed) return;
  if (pDX->m_bSaveAndValidate) {
    w->cwnd->GetWindowText(value);
  } else {
    w->cwnd->SetWindowText(value);
  }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  fw::Window* w = Control(pDX, nIDC);
  if (!w || rControl.m_hWnd == w) return;
  fw::AttachView(w, &rControl);
}
