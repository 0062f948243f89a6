// CTime::GetCurrentTime asks the backend, so that the headless backend's virtual time of day
// seeds the game in tests exactly as the real clock does in play.
#include "framework/ctime.h"

#include "framework/backend/backend.h"
#include "framework/platform/platform.h"

CTime CTime::GetCurrentTime() {
  if (fw::Backend* backend = fw::CurrentBackend()) {
    const fw::LocalTime t = backend->localTime();
    return CTime(t.hour, t.minute, t.second);
  }
  // No backend yet (a tool run before the framework is up): the system's local time.
  const std::tm local = fw::platform::LocalTime();
  return CTime(local.tm_hour, local.tm_min, local.tm_sec);
}
