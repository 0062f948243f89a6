// The replays kept beside the board: every entry the game puts into "seiseki.sco" leaves the
// script of the game that made it in the folder "seiseki-replays", named COUNT-NAME.txt,
// so that a player can show how a score was made (poterin --play, poterin-lab verify).
#pragma once

#include <cstdio>
#include <string>

namespace replay {

constexpr const char* kReplayFolder = "seiseki-replays";

// "0123-NAME" for a count and a typed name: the name keeps letters, digits and any
// non-ASCII character; path separators, dots, blanks, control and shell characters become
// "_", and it is cut to 48 bytes on a character boundary. An empty name gives "0123".
std::string ReplayStem(int count, const std::string& name);

// Writes script as folder/STEM.txt, or STEM-2.txt, STEM-3.txt... when that name is taken;
// the folder is made when missing. Returns the path written, or "" when it could not be,
// with *why (when given) saying what stood in the way.
std::string KeepReplay(const std::string& folder, int count, const std::string& name, const std::string& script,
                       std::string* why = nullptr);

// The line that tells the player an entry's replay was not kept, and why.
std::string NotKeptLine(const std::string& folder, int count, const std::string& why);
// KeepReplay, and when it cannot keep the replay the line "ME: ..." on err; false then.
bool KeepReplayOrSay(const std::string& folder, int count, const std::string& name, const std::string& script,
                     const char* me, std::FILE* err);

}  // namespace replay
