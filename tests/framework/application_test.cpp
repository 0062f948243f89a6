// The application object: AfxGetApp answers the program's one CWinApp (or a default of the
// thread's own), RunApplication runs its InitInstance and returns the exit status, and the
// program ends when its modal main dialog does.
#include "framework/application.h"
#include "test_dialogs.h"

namespace fwtest {
namespace {

// Records what happened inside InitInstance, so that a test can look at it after RunApplication
// has returned.
class TestApp : public CWinApp {
 public:
  int runs = 0;
  int result = 0;
  BOOL enabled3d = FALSE;
  BOOL InitInstance() override {
    ++runs;
    enabled3d = Enable3dControls();
    TestDialog dlg(IDD_TEST_SMALL);
    m_pMainWnd = &dlg;
    result = dlg.DoModal();
    // The dialog is a local and dies on return, so the pointer to it must be cleared first.
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

class Application : public FrameworkTest {};

TEST_F(Application, RunApplicationRunsInitInstanceAndEndsWithIt) {
  // Taken before TestApp exists. The inner scope then destroys the app, so the last check sees
  // whether the default comes back.
  CWinApp* fallback = AfxGetApp();
  ASSERT_NE(fallback, nullptr);
  {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    // Installed before the run because DoModal blocks: the driver's Enter is what ends the dialog,
    // with IDOK.
    fw::headless::SetDriver([&](std::uint64_t) { fw::headless::Key(VK_RETURN); });
    EXPECT_EQ(fw::RunApplication(), 0);
    EXPECT_EQ(app.runs, 1);
    EXPECT_EQ(app.result, IDOK);
    EXPECT_TRUE(app.enabled3d);
    EXPECT_TRUE(fw::headless::TopLevelWindows().empty());
    app.OnHelp();
  }
  EXPECT_EQ(AfxGetApp(), fallback);
}

TEST_F(Application, AQuitRequestEndsTheProgramsModalDialog) {
  TestApp app;
  fw::headless::SetDriver([&](std::uint64_t) {
    fw::Event quit;
    quit.type = fw::Event::Type::Quit;
    backend.pushEvent(quit);
  });
  // The exit status is 0 here too; the quit request shows in the dialog's result, IDCANCEL instead
  // of IDOK.
  EXPECT_EQ(fw::RunApplication(), 0);
  EXPECT_EQ(app.result, IDCANCEL);
}

TEST_F(Application, IconsComeFromTheResourcesOnceAndMissingOnesAreNull) {
  HICON icon = AfxGetApp()->LoadIcon(128);
  ASSERT_NE(icon, nullptr);
  // Loading the same ID again must give the same handle, not a second icon.
  EXPECT_EQ(AfxGetApp()->LoadIcon(128), icon);
  EXPECT_EQ(AfxGetApp()->LoadIcon(4242), nullptr);
  EXPECT_EQ(fw::IconImage(icon, 32).width, 32);
  const fw::PixelImage small = fw::IconImage(icon, 16);
  EXPECT_EQ(small.width, 16);
  // 16 x 16 pixels make 256.
  EXPECT_EQ(small.pixels.size(), 256u);
}

TEST_F(Application, StringsComeFromTheTable) {
  CString s;
  EXPECT_TRUE(s.LoadString(101));
  EXPECT_EQ(s, "ﾊﾞｰｼﾞｮﾝ情報(plimet) (&A)...");
  // The string still holds the text of 101 here, so the next check proves that a failed load
  // empties it.
  EXPECT_FALSE(s.LoadString(4242));
  EXPECT_TRUE(s.IsEmpty());
  s.Format("%04d....%s", 7, "名前");
  EXPECT_EQ(s, "0007....名前");
}

}  // namespace
}  // namespace fwtest
