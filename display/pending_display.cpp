// Placeholder bodies so that the game links while display/ is being written. Delete with the real code.
#include "app/game_dlg.h"
#include "res/game_resources.h"
void CGameDlg::LoadSprites() {}
void CGameDlg::BlitSprite(CDC*, int, int, int) {}
int CGameDlg::SpriteSetBase(int) { return 0; }
void CGameDlg::ClearDisplays() {}
void CGameDlg::DrawField() {}
void CGameDlg::DrawPanels() {}
void CGameDlg::DrawGenomePanel(CDC*, int) {}
void AddIcons(fw::ResourceTable&) {}
void AddSpriteBitmaps(fw::ResourceTable&) {}
