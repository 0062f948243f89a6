// Views onto the standard controls of a dialog (attached with DDX_Control). The behaviour and
// painting of each control live in the framework's window classes; these only forward.
#pragma once

#include "framework/wnd.h"

constexpr int LB_ERR = -1;

class CEdit : public CWnd {
 public:
  void SetSel(int nStartChar, int nEndChar);
  void ReplaceSel(LPCTSTR text);
  void SetReadOnly(BOOL bReadOnly = TRUE);
};

class CListBox : public CWnd {
 public:
  // Inserts in sorted place when the list has LBS_SORT; returns the index.
  int AddString(LPCTSTR text);
  // Returns the number of items left, or LB_ERR when there is no item nIndex.
  int DeleteString(UINT nIndex);
  int GetCount() const;
  int GetText(int nIndex, CString& text) const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  void ResetContent();
};

class CButton : public CWnd {};
