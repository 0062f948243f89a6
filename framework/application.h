// What a program's entry point and a test harness ask of the framework, beyond the classes.
#pragma once

#include <functional>
#include <string>

#include "framework/wintypes.h"

class CWnd;

namespace fw {

// Runs the application object (AfxGetApp()->InitInstance()) on this thread's backend and
// returns the exit status. The backend must be set first (SetBackend).
int RunApplication();

// The title of AfxMessageBox and of CWnd::MessageBox without a caption; unless set, the
// program's string AFX_IDS_APP_TITLE, else the name it was started by.
void SetMessageBoxTitle(const std::string& title);

// What the entry point tells a user who started the program without a display, after saying
// so (the program may point to a way of running without one). Set before main, e.g. by the
// application object's constructor.
void SetNoDisplayHint(const std::string& hint);
const std::string& NoDisplayHint();

// Sees every message this thread's framework dispatches to a window: once before its handler
// runs (handled false) and once after (handled true), nested messages in between. For tools
// that watch a program from outside it (a recorder); the observer must not dispatch itself.
using MessageObserver = std::function<void(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled)>;
void SetMessageObserver(MessageObserver observer);  // empty: none; ResetThreadState keeps it

// Destroys every window of this thread without sending it messages, drops its timers and
// queued messages and forgets focus, capture and the default application's main window, so
// that the next test or lab run starts from nothing. Views still pointing at the windows are
// detached (m_hWnd becomes null).
void ResetThreadState();

// Frees this thread's framework state (ResetThreadState, then its memory); the next use makes
// it afresh. Nothing frees it at thread exit, so a thread that uses the framework ends it
// before it returns, through a ThreadStateScope; the state of one that does not is kept.
void EndThreadState();
class ThreadStateScope {
 public:
  ThreadStateScope() = default;
  ~ThreadStateScope() { EndThreadState(); }
  ThreadStateScope(const ThreadStateScope&) = delete;
  ThreadStateScope& operator=(const ThreadStateScope&) = delete;
};

}  // namespace fw
