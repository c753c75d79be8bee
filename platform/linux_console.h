// What only the Linux console can do: report the keyboard's lock states and sound the PC
// speaker. Elsewhere these calls fail and the callers fall back.
#pragma once

#include <optional>

#include "platform/keyboard.h"

namespace acdir {

// True when `ttyFd` is a Linux virtual console.
bool isLinuxConsole(int ttyFd);
// The Caps Lock and Num Lock states of the console's keyboard; empty when they cannot be read.
std::optional<LockState> consoleLockState(int ttyFd);
// Starts a tone of `hertz` on the console's speaker, or stops it when `hertz` is 0. False when
// the console refuses (no permission, or not a console).
bool consoleTone(int ttyFd, double hertz);

}  // namespace acdir
