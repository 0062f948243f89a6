// The sprite store's slots: which bitmap resource fills each slot and what it shows.
// Slot 8s + k of a creature set s faces direction (k + 7) mod 8, so k = 0 faces left; the
// resource ids inside a set are not in slot order (left, right, down, up, down-left,
// up-left, up-right, down-right), which is why every lookup goes through kSpriteIds.
#pragma once

#include <cstdint>

#include "sim/params.h"

constexpr int kFacings = 8;            // images per colour set, one per direction
constexpr int kCreatureSets = 6;       // colour sets, one per fitness class
constexpr int kCreatureSpriteSize = 16;
constexpr int kFoodSpriteSize = 4;

constexpr int kPlainFoodSlot = 48;     // food kind 0
constexpr int kCreatureEraserSlot = 49;
constexpr int kFoodEraserSlot = 50;
constexpr int kScrambleFoodSlot = 51;  // food kind 1
constexpr int kFacingUp = 2;           // k of the facing-up image, shown by the lamps

// Offset of facing k's resource id from its set's first id.
constexpr int kFacingIdOffset[kFacings] = {0, 5, 3, 6, 1, 7, 2, 4};
// First resource id of each colour set.
constexpr int kSetFirstId[kCreatureSets] = {129, 140, 148, 156, 164, 172};

// Body colour of each set and the food dot colours, as 0x00RRGGBB image pixels.
constexpr std::uint32_t kSetBodyColour[kCreatureSets] = {
    0xFFFF00,  // set 0, yellow: fitness 0..3
    0x00FF00,  // set 1, bright green: 6
    0x00FFFF,  // set 2, cyan: 7
    0x0000FF,  // set 3, blue: 8
    0xFF0000,  // set 4, red: 5
    0x800000,  // set 5, maroon: 4
};
constexpr std::uint32_t kPlainFoodColour = 0x800000;     // maroon
constexpr std::uint32_t kScrambleFoodColour = 0xFF0000;  // red

// Bitmap resource id of a sprite slot 0..51.
constexpr int SpriteResourceId(int slot) {
  switch (slot) {
    case kPlainFoodSlot: return 139;
    case kCreatureEraserSlot: return 137;
    case kFoodEraserSlot: return 138;
    case kScrambleFoodSlot: return 180;
    default: return kSetFirstId[slot / kFacings] + kFacingIdOffset[slot % kFacings];
  }
}
