// The real-window backend on SDL2: one borderless OS window per top-level window (the
// framework draws the frame), shown at an integer scale picked once from the display, with
// nearest-neighbour pixels and mouse coordinates divided back to logical pixels.
// Cannot: resize by the border or report focus changes (the framework has no use for
// either). The caption is dragged by the window manager, so on a bare X server it stays put.
// Needs: SDL 2.26 or later and a display it can open (X11 or Wayland).
#include "framework/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "framework/platform/platform.h"
#include "framework/sdl/window_system.h"
#include "framework/wintypes.h"

namespace fw {
namespace {

// ---- state -----------------------------------------------------------------------------------

struct SdlWindow {
  SDL_Window* window = nullptr;
  // Where the last framebuffer presented is kept, already scaled, for the screen to show: the
  // window system's shared image where it has one; else SDL's surface of the window itself
  // when that takes the framework's pixels as they are; else a surface of ours, converted
  // into SDL's at each present. shown is the surface of the last two kinds (nullptr: none
  // holds the last present, as before the first one).
  SharedImage* image = nullptr;
  bool imageTried = false;  // at this size
  bool imageHeld = false;   // the image holds the last present
  SDL_Surface* shown = nullptr;
  SDL_Surface* scaled = nullptr;  // ours, when SDL's surface is of another format
  std::vector<std::uint32_t> last;  // the same, logical, where the scaled copy cannot say
  std::vector<SDL_Rect> rects;      // what the present being made sends (kept for its room)
  int width = 0;                  // logical size of the framebuffer
  int height = 0;
  int scale = 1;
  SDL_Rect dragArea{0, 0, 0, 0};  // logical, window-relative
  WindowId owner = 0;             // the window it belongs to; 0: none
  OwnedRole role = OwnedRole::Dialog;
};

struct SdlState {
  int scale = 1;
  std::map<WindowId, std::unique_ptr<SdlWindow>> windows;
  std::map<Uint32, WindowId> bySdlId;
  WindowId nextId = 1;
  WindowId focusJustGained = 0;  // the window whose focus gain was the last event but window events
  SDL_Cursor* waitCursor = nullptr;
  Uint64 counterHz = std::max<Uint64>(1, SDL_GetPerformanceFrequency());
  std::uint64_t pumpedAt = 0;  // when SDL last took the window system's events, µs
  bool inputMayWait = true;    // a wait since then ended for input, or could not tell
  std::uint64_t quietAt = 0;   // when a wait last ended with nothing from the window system, µs
  std::uint64_t frameMs = 17;      // a display frame, whole milliseconds rounded up
  std::uint64_t frameAskedAt = 0;  // when the display was last asked for it, µs (0: never)
};

// How long the events SDL holds may go without a pump while the window system sends nothing:
// after the last pump and the last wait that saw nothing come, and after the last pump alone
// (SDL's own delayed events, such as a focus change it holds back for a moment).
constexpr std::uint64_t kPumpEveryUs = 10000;
constexpr std::uint64_t kPumpAtLeastEveryUs = 100000;

// Height of the rectangle under which an IME puts its candidate list: one line of dialog text.
constexpr int kCaretHeight = 16;

bool IsModifierKey(SDL_Keycode k) {
  return k == SDLK_LALT || k == SDLK_RALT || k == SDLK_LCTRL || k == SDLK_RCTRL || k == SDLK_LSHIFT ||
         k == SDLK_RSHIFT || k == SDLK_LGUI || k == SDLK_RGUI;
}

// SDL's video drivers that open no window anyone can see.
const char* const kInvisibleDrivers[] = {"offscreen", "dummy", "evdev"};

// Whether a Wayland compositor could be reached at all: through an inherited socket, an
// absolute socket path, or a socket in XDG_RUNTIME_DIR. When none can, trying Wayland only
// makes libwayland print its own complaint about XDG_RUNTIME_DIR before our message.
bool WaylandReachable() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if ((socket && *socket) || (display && display[0] == '/')) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, error);
}

