// Placeholder bodies so that the game links while sim/ is being written. Delete with the real code.
#include "app/game_dlg.h"
#include "sim/random.h"
namespace sim { void srand(std::uint32_t) {} int rand() { return 0; } }
void CGameDlg::NewWorld() {}
int CGameDlg::Rand10() { return 0; }
int CGameDlg::Fitness(int) { return 0; }
void CGameDlg::RandomizeGenome(int) {}
void CGameDlg::RandomizeAllGenomes() {}
void CGameDlg::RepairGenome(int, int) {}
void CGameDlg::ChooseTargets() {}
void CGameDlg::ComputeBearings() {}
void CGameDlg::Steer() {}
void CGameDlg::MoveCreature(int) {}
void CGameDlg::Eat() {}
int CGameDlg::ChooseReplaced(int, int) { return 0; }
void CGameDlg::Divide() {}
void CGameDlg::FindMates() {}
void CGameDlg::Mate() {}
void CGameDlg::AgeCreatures() {}
