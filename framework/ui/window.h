// The window state behind HWND. The thread's framework context owns every Window; a CWnd is
// a view onto one, and each window has exactly one CWnd that receives its messages (the
// dialog object, a control attached with DDX_Control, or the framework's own view). A
// top-level window owns the framebuffer that it and all its controls draw into.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/backend/backend.h"
#include "framework/draw/raster.h"
#include "framework/own_call.h"
#include "framework/wnd.h"

namespace fw {

enum class WindowKind { Dialog, Button, Edit, ListBox, Static, Menu };

// Messages that only the framework sends; lParam points at a std::string for both.
constexpr UINT kMsgText = 0x0401;          // committed text (typing, IME commit) to the focus
constexpr UINT kMsgCaptureLost = 0x0402;   // the mouse capture was taken away
// WM_IME_COMPOSITION (wintypes.h): the preedit text, lParam a std::string*.

// A second press this soon after the first makes a double click (list items, the caption icon).
constexpr std::uint64_t kDoubleClickMs = 500;

// Mouse flags in wParam of mouse messages.
constexpr WPARAM kMkLButton = 0x0001;
constexpr WPARAM kMkRButton = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;

// Modifier state in lParam of WM_KEYDOWN, WM_KEYUP and WM_SYSKEYDOWN.
constexpr LPARAM kKeyShift = 0x0001;
constexpr LPARAM kKeyCtrl = 0x0002;
constexpr LPARAM kKeyAlt = 0x0004;

constexpr LPARAM MakePointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}
inline CPoint PointFromParam(LPARAM l) {
  return CPoint(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
}

// What a kind of control keeps beside the common state (edit text state, list items...).
struct ControlState {
  virtual ~ControlState() = default;
};

struct Timer {
  Window* window;
  UINT id;
  UINT period;
  std::uint64_t due;
  std::uint64_t order;  // creation order: among timers due together the older fires first
};

struct Context;

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Gives a top-level window's framebuffer back to its thread's state for the next one.
  ~Window();

  // The thread's state that owns the window (Ctx() on the thread that made it): what the
  // calls a tick makes many of reach through the window at hand, without a lookup.
  Context* context = nullptr;
  WindowKind kind = WindowKind::Static;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  CRect rect;                      // in the parent's client coordinates; top level: (0, 0, w, h)
  Window* parent = nullptr;        // controls: their dialog
  Window* owner = nullptr;         // top level: the window it belongs to (disabled while modal)
  std::vector<Window*> children;   // template order, which is the tab order
  std::vector<int> childIds;       // children[k]->id, for looking a control up without visiting each
  CWnd* cwnd = nullptr;            // receives the messages
  std::unique_ptr<CWnd> ownView;   // the framework's own view, used when nobody attached one
  bool alive = true;
  const Font* font = nullptr;
  std::unique_ptr<ControlState> state;

  // The serial (Context::surfaceSerial) of the last surface that could reach this window's
  // pixels: every view into a framebuffer takes a new one and marks every window it meets.
  std::uint64_t drawSerial = 0;

  // Painting: client coordinates of what must be repainted.
  bool invalid = false;
  CRect invalidRect;
  CRect paintRect;                 // what the WM_PAINT being handled must cover

  // Top-level windows only.
  WindowId backendId = 0;
  int screenX = 0;                 // where it was put; the backend knows where it is now
  int screenY = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rect.Width() x rect.Height()
  // Every live window of this framebuffer (itself first) with its whole rectangle in it, for
  // marking what a surface reaches. A window's rectangle never changes once it is made.
  struct Area {
    Window* window;
    CRect rect;
  };
  std::vector<Area> areas;
  bool frameInvalid = false;
  bool dirty = false;              // drawn into since it was last presented
  // What views into the framebuffer were made onto since then (framebuffer pixels, a few
  // rectangles: the backend compares frames only there).
  std::vector<CRect> drawn;
  std::uint64_t presentedAt = 0;   // when it was last presented, on the backend's clock
  bool presentedOnce = false;
  bool active = false;             // caption drawn active
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::unique_ptr<CMenu> systemMenu;
  Window* focusChild = nullptr;    // the control that has (or will get back) the focus
  bool modal = false;
  bool flashOff = false;           // caption drawn as the other state for a moment (a flash)
  bool ended = false;
  int result = 0;
  int closePressed = 0;            // close box: 1 held and inside, 2 held outside

  bool visible() const { return (style & WS_VISIBLE) != 0; }
  bool enabled() const { return (style & WS_DISABLED) == 0; }
  bool topLevel() const { return parent == nullptr; }
  Window* top() {
    Window* w = this;
    while (w->parent) w = w->parent;
    return w;
  }
};

