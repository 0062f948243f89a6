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

// The file layer knows no window: ReportError hands its message to the reporter the message
// box layer set (AfxMessageBox), to any other in its place, and to stderr with none.
TEST(ErrorReporter, IsTheMessageBoxUnlessReplacedAndStderrWithoutOne) {
  static std::vector<std::pair<std::string, UINT>> seen;
  seen.clear();
  const fw::ErrorReporter before = fw::SetErrorReporter([](LPCTSTR text, UINT type) {
    seen.emplace_back(text, type);
    return IDCANCEL;
  });
  EXPECT_EQ(before, &AfxMessageBox);
  const CFileException e(CFileException::diskFull, 28, "board.dat");
  // The message box and stderr say the message, a blank line, then where the file is.
  const std::string message = std::string(e.GetErrorMessage()) + "\n\n" + std::string(e.Details());
  EXPECT_EQ(std::string(e.Details()).rfind("場所: /", 0), 0u) << e.Details();
  EXPECT_EQ(e.ReportError(MB_OK | MB_ICONEXCLAMATION), IDCANCEL);
  fw::SetErrorReporter(nullptr);
  testing::internal::CaptureStderr();
  const int withNone = e.ReportError();
  const std::string said = testing::internal::GetCapturedStderr();
  fw::SetErrorReporter(before);
  EXPECT_EQ(withNone, IDOK);
  EXPECT_EQ(said, message + "\n");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, message);
  EXPECT_EQ(seen[0].second, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace
}  // namespace fwtest
