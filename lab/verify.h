// poterin-lab verify: replays a recording of the game headless and says what it shows, and
// whether it is a whole game that agrees with itself: the recording ends with the note the
// game writes when it ends, every command of it ran, and every clear and entry it notes
// happens in the replay too. That proves these inputs, played from that clock, give these
// clears and entries with this build; not who played them, nor that nothing was added after
// the last note (which the result counts).
#pragma once

#include <string>
#include <vector>

#include "script/script.h"

namespace lab {

struct VerifiedEntry {
  int count = 0;       // as on the board: the count before the tick that cleared the game
  std::string name;    // as typed, UTF-8
  bool saved = true;   // false: the recording notes that the player's board refused it
};

struct VerifiedGame {
  std::string clock;   // HH:MM:SS its Start read
  bool cleared = false;
  int count = 0;       // the COUNT box: at the clear, or where the replay stopped
  std::vector<VerifiedEntry> entries;
};

struct Verification {
  bool readable = true;     // false: the file could not be read or parsed (error says why)
  bool refused = false;     // (and not readable) it holds a lab command, no player's input
  std::string error;
  bool complete = false;    // ends with the game's end note
  bool consistent = true;   // every note of the recording matched the replay
  std::string mismatch;     // the first note that did not
  int lines = 0;            // whole lines replayed
  long ticks = 0;           // ticks replayed
  // The replay stopped before the recording's end: the line it stopped at, and why.
  int stoppedAtLine = 0;
  std::string stopped;
  // Input after the last note of a clear or entry (none noted: 0): the note's line, and the
  // input commands and ticks that follow it.
  int lastNoteLine = 0;
  long inputsAfterNote = 0;
  long ticksAfterNote = 0;
  std::vector<VerifiedGame> games;
};

// Replays text (a recording) headless on a board of its own (a private copy that the next
// replay removes if this one is killed before it can); a recording of more
// than tickLimit ticks is refused unplayed.
Verification VerifyRecording(const std::string& text, long tickLimit = kReplayTickLimit);

// 0: a complete, consistent game replayed to its end; 1: cut short, stopped early or not
// agreeing with itself; 2: unreadable or refused.
int VerificationStatus(const Verification& v);

// One line for people, and a JSON object.
std::string DescribeVerification(const Verification& v);
std::string VerificationJson(const Verification& v);

}  // namespace lab