// ---- the thread's windows (context.cpp) ----------------------------------------------------
struct PostedMessage {
  Window* window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct CurrentMessage {
  Window* window;
  Msg msg;
};

struct Context {
  // The framebuffers of freed top-level windows, for the next ones the thread makes: a game
  // of the lab makes and frees its dialogs every time, and where the C library gives a
  // block of a megabyte back to the system at once (Windows), each new framebuffer would
  // come as fresh pages, faulted in and zeroed. Before the windows, so it outlives them.
  std::vector<std::vector<std::uint32_t>> spareFramebuffers;
  std::vector<std::unique_ptr<Window>> windows;  // every live window
  std::vector<std::unique_ptr<Window>> dead;     // destroyed, freed when no handler runs
  std::vector<Window*> pinned;                   // held by a running loop: not freed yet
  std::vector<Window*> topLevels;                // in the order they were shown (front last)
  std::deque<PostedMessage> posted;
  std::vector<Timer> timers;
  std::uint64_t timerOrder = 0;
  int invalidCount = 0;            // windows with invalid set, to skip the paint scan
  std::uint64_t surfaceSerial = 0;  // the last drawSerial handed out; never reset, never reused
  int liveDcs = 0;                  // window and paint device contexts not yet given back
  int dispatchDepth = 0;
  Window* focus = nullptr;
  Window* active = nullptr;
  Window* capture = nullptr;
  // The frame is being tracked with a button held: the close box, or a move by the caption.
  enum class FrameTrack { None, CloseBox, Move } frameTrack = FrameTrack::None;
  Window* frameWindow = nullptr;
  CPoint moveGrab;                 // cursor offset from the window corner while moving
  WPARAM buttons = 0;              // mouse buttons held (kMk* flags)
  WPARAM swallowRelease = 0;       // buttons whose release goes nowhere (their press ended a move)
  Window* iconPressWindow = nullptr;  // the last press on a caption icon, for a double click
  std::uint64_t iconPressAt = 0;
  // 移動 of the system menu: the window the keyboard and the mouse move (keyboard_move.cpp).
  struct KeyboardMove {
    Window* window = nullptr;
    CPoint start;                  // where it was, for Esc
    bool grabbed = false;          // the cursor has moved since the move began
    CPoint grab;                   // then: its offset from the window corner
    bool done = false;
  } keyboardMove;
  // The modal window whose caption flashes, the steps left and when the next one is due.
  Window* flashing = nullptr;
  int flashSteps = 0;
  std::uint64_t flashDue = 0;
  bool quitting = false;
  std::vector<CurrentMessage> current;  // the messages being handled, innermost last
  std::string clipboard;
  std::string messageBoxTitle;
  std::function<void(CWnd*, UINT, WPARAM, LPARAM, bool)> observer;
  // Window device contexts, built in place so that the couple of dozen a tick takes and gives
  // back allocate nothing (window_dc.cpp). Last, so that they go before the windows they view.
  struct DcSlot {
    alignas(CDC) unsigned char storage[sizeof(CDC)];
    bool inUse = false;
    CDC* dc() { return std::launder(reinterpret_cast<CDC*>(storage)); }
    DcSlot() = default;
    DcSlot(const DcSlot&) = delete;
    DcSlot& operator=(const DcSlot&) = delete;
    ~DcSlot() {
      if (inUse) dc()->~CDC();
    }
  };
  std::vector<std::unique_ptr<DcSlot>> dcSlots;
  std::unique_ptr<CWinApp> defaultApp;  // a thread's own application when the program has none (app.cpp)
};

// This thread's context, made on first use and freed by EndThreadState (application.h).
Context& Ctx();
// The storage of a freed framebuffer that holds size pixels, the smallest such; else none
// (an empty vector). Its contents are whatever they were.
std::vector<std::uint32_t> TakeFramebuffer(Context& c, std::size_t size);
bool IsLive(const Window* w);
// Frees destroyed windows when no handler is running, except those a loop still holds;
// called from the message loop.
void CollectDeadWindows();
// Keeps a window's memory (not the window) while a loop that holds it runs.
class Pin {
 public:
  explicit Pin(Window* w) : m_w(w) {
    if (m_w) Ctx().pinned.push_back(m_w);
  }
  ~Pin();
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

