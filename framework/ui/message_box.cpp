// The framework's standard message box: a modal window owned by the active window, with a
// drawn icon (exclamation, error, information), the wrapped text and OK (or OK and Cancel).
// Enter, Esc and the close box end it; without Cancel every end means OK.
#include <algorithm>
#include <mutex>

#include <cerrno>

#include "framework/application.h"
#include "framework/draw/classic_look.h"
#include "framework/draw/icon.h"
#include "framework/file.h"
#include "framework/platform/platform.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Shows a message and returns the button that ended it. AfxMessageBox and CWnd::MessageBox choose
// an owner and hand over to ShowMessageBox, which fills a BoxRequest and runs the modal dialog;
// CreateBox is its callback and sizes the window from the wrapped text. The icons are shared by
// all boxes, and the default title is kept in the context. IsMessageBox and MessageBoxText let
// other code recognise a box and read its message.
constexpr int kBoxMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
constexpr int kTextId = 0xFFFF;

class MessageBoxDialog : public CDialog {
 public:
  // Template 0, because CreateBox builds the controls in code.
  explicit MessageBoxDialog(bool hasCancel) : CDialog(0), m_hasCancel(hasCancel) {}
  void OnCancel() override { EndDialog(m_hasCancel ? IDCANCEL : IDOK); }

 private:
  bool m_hasCancel;
};

// The three standard pictures, drawn once: a yellow warning triangle, a red disc with a
// white cross, a white bubble with a blue "i".
PixelImage StandardPicture(UINT type) {
  PixelImage image;
  image.width = image.height = 32;
  image.pixels.assign(32 * 32, 0);
  // Pixels stay transparent until put draws them, so the dialog's face shows around the shapes.
  image.transparent.assign(32 * 32, true);
  auto put = [&](int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
    image.pixels[static_cast<size_t>(y * 32 + x)] = rgb;
    image.transparent[static_cast<size_t>(y * 32 + x)] = false;
  };
  // Only these bits of the type choose the icon; the low four choose the buttons.
  const UINT kind = type & 0xF0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Doubled coordinates, since the centre of 32 pixels lies between 15 and 16: those two give
      // -1 and 1, and the circles come out symmetrical. A limit of 29 is thus a radius of 14.5
      // pixels, and the ring from 27 to 29 is one pixel wide.
      const int dx = 2 * x - 31;
      const int dy = 2 * y - 31;
      const int r2 = dx * dx + dy * dy;
      if (kind == MB_ICONEXCLAMATION) {
        // Triangle with its apex at the top centre, base on row 29.
        const int half = (y - 2) * 15 / 27;
        if (y >= 2 && y <= 29 && x >= 15 - half && x <= 16 + half) {
          const bool edge = y == 29 || x == 15 - half || x == 16 + half;
          const bool mark = (x == 15 || x == 16) && ((y >= 10 && y <= 21) || (y >= 24 && y <= 26));
          put(x, y, edge || mark ? 0x000000 : 0xFFFF00);
        }
      } else if (kind == MB_ICONERROR) {
        if (r2 <= 29 * 29) {
          const int ax = x - 16;
          const int ay = y - 16;
          // Two diagonal bands, each three pixels across in a row, reaching 7 pixels to either
          // side of column 16.
          const bool cross = std::abs(ax - ay) <= 1 && std::abs(ax) <= 7 ? true
                             : (std::abs(ax + ay) <= 1 && std::abs(ax) <= 7);
          put(x, y, r2 > 27 * 27 ? 0x800000 : (cross ? 0xFFFFFF : 0xFF0000));
        }
      } else {
        if (r2 <= 29 * 29) {
          const bool dot = x >= 14 && x <= 17 && y >= 7 && y <= 10;
          const bool stem = x >= 14 && x <= 17 && y >= 13 && y <= 24;
          put(x, y, r2 > 27 * 27 ? 0x000000 : (dot || stem ? 0x0000FF : 0xFFFFFF));
        }
      }
    }
  }
  return image;
}

HICON StandardIcon(UINT type) {
  struct Standard {
    IconResource resource;
    Icon icon;
  };
  static std::once_flag once;
  // Each icon points to the resource beside it, and callers keep pointers to the icons, so these
  // must not move in memory; a static array holds them in place.
  static Standard icons[3];
  std::call_once(once, [] {
    const UINT kinds[3] = {MB_ICONEXCLAMATION, MB_ICONERROR, MB_ICONINFORMATION};
    for (int i = 0; i < 3; ++i) {
      icons[i].resource.id = -1 - i;
      icons[i].resource.images.push_back(StandardPicture(kinds[i]));
      icons[i].icon.resource = &icons[i].resource;
    }
  });
  switch (type & 0xF0) {
    case MB_ICONEXCLAMATION: return &icons[0].icon;
    case MB_ICONERROR: return &icons[1].icon;
    case MB_ICONINFORMATION: return &icons[2].icon;
    // No icon: CreateBox then leaves out the picture and its space.
    default: return nullptr;
  }
}

// Carries the arguments of ShowMessageBox through the untyped context pointer. It lives on that
// function's stack, which lasts as long as the modal run.
struct BoxRequest {
  MessageBoxDialog* dlg;
  Window* owner;
  std::string text;
  std::string title;
  UINT type;
};

