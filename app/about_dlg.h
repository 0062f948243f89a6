// CAboutDlg: the About box (template 100), opened from the system menu.
#pragma once

#include "framework/wnd.h"
#include "res/resource_ids.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;
  enum { IDD = IDD_ABOUTBOX };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};
