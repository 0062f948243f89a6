// The application object, icons, system metrics and the cursor. The program constructs its
// one CWinApp statically; a thread without one (tests, the lab) gets a plain default of its
// own, so that each thread has its own main window.
#include <map>
#include <memory>
#include <mutex>

#include "framework/application.h"
#include "framework/draw/icon.h"
#include "framework/ui/window.h"

namespace {

CWinApp* theProgramApp = nullptr;
thread_local bool makingDefaultApp = false;

std::unique_ptr<CWinApp>& DefaultApp() { return fw::Ctx().defaultApp; }

}  // namespace

CWinApp::CWinApp(LPCTSTR) {
  if (!makingDefaultApp && !theProgramApp) theProgramApp = this;
}

CWinApp::~CWinApp() {
  if (theProgramApp == this) theProgramApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

BOOL CWinApp::Enable3dControls() { return TRUE; }

void CWinApp::OnHelp() {}

const fw::MessageMap* CWinApp::GetThisMessageMap() {
  static const fw::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static const fw::MessageMap map = {CCmdTarget::GetThisMessageMap(), entries};
  return &map;
}
const fw::MessageMap* CWinApp::GetMessageMap() const { return GetThisMessageMap(); }

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  // Icons are read-only pictures of the installed resources, shared by every thread.
  static std::mutex mutex;
  static std::map<UINT, std::unique_ptr<fw::Icon>> icons;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = icons.find(nIDResource);
  if (it != icons.end()) return it->second.get();
  const fw::IconResource* resource = fw::Resources().findIcon(static_cast<int>(nIDResource));
  if (!resource) return nullptr;
  auto icon = std::make_unique<fw::Icon>();
  icon->resource = resource;
  HICON result = icon.get();
  icons.emplace(nIDResource, std::move(icon));
  return result;
}

CWinApp* AfxGetApp() {
  if (theProgramApp) return theProgramApp;
  std::unique_ptr<CWinApp>& app = DefaultApp();
  if (!app) {
    makingDefaultApp = true;
    app = std::make_unique<CWinApp>();
    makingDefaultApp = false;
  }
  return app.get();
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL GetCursorPos(CPoint* point) {
  if (!point) return FALSE;
  fw::Backend* b = fw::CurrentBackend();
  if (!b) {
    *point = CPoint();
    return FALSE;
  }
  b->cursorPosition(&point->x, &point->y);
  return TRUE;
}

namespace fw {

void ResetDefaultApp() {
  if (DefaultApp()) DefaultApp()->m_pMainWnd = nullptr;
}

PixelImage IconImage(HICON icon, int size) {
  if (!icon || !icon->resource || icon->resource->images.empty()) return PixelImage();
  const std::vector<PixelImage>& images = icon->resource->images;
  const PixelImage* largest = &images.front();
  for (const PixelImage& image : images) {
    if (image.width == size && image.height == size) return image;
    if (image.width > largest->width) largest = &image;
  }
  // No picture of this size: the largest one, nearest-neighbour.
  PixelImage scaled;
  scaled.width = scaled.height = size;
  scaled.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
  scaled.transparent.assign(scaled.pixels.size(), false);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = x * largest->width / size;
      const int sy = y * largest->height / size;
      const size_t from = static_cast<size_t>(sy) * static_cast<size_t>(largest->width) + static_cast<size_t>(sx);
      const size_t to = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
      scaled.pixels[to] = largest->pixels[from];
      scaled.transparent[to] = from < largest->transparent.size() && largest->transparent[from];
    }
  }
  return scaled;
}

namespace {
// Process-wide and set during static construction, so kept behind a function.
std::string& Hint() {
  static std::string hint;
  return hint;
}
}  // namespace

void SetNoDisplayHint(const std::string& hint) { Hint() = hint; }
const std::string& NoDisplayHint() { return Hint(); }

int RunApplication() {
  Context& c = Ctx();
  c.quitting = false;
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  // An application that returns TRUE runs until its main window is gone or it is told to quit.
  if (app->InitInstance()) {
    while (!c.quitting && app->m_pMainWnd && app->m_pMainWnd->m_hWnd && app->m_pMainWnd->m_hWnd->alive) {
      if (!CurrentBackend()) break;
      if (!PumpOne()) Idle();
    }
  }
  PresentAll();
  return 0;
}

}  // namespace fw
