// The standard message box: modal over the active window, titled with the program's name,
// OK or OK and Cancel, ended by Enter, Esc and the close box.
#include "framework/application.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

using fw::headless::ActiveWindow;
using fw::headless::Key;
using fw::headless::SetDriver;

class MessageBoxes : public FrameworkTest {};

TEST_F(MessageBoxes, EndsWithTheAnswerOfTheKeyOrBox) {
  struct Row {
    UINT type;
    int how;  // 0 Enter, 1 Esc, 2 close box, 3 Tab then Enter
    int result;
    const char* label;
  };
  const Row rows[] = {
      {MB_OK, 0, IDOK, "OK by Enter"},
      {MB_OK, 1, IDOK, "OK only: Esc means OK"},
      {MB_OK | MB_ICONERROR, 2, IDOK, "OK only: the close box means OK"},
      {MB_OKCANCEL, 0, IDOK, "Enter on OK"},
      {MB_OKCANCEL, 1, IDCANCEL, "Esc cancels"},
      {MB_OKCANCEL | MB_ICONINFORMATION, 2, IDCANCEL, "the close box cancels"},
      {MB_OKCANCEL, 3, IDCANCEL, "Enter on Cancel"},
  };
  TestDialog owner;
  Open(owner);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Set only from inside the driver, so the later check for true also proves that the driver saw
    // a box while it was up.
    bool ownerDisabled = false;
    // AfxMessageBox does not return until its box has ended, so the input has to come from this
    // driver, which is installed again for each row with that row's r.
    SetDriver([&](std::uint64_t) {
      CWnd* box = ActiveWindow();
      if (!fw::headless::IsMessageBox(box)) return;
      ownerDisabled = !owner.IsWindowEnabled();
      if (r.how == 0) Key(VK_RETURN);
      if (r.how == 1) Key(VK_ESCAPE);
      if (r.how == 2) {
        CRect wr;
        box->GetWindowRect(&wr);
        // Click takes client coordinates: y = 12 - 22 = -10 lies above the client area, in the
        // caption, where the close box is.
        fw::headless::Click(box, wr.Width() - 13 - 3, 12 - 22);
      }
      if (r.how == 3) {
        // Tab moves the focus from OK to Cancel, so the Enter after it presses Cancel.
        Key(VK_TAB);
        Key(VK_RETURN);
      }
    });
    EXPECT_EQ(AfxMessageBox("本文", r.type), r.result);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // A loop ended by the backend ends as with Esc, which could give the expected result even if
    // the row's input had done nothing; zero rules that out.
    EXPECT_EQ(backend.fallbackEnds(), 0);
  }
}

TEST_F(MessageBoxes, TitleIsTheProgramsNameAndTheTextIsShown) {
  std::vector<std::string> titles;
  std::vector<std::string> texts;
  SetDriver([&](std::uint64_t) {
    CWnd* box = ActiveWindow();
    if (!fw::headless::IsMessageBox(box)) return;
    titles.push_back(backend.window(box->m_hWnd->backendId)->title);
    texts.push_back(fw::headless::MessageBoxText(box));
    Key(VK_RETURN);
  });
  AfxMessageBox("一つ目");
  // Changes the title only for boxes opened later without a caption of their own; the third box
  // passes one, and that wins.
  fw::SetMessageBoxTitle("別の名前");
  AfxMessageBox("二つ目", MB_OK | MB_ICONEXCLAMATION);
  CWnd none;
  none.MessageBox("三つ目", "題");
  EXPECT_EQ(titles, (std::vector<std::string>{"ぽてりん", "別の名前", "題"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"一つ目", "二つ目", "三つ目"}));
}

TEST_F(MessageBoxes, LongTextWrapsIntoSeveralLines) {
  int height1 = 0;
  int height3 = 0;
  SetDriver([&](std::uint64_t) {
    CWnd* box = ActiveWindow();
    if (!fw::headless::IsMessageBox(box)) return;
    CRect r;
    box->GetWindowRect(&r);
    (height1 ? height3 : height1) = r.Height();
    EXPECT_LE(r.Width(), 520);
    Key(VK_RETURN);
  });
  AfxMessageBox("短い", MB_OK);
  // The second index counts the space already inserted at 50, so 101 leaves three runs of 50
  // letters.
  AfxMessageBox(std::string(150, 'w').insert(50, " ").insert(101, " ").c_str(), MB_OK);
  // In whole pixels, more than 2 * height - 1 means at least two further text lines.
  EXPECT_GT(height3, height1 + 2 * fw::Font::Get("ＭＳ Ｐゴシック", 9)->height() - 1);
}

}  // namespace
}  // namespace fwtest
