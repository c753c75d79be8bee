// The host clock: local time of day and date, a monotonic time base, and sleeping that blocks in
// the operating system.
#pragma once

#include "platform/clock.h"

namespace acdir {

class SystemClock : public Clock {
 public:
  SystemClock();
  LocalDateTime localNow() override;
  // Time since this clock was made, from the steady clock.
  Duration monotonic() override;
  // Sleeps the whole duration, resuming after signals.
  void sleepFor(Duration d) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace acdir
