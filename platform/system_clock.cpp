// The host clock over localtime_r, std::chrono::steady_clock and nanosleep.
#include "platform/system_clock.h"

#include <cerrno>
#include <ctime>

namespace acdir {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

LocalDateTime SystemClock::localNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 1000000)};
}

Clock::Duration SystemClock::monotonic() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

void SystemClock::sleepFor(Duration d) {
  if (d <= Duration::zero()) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
  timespec request{static_cast<std::time_t>(seconds.count()),
                   static_cast<long>((d - seconds).count())};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // namespace acdir
