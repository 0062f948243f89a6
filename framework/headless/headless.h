// Driving the framework on this thread's headless backend, for tests and the lab. Every call
// that feeds input pushes real backend events (cursor moved, press, release...) and then
// pumps, so the framework routes them exactly as it would on screen. Pumping runs every
// handler to its end, modal loops inside included; a modal loop that waits asks the driver
// (SetDriver) and, with nothing left to happen, is ended by the backend as with Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/headless/headless_backend.h"
#include "framework/wnd.h"

namespace fw::headless {

// This thread's backend if it is a headless one, else nullptr.
HeadlessBackend* Current();
std::uint64_t Now();

// Handles everything pending (posted messages, events, paints, timers due now) without
// moving the clock, then presents.
void Pump();
// Moves the clock on by ms, running every timer that falls due on the way, each firing
// dispatched completely before the next; ends exactly ms later.
void Advance(std::uint64_t ms);
// Called whenever the framework would wait (see HeadlessBackend::Driver); empty: none.
void SetDriver(HeadlessBackend::Driver driver);

// ---- mouse: points are client coordinates of wnd (a dialog or a control) ------------------------
void MoveCursor(CWnd* wnd, int x, int y);              // the cursor moves there (MouseMove)
void Click(CWnd* wnd, int x, int y, int button = 1);   // 1 left, 3 right: move, press, release
void RightClick(CWnd* wnd, int x, int y);
void Press(CWnd* wnd, int x, int y, int button = 1);   // the halves of a click
void Release(CWnd* wnd, int x, int y, int button = 1);
// A left click at the centre of control id of dialog.
void PressButton(CWnd* dialog, int id);
void Wheel(CWnd* wnd, int x, int y, int steps);        // positive: away from the user
// Drags a window by its caption, window coordinates from -> window coordinates to.
void DragCaption(CWnd* topLevel, CPoint from, CPoint to);

// ---- keyboard: to the active window, as the window system sends it ------------------------------
void Key(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);  // down and up
void KeyDown(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);
void KeyUp(UINT vk);
void Type(const std::string& utf8);                    // committed text (typing, IME commit)
void Compose(const std::string& preedit);              // IME preedit; empty ends it
void CloseRequest(CWnd* topLevel);                     // the window system's close (Close event)

// ---- windows ----------------------------------------------------------------------------------
CWnd* ActiveWindow();                                 // the window that takes the keyboard
std::vector<CWnd*> TopLevelWindows();                 // front last
template <typename T>
T* FindWindow() {
  std::vector<CWnd*> all = TopLevelWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (T* w = dynamic_cast<T*>(*it)) return w;
  }
  return nullptr;
}
bool IsMessageBox(CWnd* wnd);
std::string MessageBoxText(CWnd* wnd);                // the text of a message box, "" otherwise
bool HasFocus(CWnd* wnd);
// Whether the framework has text input (typing, IME) on for this window now.
bool TextInputOn(CWnd* topLevel);

// ---- pixels -----------------------------------------------------------------------------------
// The framebuffer of wnd's top-level window as it is now (frame included).
PixelImage Snapshot(CWnd* wnd);
// Only wnd's client area (of any window).
PixelImage ClientSnapshot(CWnd* wnd);
// One pixel of wnd's client area as COLORREF (0x00BBGGRR); kInvalidColor outside it.
COLORREF PixelAt(CWnd* wnd, int x, int y);
// Where wnd's client corner lies in its top-level framebuffer.
CPoint ClientOrigin(CWnd* wnd);
// SavePng writes straight to path (and never removes it when a write fails); EncodePng gives
// the file's bytes, for a caller that puts them in place itself.
bool SavePng(const PixelImage& image, const std::string& path);
bool EncodePng(const PixelImage& image, std::string* bytes);
bool LoadPng(const std::string& path, PixelImage* image);
// Pixels that differ (transparency ignored); -1 when the sizes differ.
long CountDifferences(const PixelImage& a, const PixelImage& b);
// Red where a and b differ, a dimmed elsewhere.
PixelImage DiffImage(const PixelImage& a, const PixelImage& b);

}  // namespace fw::headless
