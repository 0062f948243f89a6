// Resource and control ids of the program.
#pragma once

// Dialog templates.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_GAME_DIALOG = 102;
constexpr int IDD_SCORE_DIALOG = 181;

// Strings, icons.
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDR_MAINFRAME = 128;

// System-menu command of the About item (the low four bits are masked by the receiver).
constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Main dialog controls.
constexpr int IDC_FIELD = 1000;
constexpr int IDC_START = 1001;
constexpr int IDC_PAUSE = 1002;
constexpr int IDC_CLICK_X = 1036;
constexpr int IDC_CLICK_Y = 1037;
constexpr int IDC_PANEL0 = 1038;  // genome panels 1038..1047
constexpr int IDC_LAMP0 = 1048;   // fitness lamps 1048..1057
constexpr int IDC_COUNT = 1058;
constexpr int IDC_SCORE = 1060;

// Score dialog controls.
constexpr int IDC_SCORE_LIST = 1059;
constexpr int IDC_ENTER = 1061;
constexpr int IDC_NAME = 1062;
constexpr int IDC_SCORE_VIEW = 1063;
constexpr int IDC_CLEAR = 1002;

// Sprite bitmaps 129..180 (the table of slots lives with the sprite store).
constexpr int IDB_FIRST_SPRITE = 129;
constexpr int IDB_LAST_SPRITE = 180;
