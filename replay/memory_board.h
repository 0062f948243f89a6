// A file layer that keeps every file in memory, so that a replay can use the board as the game
// does without ever writing to the player's own: files start as copies of what is on disk (or
// as given), and what the game writes stays here. Files are known by their last path
// component, which is all the board's names need; a folder opens as an empty file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/file.h"

namespace replay {

class MemoryFiles : public fw::FileSystem {
 public:
  // Sets name's content (a file that then exists).
  void put(const std::string& name, const std::vector<unsigned char>& content);
  // Copies a file from disk when it exists there.
  void copyFromDisk(const std::string& path);
  const std::vector<unsigned char>* find(const std::string& name) const;

  int open(const char* path, int flags, int mode) override;
  long read(int fd, void* buf, unsigned long n) override;
  long write(int fd, const void* buf, unsigned long n) override;
  int close(int fd) override;
  int fsync(int fd) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int ftruncate(int fd, long length) override;

 private:
  struct Open {
    std::string name;
    unsigned long position = 0;
    bool folder = false;
  };
  std::map<std::string, std::vector<unsigned char>> m_files;
  std::map<int, Open> m_open;
  int m_nextFd = 100;
};

// A board of 20 blank records, as the game's own file starts.
std::vector<unsigned char> BlankBoard();

}  // namespace replay
