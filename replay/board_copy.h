// A file layer that gives a replay a board of its own: every name the game opens is taken to
// a private temporary folder, where the board starts as a copy of the player's (or as given)
// and what the game writes stays. The player's files are never touched. Names are known by
// their last path component, which is all the board's names need. A folder whose process
// died (killed, crashed) before it could remove it is removed by the next board copy made.
#pragma once

#include <string>
#include <vector>

#include "framework/file.h"

namespace replay {

class BoardCopy : public fw::FileSystem {
 public:
  BoardCopy();
  ~BoardCopy() override;
  BoardCopy(const BoardCopy&) = delete;
  BoardCopy& operator=(const BoardCopy&) = delete;

  bool ok() const { return !m_folder.empty(); }
  const std::string& folder() const { return m_folder; }
  // Sets name's content; copies a file from disk when it exists there.
  void put(const std::string& name, const std::vector<unsigned char>& content);
  void copyFromDisk(const std::string& path);

  int open(const char* path, int flags, int mode) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;

 private:
  std::string inside(const char* path) const;
  std::string m_folder;
  int m_owner = -1;  // locked while the folder is in use
};

// A board of 20 blank records, as the game's own file starts.
std::vector<unsigned char> BlankBoard();

}  // namespace replay
