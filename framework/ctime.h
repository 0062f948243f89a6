// CTime: the local time of day as the backend tells it (the headless backend's virtual clock).
#pragma once

class CTime {
 public:
  static CTime GetCurrentTime();
  int GetHour() const { return m_hour; }
  int GetMinute() const { return m_minute; }
  int GetSecond() const { return m_second; }
  CTime(int hour, int minute, int second) : m_hour(hour), m_minute(minute), m_second(second) {}

 private:
  int m_hour;
  int m_minute;
  int m_second;
};
