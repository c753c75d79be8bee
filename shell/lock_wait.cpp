// The lock wait's notice through the database locking's hooks.
#include "shell/lock_wait.h"

#include "shell/program_state.h"

namespace acdir {

void installLockWaitNotice(Program& p) {
  p.locking.waiting = [&p] {
    showRowNotice(p.console, p.lockWaitNotice, kLockWaitNoticeText, p.parameters.foreground,
                  p.parameters.background);
  };
  p.locking.waitOver = [&p] { takeDownRowNotice(p.console, p.lockWaitNotice); };
}

}  // namespace acdir
