// A fresh directory under the system's temporary folder that a test works in: the constructor
// makes it and enters it, the destructor goes back and removes it with all it holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir() : m_old(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "poterin-test-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    m_path = pattern;
    std::filesystem::current_path(m_path);
  }
  ~TempDir() {
    std::filesystem::current_path(m_old);
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_old;
  std::filesystem::path m_path;
};