// Without a reachable Wayland, SDL tries its other video drivers in its own order. The user's
// SDL_VIDEODRIVER still wins: a hint of normal priority gives way to the environment.
void SkipUnreachableWayland() {
  if (WaylandReachable()) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
    if (name.empty() || name == "wayland") continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// ---- translation tables ----------------------------------------------------------------------

struct KeyRow {
  SDL_Keycode sdl;
  UINT vk;
};

constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_DELETE, VK_DELETE},
};

// Keypad keys with NumLock off; with NumLock on they only type their digit (text input).
constexpr KeyRow kKeypadNavigation[] = {
    {SDLK_KP_1, VK_END},
    {SDLK_KP_2, VK_DOWN},
    {SDLK_KP_3, VK_NEXT},
    {SDLK_KP_4, VK_LEFT},
    {SDLK_KP_6, VK_RIGHT},
    {SDLK_KP_7, VK_HOME},
    {SDLK_KP_8, VK_UP},
    {SDLK_KP_9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DELETE},
};

// Runs of keys that map to runs of virtual keys.
struct KeyRangeRow {
  SDL_Keycode first;
  SDL_Keycode last;
  UINT firstVk;
};

constexpr KeyRangeRow kKeyRanges[] = {
    {SDLK_a, SDLK_z, VK_A},   // letters are their capitals, whatever the shift state
    {SDLK_0, SDLK_9, 0x30},   // digits are themselves
    {SDLK_F1, SDLK_F12, 0x70},  // VK_F1..VK_F12
};

struct ButtonRow {
  Uint8 sdl;
  int button;
};

constexpr ButtonRow kButtons[] = {
    {SDL_BUTTON_LEFT, 1},
    {SDL_BUTTON_MIDDLE, 2},
    {SDL_BUTTON_RIGHT, 3},
};

UINT TranslateKey(SDL_Keycode key, Uint16 mod) {
  for (const KeyRow& row : kKeys) {
    if (row.sdl == key) return row.vk;
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const KeyRow& row : kKeypadNavigation) {
      if (row.sdl == key) return row.vk;
    }
  }
  for (const KeyRangeRow& row : kKeyRanges) {
    if (key >= row.first && key <= row.last) return row.firstVk + static_cast<UINT>(key - row.first);
  }
  return 0;
}

int TranslateButton(Uint8 button) {
  for (const ButtonRow& row : kButtons) {
    if (row.sdl == button) return row.button;
  }
  return 0;
}

// Rounds toward minus infinity, so that a captured mouse left of the window stays negative.
int ToLogical(int physical, int scale) {
  return physical >= 0 ? physical / scale : -((-physical + scale - 1) / scale);
}

// ---- windows ---------------------------------------------------------------------------------

// Picks the scale from the desktop: the DPI where the display reports a believable one, and
// the desktop height, since many X servers claim 96 dpi on any screen. A scale is only taken
// when the program's room (logical pixels) fits the desktop at it.
int PickScale(int roomWidth, int roomHeight) {
  SDL_Rect usable;
  SDL_DisplayMode mode;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    return 1;
  }
  int byHeight = mode.h / 1080;
  int byDpi = 1;
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi >= 48.0f && dpi <= 960.0f) {
    byDpi = static_cast<int>(dpi / 96.0f + 0.25f);
  }
  int scale = std::max(1, std::max(byHeight, byDpi));
  while (scale > 1 && (roomWidth * scale > usable.w || roomHeight * scale > usable.h)) --scale;
  return scale;
}

SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* point, void* data) {
  const SdlWindow* w = static_cast<const SdlWindow*>(data);
  SDL_Point logical{ToLogical(point->x, w->scale), ToLogical(point->y, w->scale)};
  if (!SDL_PointInRect(&logical, &w->dragArea)) return SDL_HITTEST_NORMAL;
  // A game busy when the caption was pressed sees the press only after its release: a drag
  // begun then would have the window manager carry the window with the bare pointer, and
  // swallow the next click to end it. Such a press is a plain click on the caption.
  return LeftButtonHeld() ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// Pixels to write, stride of them a row.
struct PixelStore {
  std::uint32_t* pixels = nullptr;
  std::size_t stride = 0;
};

PixelStore StoreOf(SDL_Surface* surface) {
  return PixelStore{static_cast<std::uint32_t*>(surface->pixels), static_cast<std::size_t>(surface->pitch) / 4};
}

// Puts the last framebuffer presented on the screen again; false when there is none to put
// (before the first present, or once SDL has made the window a new surface): the framework
// must present the window whole.
bool Show(SdlWindow& w) {
  if (w.imageHeld) {
    const SDL_Rect whole{0, 0, w.width * w.scale, w.height * w.scale};
    ShowSharedImage(w.image, &whole, 1);
    return true;
  }
  SDL_Surface* target = w.shown ? SDL_GetWindowSurface(w.window) : nullptr;
  if (!target || (w.shown != w.scaled && w.shown != target)) return false;
  if (w.shown == w.scaled) SDL_BlitSurface(w.scaled, nullptr, target, nullptr);
  SDL_UpdateWindowSurface(w.window);
  return true;
}

// Only the given rectangles (already scaled) go to the screen.
void ShowRects(SdlWindow& w, std::vector<SDL_Rect>& rects) {
  if (w.imageHeld) {
    ShowSharedImage(w.image, rects.data(), static_cast<int>(rects.size()));
    return;
  }
  SDL_Surface* target = SDL_GetWindowSurface(w.window);
  if (!target) return;
  if (w.shown == w.scaled) {
    for (SDL_Rect& r : rects) {
      SDL_Rect to = r;
      SDL_BlitSurface(w.scaled, &r, target, &to);
    }
  }
  SDL_UpdateWindowSurfaceRects(w.window, rects.data(), static_cast<int>(rects.size()));
}

// Each logical pixel of columns x0..x1-1 of rows y0..y1-1 becomes a scale x scale block.
void ScaleInto(PixelStore dst, const std::uint32_t* pixels, int width, int x0, int y0, int x1, int y1, int scale) {
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * width;
    std::uint32_t* row = dst.pixels + static_cast<std::size_t>(y) * scale * dst.stride;
    if (scale == 1) {
      for (int x = x0; x < x1; ++x) row[x] = src[x] & 0x00FFFFFF;
    } else {
      for (int x = x0; x < x1; ++x) std::fill_n(row + x * scale, scale, src[x] & 0x00FFFFFF);
    }
    for (int k = 1; k < scale; ++k) {
      std::copy(row + x0 * scale, row + x1 * scale, row + k * dst.stride + x0 * scale);
    }
  }
}

// What changed from the last frame within area, as one rectangle per band of rows that
// changed (logical pixels), added to rects. A tick changes a few small patches of the window;
// sending only those keeps a running game's cost to the X server and to us small, at any scale.
// last: the pixels presented before, lastStride of them a row.
constexpr int kBandRows = 8;

// The first column of [from, to) where rows a and b differ (to: none), eight pixels at a
// time where they agree: most of what a present looks at is as it was.
int FirstDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int to) {
  int x = from;
  for (; x + 8 <= to; x += 8) {
    std::uint32_t differ = 0;
    for (int k = 0; k < 8; ++k) differ |= a[x + k] ^ b[x + k];
    if (differ != 0) break;
  }
  while (x < to && a[x] == b[x]) ++x;
  return x;
}

// The last column of [from, to) where they differ (from - 1: none), the same way from the right.
int LastDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int to) {
  int x = to;
  for (; x - 8 >= from; x -= 8) {
    std::uint32_t differ = 0;
    for (int k = 1; k <= 8; ++k) differ |= a[x - k] ^ b[x - k];
    if (differ != 0) break;
  }
  while (x > from && a[x - 1] == b[x - 1]) --x;
  return x - 1;
}

