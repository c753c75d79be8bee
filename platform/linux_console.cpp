// Linux console ioctls: keyboard lock flags and the speaker.
#include "platform/linux_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace acdir {

bool isLinuxConsole(int ttyFd) {
  char type = 0;
  return ioctl(ttyFd, KDGKBTYPE, &type) == 0;
}

std::optional<LockState> consoleLockState(int ttyFd) {
  // The keyboard's own flags; the LEDs normally show the same and are the fallback.
  char flags = 0;
  if (ioctl(ttyFd, KDGKBLED, &flags) != 0 && ioctl(ttyFd, KDGETLED, &flags) != 0) {
    return std::nullopt;
  }
  LockState state;
  state.capsLock = (flags & LED_CAP) != 0;
  state.numLock = (flags & LED_NUM) != 0;
  return state;
}

bool consoleTone(int ttyFd, double hertz) {
  constexpr double kTimerHertz = 1193180.0;  // the PC timer that drives the speaker
  long divisor = 0;
  if (hertz > 0) {
    divisor = static_cast<long>(kTimerHertz / hertz);
    if (divisor < 1) divisor = 1;
    if (divisor > 65535) divisor = 65535;
  }
  return ioctl(ttyFd, KIOCSOUND, divisor) == 0;
}

}  // namespace acdir
