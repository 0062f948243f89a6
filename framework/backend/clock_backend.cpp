#include "framework/backend/clock_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fw {

ClockBackend::ClockBackend(Backend& inner, double speed, std::optional<LocalTime> fixedTime)
    : m_inner(inner),
      m_speed(speed),
      m_fixedTime(fixedTime),
      m_innerStart(inner.nowMicroseconds()),
      m_start(inner.now()) {}

// Time starts at the inner clock's reading and runs speed times as fast from there. The inner
// clock is read in microseconds: at x100 a whole millisecond of it would be ten ticks at once.
std::uint64_t ClockBackend::now() {
  const std::uint64_t inner = m_inner.nowMicroseconds();
  return m_start +
         static_cast<std::uint64_t>(std::floor(static_cast<double>(inner - m_innerStart) * m_speed / 1000));
}

void ClockBackend::holdAt(std::uint64_t at) {
  setSpeed(0);
  m_start = std::min(m_start, at);
}

void ClockBackend::setSpeed(double speed) {
  m_start = now();
  m_innerStart = m_inner.nowMicroseconds();
  m_speed = speed > 0 ? speed : 0;
}

void ClockBackend::waitUntil(std::uint64_t deadline) {
  if (deadline == UINT64_MAX) {
    m_inner.waitUntil(deadline);
    return;
  }
  const std::uint64_t t = now();
  if (deadline <= t) {
    m_inner.waitUntil(m_inner.now());
    return;
  }
  if (m_speed == 0) {  // held: only input (or a change of speed) ends the wait
    m_inner.waitUntil(UINT64_MAX);
    return;
  }
  // Rounded up, so that the clock has reached the deadline when the wait ends.
  const double innerUs = std::ceil(static_cast<double>(deadline - t) * 1000 / m_speed);
  m_inner.waitUntilMicroseconds(m_inner.nowMicroseconds() + static_cast<std::uint64_t>(innerUs));
}

LocalTime ClockBackend::localTime() {
  m_lastTime = m_fixedTime ? *m_fixedTime : m_inner.localTime();
  return m_lastTime;
}

void ClockBackend::cursorPosition(int* screenX, int* screenY) {
  m_inner.cursorPosition(screenX, screenY);
  m_lastCursorX = *screenX;
  m_lastCursorY = *screenY;
}

std::optional<LocalTime> ParseTimeOfDay(const char* text) {
  if (!text || std::strlen(text) != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const char a = text[i * 3], b = text[i * 3 + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    v[i] = (a - '0') * 10 + (b - '0');
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
  return LocalTime{v[0], v[1], v[2]};
}

}  // namespace fw