void ChangedBands(const std::uint32_t* last, std::size_t lastStride, const std::uint32_t* pixels, int width,
                  SDL_Rect area, std::vector<SDL_Rect>* rects) {
  const int x0 = area.x;
  const int x1 = area.x + area.w;
  for (int y0 = area.y; y0 < area.y + area.h; y0 += kBandRows) {
    const int y1 = std::min(area.y + area.h, y0 + kBandRows);
    // Columns left..right changed in the rows so far; a later row need only be looked at
    // outside them.
    int left = x1;
    int right = x0 - 1;
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* now = pixels + static_cast<std::size_t>(y) * width;
      const std::uint32_t* was = last + static_cast<std::size_t>(y) * lastStride;
      if (right < left) {
        left = FirstDifference(now, was, x0, x1);
        if (left < x1) right = LastDifference(now, was, left, x1);
        continue;
      }
      left = FirstDifference(now, was, x0, left);
      right = std::max(right, LastDifference(now, was, right + 1, x1));
    }
    if (right >= left) rects->push_back(SDL_Rect{left, y0, right + 1 - left, y1 - y0});
  }
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(int roomWidth, int roomHeight) {
    s_.scale = PickScale(roomWidth, roomHeight);
    // Typing goes to the IME only while an edit has the focus.
    SDL_StopTextInput();
  }

  ~SdlBackend() override {
    for (auto& [id, w] : s_.windows) Release(*w);
    if (s_.waitCursor) SDL_FreeCursor(s_.waitCursor);
    LeaveWindowSystem();
    SDL_Quit();
  }

  WindowId createWindow(int width, int height, int screenX, int screenY,
                        const std::string& title) override {
    auto w = std::make_unique<SdlWindow>();
    w->scale = s_.scale;
    w->width = std::max(1, width);
    w->height = std::max(1, height);
    w->window = SDL_CreateWindow(title.c_str(), screenX * s_.scale, screenY * s_.scale,
                                 w->width * s_.scale, w->height * s_.scale,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    // Without an OS window every later call on id 0 does nothing.
    if (!w->window) return 0;
    AdoptWindowSystem(w->window);
    SDL_SetWindowHitTest(w->window, HitTest, w.get());
    WindowId id = s_.nextId++;
    s_.bySdlId[SDL_GetWindowID(w->window)] = id;
    s_.windows[id] = std::move(w);
    return id;
  }

  void destroyWindow(WindowId id) override {
    auto it = s_.windows.find(id);
    if (it == s_.windows.end()) return;
    s_.bySdlId.erase(SDL_GetWindowID(it->second->window));
    Release(*it->second);
    s_.windows.erase(it);
  }

  void setOwner(WindowId id, WindowId owner, OwnedRole role) override {
    SdlWindow* w = Find(id);
    if (!w || owner == id) return;
    w->owner = owner;
    w->role = role;
  }

  void raiseWindow(WindowId id) override {
    if (SdlWindow* w = Find(id)) SDL_RaiseWindow(w->window);
  }

  // SDL's system cursor; it reaches the window system at once, events or not.
  void setWaitCursor(bool on) override {
    if (on && !s_.waitCursor) s_.waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    SDL_SetCursor(on && s_.waitCursor ? s_.waitCursor : SDL_GetDefaultCursor());
  }

  void showWindow(WindowId id, bool visible) override {
    SdlWindow* w = Find(id);
    if (!w) return;
    if (visible) {
      // A popup menu stays as SDL made it: it holds the mouse and goes at the next click
      // anyway, and a managed menu window loses the press that should take it away.
      SdlWindow* owner = Find(w->owner);
      if (owner && w->role != OwnedRole::PopupMenu && !(SDL_GetWindowFlags(w->window) & SDL_WINDOW_SHOWN)) {
        MarkOwned(w->window, owner->window, w->role);
      }
      SDL_ShowWindow(w->window);
      SDL_RaiseWindow(w->window);
      Show(*w);
    } else {
      SDL_HideWindow(w->window);
    }
  }

  void moveWindow(WindowId id, int screenX, int screenY) override {
    if (SdlWindow* w = Find(id)) SDL_SetWindowPosition(w->window, screenX * s_.scale, screenY * s_.scale);
  }

  void setTitle(WindowId id, const std::string& title) override {
    if (SdlWindow* w = Find(id)) SDL_SetWindowTitle(w->window, title.c_str());
  }

  void setIcon(WindowId id, const PixelImage& image) override {
    SdlWindow* w = Find(id);
    if (!w || image.width <= 0 || image.height <= 0) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < image.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
      for (int x = 0; x < image.width; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * image.width + x;
        bool clear = i < image.transparent.size() && image.transparent[i];
        row[x] = clear ? 0 : 0xFF000000 | (image.pixels[i] & 0x00FFFFFF);
      }
    }
    SDL_SetWindowIcon(w->window, icon);
    SDL_FreeSurface(icon);
  }

  void setDragArea(WindowId id, int x, int y, int width, int height) override {
    if (SdlWindow* w = Find(id)) w->dragArea = SDL_Rect{x, y, width, height};
  }

  void windowPosition(WindowId id, int* screenX, int* screenY) override {
    int x = 0;
    int y = 0;
    if (SdlWindow* w = Find(id)) SDL_GetWindowPosition(w->window, &x, &y);
    *screenX = ToLogical(x, s_.scale);
    *screenY = ToLogical(y, s_.scale);
  }

  void cursorPosition(int* screenX, int* screenY) override {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *screenX = ToLogical(x, s_.scale);
    *screenY = ToLogical(y, s_.scale);
  }

  void screenSize(int* width, int* height) override {
    const CRect area = workArea();
    *width = area.Width();
    *height = area.Height();
  }

  CRect workArea() override {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int left = ToLogical(usable.x, s_.scale);
    const int top = ToLogical(usable.y, s_.scale);
    return CRect(left, top, left + usable.w / s_.scale, top + usable.h / s_.scale);
  }

  // ---- present -------------------------------------------------------------------------------

  void present(WindowId id, const std::uint32_t* pixels, int width, int height) override {
    const CRect whole(0, 0, width, height);
    presentChanged(id, pixels, width, height, &whole, 1);
  }

  bool usesChangedAreas() override { return true; }

  void presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height, const CRect* changed,
                      int count) override {
    SdlWindow* w = Find(id);
    if (!w || !pixels || width <= 0 || height <= 0) return;
    const int scale = s_.scale;
    if (width != w->width || height != w->height) {
      SDL_SetWindowSize(w->window, width * scale, height * scale);
      w->width = width;
      w->height = height;
      ForgetShown(*w);
    }
    if (!w->imageTried) {
      w->imageTried = true;
      w->image = OpenSharedImage(w->window, width * scale, height * scale);
    }
    // Where the last present is kept; a fresh store holds none of it.
    PixelStore store;
    bool fresh = false;
    if (w->image) {
      int stride = 0;
      store.pixels = SharedImagePixels(w->image, &stride);
      store.stride = static_cast<std::size_t>(stride);
      fresh = !w->imageHeld;
      w->imageHeld = true;
    } else {
      SDL_Surface* target = SDL_GetWindowSurface(w->window);
      if (!target) return;
      // SDL's own surface when it takes the framework's pixels as they are and is the one
      // written last (SDL makes a new one when the window's size changes).
      const bool direct = target->format->format == SDL_PIXELFORMAT_RGB888 && target->w == width * scale &&
                          target->h == height * scale;
      fresh = !w->shown || w->shown != (direct ? target : w->scaled);
      if (fresh) {
        SDL_FreeSurface(w->scaled);
        w->scaled = nullptr;
        if (!direct) {
          w->scaled = SDL_CreateRGBSurfaceWithFormat(0, width * scale, height * scale, 32, SDL_PIXELFORMAT_RGB888);
          if (!w->scaled) return;
        }
        w->shown = direct ? target : w->scaled;
      }
      store = StoreOf(w->shown);
    }
    // A present compares with what the screen was last given: at 1x the store itself, which
    // then needs no logical copy beside it; at a larger scale the logical copy.
    const bool storeIsLast = scale == 1 && (w->image || w->shown != w->scaled);
    if (fresh) {
      ScaleInto(store, pixels, width, 0, 0, width, height, scale);
      if (storeIsLast) {
        std::vector<std::uint32_t>().swap(w->last);
      } else {
        w->last.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
      }
      Show(*w);
      return;
    }
    const std::uint32_t* last = storeIsLast ? store.pixels : w->last.data();
    const std::size_t lastStride = storeIsLast ? store.stride : static_cast<std::size_t>(width);
    std::vector<SDL_Rect>& rects = w->rects;
    rects.clear();
    for (int i = 0; i < count; ++i) {
      const int left = std::max(0, changed[i].left);
      const int top = std::max(0, changed[i].top);
      const int right = std::min(width, changed[i].right);
      const int bottom = std::min(height, changed[i].bottom);
      if (left < right && top < bottom) {
        ChangedBands(last, lastStride, pixels, width, SDL_Rect{left, top, right - left, bottom - top}, &rects);
      }
    }
    if (rects.empty()) return;
    for (SDL_Rect& r : rects) {
      ScaleInto(store, pixels, width, r.x, r.y, r.x + r.w, r.y + r.h, scale);
      if (!storeIsLast) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          const std::size_t at = static_cast<std::size_t>(y) * width + r.x;
          std::copy(pixels + at, pixels + at + r.w, w->last.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
      r = SDL_Rect{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    }
    ShowRects(*w, rects);
  }

  // One display frame, rounded up to whole milliseconds (60 Hz where the display does not say):
  // the screen shows no more, and a game ticking a thousand times a second would otherwise
  // spend most of its time presenting.
  // Asked before every wait; the display is asked again once a second (its mode may change).
  std::uint64_t presentInterval() override {
    const std::uint64_t t = nowMicroseconds();
    if (s_.frameAskedAt == 0 || t - s_.frameAskedAt >= 1000000) {
      SDL_DisplayMode mode;
      int hz = 60;
      if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
      s_.frameMs = static_cast<std::uint64_t>((1000 + hz - 1) / hz);
      s_.frameAskedAt = t;
    }
    return s_.frameMs;
  }

  // ---- events --------------------------------------------------------------------------------

  void textInput(WindowId id, bool on, int caretX, int caretY) override {
    if (!on) {
      SDL_StopTextInput();
      return;
    }
    SdlWindow* w = Find(id);
    if (!w) return;
    SDL_Rect caret{caretX * s_.scale, caretY * s_.scale, s_.scale, kCaretHeight * s_.scale};
    SDL_SetTextInputRect(&caret);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  }

  // SDL's pump reads the window system's connection, a system call each time, and the
  // framework asks after every message it handles, several times a tick. So the pump runs
  // only when the window system may have sent something: the last wait ended for input,
  // or it has been a while since anyone looked (handlers that ran long), or a long while
  // (SDL's own delayed events). A wait that ended with nothing come looked: at a fast clock the
  // loop wakes each display frame, and a pump each time found nothing.
  bool pollEvent(Event* event) override {
    const std::uint64_t t = nowMicroseconds();
    if (s_.inputMayWait || t - std::max(s_.pumpedAt, s_.quietAt) >= kPumpEveryUs ||
        t - s_.pumpedAt >= kPumpAtLeastEveryUs) {
      SDL_PumpEvents();
      s_.pumpedAt = t;
      s_.inputMayWait = false;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (Translate(e, event)) return true;
    }
    return false;
  }

  // ---- time ----------------------------------------------------------------------------------

  // The system's high-resolution counter, in microseconds: SDL's milliseconds are too coarse
  // for a clock that runs a hundred times as fast.
  std::uint64_t nowMicroseconds() override {
    const Uint64 count = SDL_GetPerformanceCounter();
    return count / s_.counterHz * 1000000 + count % s_.counterHz * 1000000 / s_.counterHz;
  }
  std::uint64_t now() override { return nowMicroseconds() / 1000; }

  void waitUntil(std::uint64_t deadline) override {
    waitUntilMicroseconds(deadline == UINT64_MAX ? UINT64_MAX : deadline * 1000);
  }

  void waitUntilMicroseconds(std::uint64_t deadline) override {
    long long timeout = -1;
    if (deadline != UINT64_MAX) {
      const std::uint64_t t = nowMicroseconds();
      if (t >= deadline) return;
      timeout = static_cast<long long>(std::min<std::uint64_t>(deadline - t, LLONG_MAX));
    }
    // What SDL made of the window system's events but not yet handed out needs no wait.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) || SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT)) return;
    const WindowSystemWait waited = WaitForWindowSystem(timeout);
    if (waited != WindowSystemWait::TimedOut) s_.inputMayWait = true;
    if (waited == WindowSystemWait::TimedOut) s_.quietAt = nowMicroseconds();
    if (waited != WindowSystemWait::Unable) return;
    if (timeout < 0) {
      SDL_WaitEvent(nullptr);
    } else {
      // SDL waits whole milliseconds: rounded up, so that the deadline has passed.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<long long>((timeout + 999) / 1000, INT_MAX)));
    }
  }

  // A wake-up a few milliseconds late, on a busy machine, still runs each tick that fell due
  // meanwhile. Less than the shortest period a timer can have (10 ms), so that at the game's
  // own speed nothing changes: a timer late by a whole period is late by more than this.
  std::uint64_t timerCatchUp() override { return 8; }

  LocalTime localTime() override {
    const std::tm local = platform::LocalTime();
    return LocalTime{local.tm_hour, local.tm_min, local.tm_sec};
  }

 private:
  SdlWindow* Find(WindowId id) {
    auto it = s_.windows.find(id);
    return it == s_.windows.end() ? nullptr : it->second.get();
  }

  WindowId FromSdl(Uint32 sdlId) const {
    auto it = s_.bySdlId.find(sdlId);
    return it == s_.bySdlId.end() ? 0 : it->second;
  }

  // No store holds the last present any more: the next one puts the whole window.
  static void ForgetShown(SdlWindow& w) {
    CloseSharedImage(w.image);
    w.image = nullptr;
    w.imageTried = false;
    w.imageHeld = false;
    w.shown = nullptr;
  }

  static void Release(SdlWindow& w) {
    ForgetShown(w);
    SDL_FreeSurface(w.scaled);
    w.scaled = nullptr;
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
  }

  static void Modifiers(Uint16 mod, Event* out) {
    out->shift = (mod & KMOD_SHIFT) != 0;
    out->ctrl = (mod & KMOD_CTRL) != 0;
    out->alt = (mod & KMOD_ALT) != 0;
  }

  // Fills *out from an SDL event; false for events the framework does not take (those the
  // backend handles itself, like repainting an uncovered window, included).
  bool Translate(const SDL_Event& e, Event* out) {
    *out = Event{};
    // On X11 SDL reports the modifiers it finds held as a window gains the focus as fresh
    // presses, right after the gain: a popup menu opened by Alt+Space would see that Alt and
    // close at once. They come before any other event, however long SDL took to find them.
    const bool modifierDown = e.type == SDL_KEYDOWN && IsModifierKey(e.key.keysym.sym);
    if (e.type != SDL_WINDOWEVENT && !modifierDown) s_.focusJustGained = 0;
    switch (e.type) {
      case SDL_QUIT:
        out->type = Event::Type::Quit;
        return true;
      case SDL_WINDOWEVENT:
        out->window = FromSdl(e.window.windowID);
        if (out->window == 0) return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out->type = Event::Type::Close;
          return true;
        }
        // SDL makes a window whose size changed a new surface, whose pixels are not ours.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Find(out->window)->shown = nullptr;
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            !Show(*Find(out->window))) {
          out->type = Event::Type::Expose;
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s_.focusJustGained = out->window;
        return false;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The scaled copies live in system memory; put them up again.
        for (auto& [id, w] : s_.windows) Show(*w);
        return false;
      case SDL_MOUSEMOTION:
        out->type = Event::Type::MouseMove;
        out->window = FromSdl(e.motion.windowID);
        out->x = ToLogical(e.motion.x, s_.scale);
        out->y = ToLogical(e.motion.y, s_.scale);
        // SDL gives motion relative to the window only; the cursor's own place on the screen
        // stays right while the window moves under it (one more reason a motion arrives).
        {
          int x = 0;
          int y = 0;
          SDL_GetGlobalMouseState(&x, &y);
          out->onScreen = true;
          out->screen = CPoint(ToLogical(x, s_.scale), ToLogical(y, s_.scale));
        }
        Modifiers(static_cast<Uint16>(SDL_GetModState()), out);
        return out->window != 0;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out->type = e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::MouseDown : Event::Type::MouseUp;
        out->window = FromSdl(e.button.windowID);
        out->button = TranslateButton(e.button.button);
        out->x = ToLogical(e.button.x, s_.scale);
        out->y = ToLogical(e.button.y, s_.scale);
        Modifiers(static_cast<Uint16>(SDL_GetModState()), out);
        return out->window != 0 && out->button != 0;
      case SDL_MOUSEWHEEL:
        out->type = Event::Type::Wheel;
        out->window = FromSdl(e.wheel.windowID);
        out->x = ToLogical(e.wheel.mouseX, s_.scale);
        out->y = ToLogical(e.wheel.mouseY, s_.scale);
        out->wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        Modifiers(static_cast<Uint16>(SDL_GetModState()), out);
        return out->window != 0 && out->wheel != 0;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out->type = e.type == SDL_KEYDOWN ? Event::Type::KeyDown : Event::Type::KeyUp;
        out->window = FromSdl(e.key.windowID);
        out->key = TranslateKey(e.key.keysym.sym, e.key.keysym.mod);
        Modifiers(e.key.keysym.mod, out);
        if (modifierDown && out->window != 0 && out->window == s_.focusJustGained) return false;
        return out->key != 0;
      case SDL_TEXTINPUT:
        out->type = Event::Type::Text;
        out->window = FromSdl(e.text.windowID);
        out->text = e.text.text;
        return !out->text.empty();
      case SDL_TEXTEDITING:
        out->type = Event::Type::Composition;
        out->window = FromSdl(e.edit.windowID);
        out->text = e.edit.text;
        return true;
      case SDL_TEXTEDITING_EXT:
        // A composition too long for SDL_TEXTEDITING; the text is ours to free.
        out->type = Event::Type::Composition;
        out->window = FromSdl(e.editExt.windowID);
        if (e.editExt.text) {
          out->text = e.editExt.text;
          SDL_free(e.editExt.text);
        }
        return true;
      default:
        return false;
    }
  }

  SdlState s_;
};

}  // namespace

