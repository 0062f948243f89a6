#include "replay/board_copy.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "framework/platform/platform.h"
#include "scores/score_file.h"

namespace replay {

std::vector<unsigned char> BlankBoard() { return scores::BuildBoard({}); }

BoardCopy::BoardCopy() : m_folder(fw::platform::CreateTempFolder("poterin-replay-")) {}

BoardCopy::~BoardCopy() {
  if (m_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(m_folder), ignored);
}

std::string BoardCopy::inside(const char* path) const {
  std::string p(path ? path : "");
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const std::string::size_type slash = p.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // The folder itself for "." (the board's folder, opened to sync its names).
  return name.empty() || name == "." ? m_folder : m_folder + "/" + name;
}

void BoardCopy::put(const std::string& name, const std::vector<unsigned char>& content) {
  std::FILE* f = fw::platform::OpenStream(inside(name.c_str()).c_str(), "wb");
  if (!f) return;
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

void BoardCopy::copyFromDisk(const std::string& path) {
  std::FILE* f = fw::platform::OpenStream(path.c_str(), "rb");
  if (!f) return;
  std::vector<unsigned char> content;
  unsigned char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.insert(content.end(), chunk, chunk + got);
  std::fclose(f);
  put(path, content);
}

int BoardCopy::open(const char* path, int flags, int mode) {
  if (fw::platform::kOpenFolder != 0 && (flags & fw::platform::kOpenFolder)) {
    return FileSystem::open(m_folder.c_str(), flags, mode);
  }
  return FileSystem::open(inside(path).c_str(), flags, mode);
}

int BoardCopy::rename(const char* from, const char* to) { return FileSystem::rename(inside(from).c_str(), inside(to).c_str()); }

int BoardCopy::unlink(const char* path) { return FileSystem::unlink(inside(path).c_str()); }

}  // namespace replay
