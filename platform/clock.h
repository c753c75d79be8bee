// Time of day, date and a monotonic time base for waits.
#pragma once

#include <chrono>

namespace acdir {

struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // 0..999
};

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  virtual ~Clock() = default;
  virtual LocalDateTime localNow() = 0;
  // Monotonic time since an arbitrary start; never jumps, never wraps at midnight.
  virtual Duration monotonic() = 0;
  virtual void sleepFor(Duration d) = 0;
};

// One tick of the PC timer: 18.2 ticks a second.
constexpr Clock::Duration ticksToDuration(double ticks) {
  return Clock::Duration(static_cast<long long>(ticks * 1e9 / 18.2));
}

}  // namespace acdir