std::unique_ptr<Backend> OpenSdlBackend(int roomWidth, int roomHeight, std::string* error) {
  // The framework's close box and Esc end the program, not the last window going away.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A small desktop game: let the screen saver run and the compositor keep compositing.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A click on an inactive window presses what it lands on, as classic dialogs do.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // SDL would hold Windows' timer period at 1 ms for the program's whole life, costing an idle
  // game the machine's sleep; the waits that need it ask for it themselves (window_system.h).
  SDL_SetHint(SDL_HINT_TIMER_RESOLUTION, "0");
  SkipUnreachableWayland();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  // Without a window system SDL falls back to drivers that show nothing anywhere.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const bool invisible = std::find(std::begin(kInvisibleDrivers), std::end(kInvisibleDrivers),
                                   driver) != std::end(kInvisibleDrivers);
  if (invisible || SDL_GetNumVideoDisplays() < 1) {
    *error = invisible ? "neither X11 nor Wayland answered; SDL could only start its " + driver +
                             " driver, which shows nothing"
                       : "the window system has no screen";
    SDL_Quit();
    return nullptr;
  }
  // X11 takes a window's pixels as they are; going through OpenGL instead costs a software
  // renderer's whole frame per tick on machines without a GPU driver.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SdlBackend>(roomWidth, roomHeight);
}

}  // namespace fw
