/*
 * Fills one table from the three Add functions and installs it; concurrent callers wait until the
 * first finishes.
 */
#include "res/game_resources.h"

#include <mutex>

fw::ResourceTable GameResources() {
  fw::ResourceTable table;
  AddDialogs(table);
  AddIcons(table);
  AddSpriteBitmaps(table);
  return table;
}

void InstallGameResources() {
  static std::once_flag once;
  std::call_once(once, [] { fw::InstallResources(GameResources()); });
}
