#include "replay/script_file.h"

#include <cerrno>

#include "framework/platform/platform.h"

namespace replay {

namespace {

// "tick N" padded with blanks (which the script reader ignores) to a fixed width, so that a
// longer N rewrites the line without moving anything after it.
constexpr std::size_t kTickLineWidth = 16;

std::string TickLine(long n, bool padded) {
  std::string s = "tick " + std::to_string(n);
  if (padded && s.size() < kTickLineWidth) s.append(kTickLineWidth - s.size(), ' ');
  return s + "\n";
}

}  // namespace

ScriptFile::~ScriptFile() { close(); }

bool ScriptFile::open(const std::string& path) {
  if (path == "-") {
    attach(stdout);
    return true;
  }
  close();
  std::FILE* f = fw::platform::OpenStream(path.c_str(), "wb");
  if (!f) return false;
  attach(f);
  m_owned = true;
  return true;
}

void ScriptFile::attach(std::FILE* stream) {
  close();
  m_file = stream;
  m_owned = false;
  m_ok = true;
  m_run = 0;
  m_runStart = -1;
  // Only a file that is empty and seekable can have its last line written again.
  m_seekable = std::ftell(m_file) == 0 && std::fseek(m_file, 0, SEEK_END) == 0 && std::ftell(m_file) == 0;
}

void ScriptFile::write(const std::string& text) {
  if (!m_file) return;
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) m_ok = false;
  // Handed to the system at once: a crash of the program loses nothing written.
  if (std::fflush(m_file) != 0) m_ok = false;
}

void ScriptFile::line(const std::string& text) {
  m_run = 0;
  write(text + "\n");
}

void ScriptFile::tick() {
  if (!m_file) return;
  if (!m_seekable) {
    write(TickLine(1, false));
    return;
  }
  if (m_run == 0) {
    m_runStart = std::ftell(m_file);
    if (m_runStart < 0) m_ok = false;
  } else if (std::fseek(m_file, m_runStart, SEEK_SET) != 0) {
    m_ok = false;
  }
  ++m_run;
  write(TickLine(m_run, true));
}

bool ScriptFile::close() {
  if (!m_file) return m_ok;
  if (m_owned ? std::fclose(m_file) != 0 : std::fflush(m_file) != 0) m_ok = false;
  m_file = nullptr;
  m_owned = false;
  return m_ok;
}

void ScriptText::line(const std::string& text) {
  if (m_run > 0) m_done += TickLine(m_run, false);
  m_run = 0;
  m_done += text + "\n";
}

void ScriptText::tick() { ++m_run; }

void ScriptText::clear() {
  m_done.clear();
  m_run = 0;
}

std::string ScriptText::text() const { return m_run > 0 ? m_done + TickLine(m_run, false) : m_done; }

}  // namespace replay