 private:
  Window* m_w;
};
// Forgets the main window of the thread's default application (app.cpp).
void ResetDefaultApp();

// ---- creation and destruction (window_tree.cpp) --------------------------------------------
// A control: its view is made by the framework (CButton, CEdit, CListBox or CWnd).
Window* CreateControl(Window* parent, WindowKind kind, int id, const std::string& text,
                      const CRect& rect, DWORD style, DWORD exStyle);
// A top-level window whose messages go to cwnd, hidden until shown, of this client size; at
// screenPos, or centred on the screen when that is null.
Window* CreateTopLevel(WindowKind kind, CWnd* cwnd, Window* owner, const std::string& text,
                       int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                       const Font* font, const CPoint* screenPos);
// Destroys w and its children; with notify, WM_DESTROY is sent first.
void DestroyWindowTree(Window* w, bool notify);
// Makes cwnd the receiver of w's messages (nullptr: back to the framework's own view).
void AttachView(Window* w, CWnd* cwnd);
WindowKind KindFromClassName(const char* className);

// ---- geometry (window_tree.cpp) ---------------------------------------------------------------
// Widths of the non-client border on each side (left, top, right, bottom).
CRect NonClientInsets(const Window* w);
int ClientWidth(const Window* w);
int ClientHeight(const Window* w);
// Position of w's window corner and of its client corner in its top-level framebuffer.
CPoint WindowOriginInTop(const Window* w);
CPoint ClientOriginInTop(const Window* w);
// The client area as a drawing surface: origin at its corner, clipped to it and its parents.
// This and WindowSurface are the only views into a framebuffer: each gives every window whose
// rectangle its clip meets a new drawSerial, and adds its clip to the top's drawn areas,
// unless noteWhole is false and the caller notes what it draws (a window DC).
Surface ClientSurface(Window* w, bool noteWhole = true);
// The whole window (non-client included), origin at the window corner.
Surface WindowSurface(Window* w);
// Screen position of a top-level window now.
CPoint ScreenPosition(Window* top);
// The cursor on the screen for a mouse event of top: the backend's own screen point where it
// has one, else the event's window point from where top stands now. A window that moves under
// the cursor (dragged, or by 移動) leaves queued events' window points a step off, and a move
// that followed them would take it back by that step.
CPoint EventOnScreen(Window* top, const Event& e);
// The screen's work area, logical pixels.
CRect WorkArea();
// Puts a top-level window centred over another one that is shown (else over the work area),
// as far inside the work area as it fits.
void CentreWindow(Window* top, Window* over);
// The control under a client point of a dialog that takes the mouse; nullptr: the dialog.
Window* MouseTarget(Window* dialog, CPoint client);
Window* FindChild(const Window* parent, int id);

// ---- messages (message_loop.cpp) ----------------------------------------------------------------
// Delivers a message to w's view now; a CException escaping the handler is reported.
LRESULT Send(Window* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void Post(Window* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void Invalidate(Window* w);                       // the whole client area
void InvalidateRect(Window* w, const CRect& r);   // client coordinates
void InvalidateFrame(Window* top);
void Validate(Window* w);
// One unit of work (a posted message, an input event, a paint, a timer); false when idle.
bool PumpOne();
// Presents what changed, then waits for input or the next timer.
void Idle();
// Runs until w has ended (EndDialog), is destroyed, or the program is asked to quit.
void RunModalLoop(Window* w);
std::uint64_t Now();
UINT SetWindowTimer(Window* w, UINT id, UINT period);
bool KillWindowTimer(Window* w, UINT id);
void KillAllTimers(Window* w);
// When the next timer is due (UINT64_MAX: none).
std::uint64_t NextTimerDue();
// Presents every window drawn into, but none again within the backend's present interval;
// when the first one held back is due (UINT64_MAX: none).
std::uint64_t PresentAll();

// ---- focus and activation (input.cpp) ---------------------------------------------------------
void SetFocusWindow(Window* w);
void Activate(Window* top);
// After top went away or was disabled: the window that should be active now.
void ActivateNext(Window* leaving);
void SetCapture(Window* w);
void ReleaseCapture(Window* w);
FW_OWN_CALL void HandleEvent(const Event& e);
// A press on top while it is disabled: the modal window it waits for (the front-most enabled
// one it owns, directly or through others) comes to the front and its caption flashes.
void ForwardToModal(Window* top);
// The next step of a caption flash, when it is due; false when none was.
FW_OWN_CALL bool FlashStep();
bool TakesFocus(const Window* w);

// ---- behaviour of each kind (the control files) ------------------------------------------------
// Each kind's procedure is a call of its own (framework/own_call.h), not all of them in KindProc.
FW_OWN_CALL LRESULT DialogProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
FW_OWN_CALL LRESULT ButtonProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
FW_OWN_CALL LRESULT EditProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
FW_OWN_CALL LRESULT ListBoxProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
FW_OWN_CALL LRESULT StaticProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
FW_OWN_CALL LRESULT MenuProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KindProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);

// Text changes that controls react to (SetWindowText).
void TextChanged(Window* w);
void InitEditState(Window* w);
void InitListBoxState(Window* w);
void InitButtonState(Window* w);
std::string EditText(const Window* w);
bool IsPushButton(const Window* w);
// The push button that Enter presses now: the focused one, else the template's default.
Window* CurrentDefaultButton(Window* dialog);

// The edge of a control (sunken client edge, static edge or plain border), drawn by each
// control's paint (static_control.cpp).
void PaintControlEdge(Window* w);
// The client area of a control as a surface, narrowed to r (client coordinates).
Surface ClippedClient(Window* w, const CRect& r);

// ---- the frame (nonclient.cpp) -----------------------------------------------------------------
void PaintFrame(Window* top);
enum class FrameHit { Client, Border, Caption, Icon, CloseBox };
FrameHit HitFrame(const Window* top, CPoint windowPoint);
CRect CloseBoxRect(const Window* top);  // window coordinates
CRect CaptionRect(const Window* top);
CRect CaptionIconRect(const Window* top);
void UpdateDragArea(Window* top);
bool HasCaption(const Window* w);

// ---- the keyboard move (keyboard_move.cpp) -----------------------------------------------------
// Moves top by the arrow keys and the mouse until Enter or a click leaves it, or Esc puts it
// back; returns when the move ends.
void TrackKeyboardMove(Window* top);
// Input while a keyboard move runs; true when the move took it.
bool KeyboardMoveInput(const Event& e);

// ---- the system menu (system_menu.cpp) ---------------------------------------------------------
CMenu* SystemMenu(Window* top);
// Shows the system menu of top with its corner at a screen point and tracks it until an
// item is chosen or it is dismissed; a chosen item is sent as WM_SYSCOMMAND.
void TrackSystemMenu(Window* top, int screenX, int screenY, bool fromKeyboard);

// ---- the dialog manager (dialog_manager.cpp) ---------------------------------------------------
// Keys that a dialog handles itself (Tab, Enter, Esc, Space on buttons, Alt+Space, Alt+F4);
// true when the key was used.
bool DialogKey(Window* dialog, const Event& key);
// Sends WM_COMMAND(id, BN_CLICKED) from a control (or as a command) to its dialog.
void SendCommand(Window* dialog, int id, Window* from);
Window* FirstTabStop(Window* dialog);

// ---- dialogs (dialog.cpp) -----------------------------------------------------------------------
// Dialog units to pixels with the fixed base units of a dialog font of this size, truncated;
// a control's x, y, width and height are each converted on their own.
// Pixels per dialog unit as fractions: x = units * xNum / xDen, y = units * yNum / yDen.
struct BaseUnits {
  int xNum, xDen, yNum, yDen;
};
BaseUnits DialogBaseUnits(int pointSize);
int DialogUnitsToPixelsX(int units, int pointSize);
int DialogUnitsToPixelsY(int units, int pointSize);
CRect DialogItemRect(const DialogItemTemplate& item, int pointSize);
// The window of a dialog template, hidden, its controls made; messages go to dlg.
Window* CreateDialogWindow(const DialogTemplate& t, CDialog* dlg, Window* owner);
// WM_INITDIALOG, then the focus to the first tab stop unless the dialog placed it itself.
void InitDialogWindow(Window* w);
// The window a modal dialog of dlg belongs to: its parent, else the main window, else the
// active window; a candidate that is disabled by a modal popup hands over to that popup.
Window* ModalOwner(CDialog* dlg, CWnd* parent);
// Disables owner, makes the window (create), initialises it, centres it over owner unless it
// placed itself, shows it, runs it until it ends, enables the owner again, destroys the window
// and returns its result.
int RunModalDialog(Window* owner, Window* (*create)(void*), void* context);
// Selects all of an edit's text, as moving the focus into it with the keyboard does.
void EditSelectAll(Window* w);
// After the program set the text: caret at the start, nothing selected, no scroll.
void EditTextReset(Window* w);
// Whether the edit is as that reset leaves it and as its last paint showed it, nothing drawn
// over it since: setting the same text again would change no pixel.
bool EditAsPaintedAtRest(Window* w);

constexpr UINT kScMouseMenu = 0xF090;  // WM_SYSCOMMAND: system menu by mouse; lParam: screen point

// ---- message boxes (message_box.cpp) ------------------------------------------------------------
bool IsMessageBox(const Window* w);
std::string MessageBoxText(const Window* w);

// ---- icons (app.cpp) ---------------------------------------------------------------------------
// An image of the icon at this size: the resource's own when it has one, else scaled.
PixelImage IconImage(HICON icon, int size);

}  // namespace fw
