// What a program's entry point and a test harness ask of the framework, beyond the classes.
#pragma once

#include <string>

namespace fw {

// Runs the application object (AfxGetApp()->InitInstance()) on this thread's backend and
// returns the exit status. The backend must be set first (SetBackend).
int RunApplication();

// The title of AfxMessageBox and of CWnd::MessageBox without a caption ("ぽてりん" unless set).
void SetMessageBoxTitle(const std::string& title);

// Destroys every window of this thread without sending it messages, drops its timers and
// queued messages and forgets focus, capture and the default application's main window, so
// that the next test or lab run starts from nothing. Views still pointing at the windows are
// detached (m_hWnd becomes null).
void ResetThreadState();

}  // namespace fw
