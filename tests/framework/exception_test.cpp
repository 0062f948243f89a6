// A CException escaping a handler is caught where the message was delivered: the standard
// message box reports it, the rest of the handler is abandoned and the dialog stays open.
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::ActiveWindow;
using fw::headless::Key;
using fw::headless::SetDriver;

class HandlerExceptions : public FrameworkTest {};

TEST_F(HandlerExceptions, AreReportedAndTheDialogStaysOpen) {
  TestDialog dlg;
  Open(dlg);
  std::vector<std::string> boxes;
  SetDriver([&](std::uint64_t) {
    CWnd* a = ActiveWindow();
    if (fw::headless::IsMessageBox(a)) {
      boxes.push_back(fw::headless::MessageBoxText(a));
      EXPECT_FALSE(dlg.IsWindowEnabled());
      Key(VK_RETURN);
    }
  });
  fw::headless::PressButton(&dlg, IDC_THROW);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "throw"}));
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_TRUE(dlg.IsWindowEnabled());
  // And it still works.
  fw::headless::PressButton(&dlg, IDC_PRESS);
  EXPECT_EQ(dlg.log.back(), "press");
  EXPECT_EQ(backend.fallbackEnds(), 0);
}

TEST_F(HandlerExceptions, InInitDialogLeaveTheModalDialogRunning) {
  TestDialog modal(IDD_TEST_SMALL);
  bool after = false;
  modal.onInit = [&] {
    throw CFileException(CFileException::fileNotFound, 2, "seiseki.sco");
  };
  std::vector<std::string> seen;
  SetDriver([&](std::uint64_t) {
    CWnd* a = ActiveWindow();
    if (fw::headless::IsMessageBox(a)) {
      seen.push_back("box");
      Key(VK_RETURN);
    } else if (a == &modal) {
      seen.push_back("dialog");
      after = modal.IsWindowVisible() != FALSE;
      Key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"box", "dialog"}));
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace fwtest
