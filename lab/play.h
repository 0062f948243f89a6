// poterin --play: a recording (any lab script) played back in real windows at the game's own
// pace, 10 ticks a second times speed. The game runs on a headless backend whose windows are
// shown on the display, so the replay is the one poterin-lab verify sees, tick for tick; the
// player's own input never reaches it. A marker shows each click of the script where it lands.
// Esc, Enter, "終了", the close box or the window manager's close stop watching; at the end
// the last picture stays until then. The board is a copy in memory: a replay never writes it.
#pragma once

#include <string>

#include "framework/backend/backend.h"
#include "script/script.h"

namespace lab {

// Checks the text of file name before anything plays (lab::CheckRecording: only a player's
// input, at most tickLimit ticks), saying on stderr what is wrong; a recording cut inside its
// last line loses that half line and plays up to the line before.
bool CheckPlayable(std::string* text, const std::string& name, const char* me, long tickLimit);

// Plays a checked recording on screen; returns the exit status. Messages name the program me.
int PlayOnScreen(const std::string& text, double speed, fw::Backend& screen, const char* me);

}  // namespace lab