// Example: two lines of 12 pixels, 200 wide, with an icon and both buttons. The text starts at 12
// + 32 + 12 = 56, the body is 32 high, and the client is 268 wide and 12 + 32 + 12 + 23 + 10 = 89
// high. OK goes to x = (268 - 156) / 2 = 56 and Cancel to 56 + 81 = 137.
Window* CreateBox(void* context) {
  auto* r = static_cast<BoxRequest*>(context);
  const Font* font = Font::Get("ＭＳ Ｐゴシック", 9);
  const int lineHeight = font ? font->height() : 12;
  const HICON icon = StandardIcon(r->type);
  const std::vector<std::string> lines = WrapText(font, r->text, kMaxTextWidth);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, font ? font->measure(line) : 0);
  // An empty message still takes the height of one line.
  const int textHeight = std::max(1, static_cast<int>(lines.size())) * lineHeight;
  const int textLeft = kBoxMargin + (icon ? 32 + kBoxMargin : 0);
  const int bodyHeight = std::max(icon ? 32 : 0, textHeight);
  const bool hasCancel = (r->type & 0x0F) == MB_OKCANCEL;
  const int buttons = hasCancel ? 2 : 1;
  const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  // Short texts leave the buttons to set the width: one button needs 75 + 24 = 99.
  const int clientWidth = std::max(textLeft + textWidth + kBoxMargin, buttonsWidth + 2 * kBoxMargin);
  const int clientHeight = kBoxMargin + bodyHeight + kBoxMargin + kButtonHeight + 10;
  Window* w = CreateTopLevel(WindowKind::Dialog, r->dlg, r->owner, r->title, clientWidth, clientHeight,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, font, nullptr);
  if (icon) {
    Window* picture = CreateControl(w, WindowKind::Static, -1, "", CRect(kBoxMargin, kBoxMargin, kBoxMargin + 32, kBoxMargin + 32),
                                    SS_ICON | WS_VISIBLE, 0);
    picture->bigIcon = icon;
  }
  // Centres a text lower than the icon beside it: 24 pixels against 32 start 4 lower. A higher
  // text starts at the margin.
  const int textTop = kBoxMargin + (bodyHeight - textHeight) / 2;
  // MessageBoxText finds the message by this id. SS_NOPREFIX shows an ampersand as it is instead
  // of underlining the next letter.
  CreateControl(w, WindowKind::Static, kTextId, r->text,
                CRect(textLeft, textTop, textLeft + textWidth + 1, textTop + textHeight),
                SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0);
  const int buttonTop = kBoxMargin + bodyHeight + kBoxMargin;
  int x = (clientWidth - buttonsWidth) / 2;
  CreateControl(w, WindowKind::Button, IDOK, "OK", CRect(x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight),
                BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0);
  if (hasCancel) {
    x += kButtonWidth + kButtonGap;
    CreateControl(w, WindowKind::Button, IDCANCEL, "キャンセル",
                  CRect(x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0);
  }
  return w;
}

Window* BoxOwner() {
  Context& c = Ctx();
  // A menu is passed over here and in the search below, which goes from the end of the list to the
  // first visible window. Null means the box has no owner.
  if (c.active && c.active->alive && c.active->kind != WindowKind::Menu) return c.active;
  for (auto it = c.topLevels.rbegin(); it != c.topLevels.rend(); ++it) {
    if ((*it)->visible() && (*it)->kind != WindowKind::Menu) return *it;
  }
  return nullptr;
}

// The program's title, as classic frameworks take it: the string AFX_IDS_APP_TITLE of its
// string table, else the name it was started by.
std::string AppTitle() {
  if (const char* t = Resources().findString(static_cast<int>(AFX_IDS_APP_TITLE))) return t;
  return platform::ProgramName();
}

int ShowMessageBox(Window* owner, const char* text, const char* caption, UINT type) {
  MessageBoxDialog dlg((type & 0x0F) == MB_OKCANCEL);
  const std::string& title = Ctx().messageBoxTitle;
  // A given caption wins, even an empty one; only null falls back to the set title and then to the
  // program's.
  BoxRequest request{&dlg, owner, text ? text : "", caption ? caption : (title.empty() ? AppTitle() : title),
                     type};
  // Once the program is quitting no window is made, and the answer is IDCANCEL even for a box with
  // OK alone.
  if (Ctx().quitting) return IDCANCEL;
  return RunModalDialog(owner, CreateBox, &request);
}

}  // namespace

void SetMessageBoxTitle(const std::string& title) { Ctx().messageBoxTitle = title; }

bool IsMessageBox(const Window* w) {
  // Other dialogs have the same window kind, so the class of the view decides.
  return w && w->kind == WindowKind::Dialog && w->cwnd && dynamic_cast<MessageBoxDialog*>(w->cwnd);
}

std::string MessageBoxText(const Window* w) {
  if (!IsMessageBox(w)) return std::string();
  const Window* text = FindChild(w, kTextId);
  return text ? text->text : std::string();
}

}  // namespace fw

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
  return fw::ShowMessageBox(fw::BoxOwner(), lpszText, nullptr, nType);
}

namespace {
// An exception that escapes a handler is reported in the standard message box.
const bool kReportsInMessageBoxes = (fw::SetErrorReporter(&AfxMessageBox), true);
}  // namespace

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  // A control passes on its top-level window as the owner; a view without a live window is treated
  // as in AfxMessageBox.
  fw::Window* owner = m_hWnd && m_hWnd->alive ? m_hWnd->top() : fw::BoxOwner();
  return fw::ShowMessageBox(owner, lpszText, lpszCaption, nType);
}
