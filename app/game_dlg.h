// CGameDlg: the main dialog, which owns the whole game. Its members are spread over the
// folders by concern: the shell and the tick in app/, the world and its rules in sim/, the
// sprites and all drawing in display/, ShowScores in scores/.
#pragma once

#include <cstdint>

#include "framework/controls.h"
#include "framework/gdi.h"
#include "framework/wnd.h"
#include "res/resource_ids.h"
#include "sim/params.h"

class CGameDlg : public CDialog {
 public:
  explicit CGameDlg(CWnd* pParent = nullptr);
  ~CGameDlg() override;

  enum { IDD = IDD_GAME_DIALOG };

  // ---- shell (app/game_dlg.cpp) ----
  int m_clickX;       // last click, dialog client pixels; edit 1036
  int m_clickY;       // edit 1037
  int m_countView;    // the count as shown in edit 1058
  HICON m_hIcon;

  // ---- world state (sim/) ----
  double m_genes[kCreatures][kGenes];
  int m_dir[kCreatures];
  int m_bearing[kCreatures];
  double m_x[kCreatures];
  double m_y[kCreatures];
  int m_target[kCreatures];
  int m_meals[kCreatures];
  int m_fed[kCreatures];
  double m_frailty[kCreatures];
  int m_cooldown[kCreatures];
  int m_mateA;
  int m_mateB;
  double m_foodX[kFoodSlots];
  double m_foodY[kFoodSlots];
  int m_foodKind[kFoodSlots];

  // ---- game control (app/) ----
  BOOL m_paused;
  int m_count;
  BOOL m_cleared;

  // ---- sprite store (display/sprites.cpp) ----
  CBitmap m_sprites[kSprites];
  CSize m_spriteSize[kSprites];

  // ---- what the panels and lamps show (display/panels.cpp) ----
  // The pens of the genome panels, made once: the wide white wipe and one per bearing.
  CPen m_wipePen;
  CPen m_barPens[kBearings];
  // The genes each panel was last drawn from and the lamp's sprite slot, each with the
  // control's fw::DrawSerial taken right after; a serial of 0 knows nothing.
  double m_panelGenes[kCreatures][kGenes];
  std::uint64_t m_panelSerial[kCreatures];
  int m_lampSlot[kCreatures];
  std::uint64_t m_lampSerial[kCreatures];
  // The random source of the thread the dialog lives on, found once (sim/random.h).
  std::uint32_t* m_random;

  // ---- world and genome (app/game_dlg.cpp: InitWorld; sim/world.cpp, sim/genome.cpp) ----
  void InitWorld();  // defined values before the first Start: every food slot free, kind 0
  void NewWorld();
  int Rand10();
  int Fitness(int creature);
  void RandomizeGenome(int creature);
  void RandomizeAllGenomes();
  void RepairGenome(int creature, int n);

  // ---- targeting, steering, movement (sim/steering.cpp) ----
  void ChooseTargets();
  void ComputeBearings();
  void Steer();
  void MoveCreature(int i);

  // ---- feeding, division, mating, ageing (sim/feeding.cpp, sim/reproduction.cpp) ----
  void Eat();
  int ChooseReplaced(int protectedA, int protectedB);  // -1 for "no second protected"
  void Divide();
  void FindMates();
  void Mate();
  void AgeCreatures();

  // ---- display (display/) ----
  void LoadSprites();
  void BlitSprite(CDC* pDC, int slot, int x, int y);
  static int SpriteSetBase(int fitness);
  void ClearDisplays();
  void DrawField();
  void DrawPanels();
  void DrawGenomePanel(CDC* pDC, int i);
  void CreatePanelPens();
  void ForgetPanels();  // the next DrawPanels draws every panel and lamp

  // ---- score board (scores/show_scores.cpp) ----
  void ShowScores(BOOL allowEntry);

  // ---- tick and controls (app/game_control.cpp, app/mouse_food.cpp) ----
  void CountTick();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnStart();
  void OnTimer(UINT nIDEvent);
  void OnPause();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnScore();

  DECLARE_MESSAGE_MAP()
};
