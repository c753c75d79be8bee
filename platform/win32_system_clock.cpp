// The host clock on Windows: GetLocalTime for the time of day and date, the steady clock for the
// time base, and Sleep, which blocks in the system.
#include <windows.h>

#include "platform/system_clock.h"

namespace acdir {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

LocalDateTime SystemClock::localNow() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

Clock::Duration SystemClock::monotonic() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

void SystemClock::sleepFor(Duration d) {
  if (d <= Duration::zero()) return;
  // Sleep takes whole milliseconds; round up so that a wait never ends early.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d);
  ::Sleep(static_cast<DWORD>(ms.count()));
}

}  // namespace acdir
