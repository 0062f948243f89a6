// Prints where a dialog's controls lie at 1x, as the real window lays them out, for the
// real-window scripts that must click on them or keep off them: one line a control,
// "ID LEFT TOP RIGHT BOTTOM" in window pixels (right and bottom one past the last), after a line
// "client LEFT TOP RIGHT BOTTOM" for the client area. Usage: dialog_layout [TEMPLATE_ID]
// (default 102, the main dialog).
#include <cstdio>
#include <cstdlib>

#include "framework/application.h"
#include "framework/headless/headless.h"
#include "framework/ui/window.h"
#include "res/game_resources.h"

int main(int argc, char** argv) {
  const int id = argc > 1 ? std::atoi(argv[1]) : 102;
  InstallGameResources();
  fw::headless::HeadlessBackend backend;
  fw::SetBackend(&backend);
  CDialog dlg(static_cast<UINT>(id));
  if (!dlg.Create(static_cast<UINT>(id))) {
    std::fprintf(stderr, "dialog_layout: no dialog template %d\n", id);
    return 1;
  }
  const fw::Window* w = dlg.m_hWnd;
  const CRect insets = fw::NonClientInsets(w);
  std::printf("client %d %d %d %d\n", insets.left, insets.top, w->rect.Width() - insets.right,
              w->rect.Height() - insets.bottom);
  for (const fw::Window* c : w->children) {
    const CPoint o = fw::WindowOriginInTop(c);
    std::printf("%d %d %d %d %d\n", c->id, o.x, o.y, o.x + c->rect.Width(), o.y + c->rect.Height());
  }
  dlg.DestroyWindow();
  fw::SetBackend(nullptr);
  return 0;
}
