// The game's fixed sizes and constants, each with its meaning and range.
#pragma once

constexpr int kCreatures = 10;       // creature indexes 0..9; none dies, none is added
constexpr int kFoodSlots = 20;       // food slot indexes 0..19
constexpr int kGenes = 24;           // genes per creature: 8 bearings x 3 choices
constexpr int kBearings = 8;         // bearings and directions 0..7, clockwise from up-left
constexpr int kSprites = 52;         // sprite slots 0..51

constexpr double kFreeSlotPos = 1000.0;  // both coordinates of a free food slot
constexpr double kFreeSlotTest = 900.0;  // a slot is free exactly when its x is above this
constexpr double kMaxPos = 284.0;        // creature positions stay in 0..284 (300 - 16)

constexpr int kMaxFitness = 8;       // fitness 0..8; 8 on all ten creatures clears the game
constexpr int kMealsToDivide = 3;    // a creature divides when its meal count is exactly 3
constexpr int kMateCooldown = 80;    // ticks before a newborn or a mate may mate again

constexpr unsigned kTickTimer = 1;   // the one timer of the game
constexpr unsigned kTickPeriodMs = 100;
constexpr int kCountCap = 9998;      // the count never shows more than this
