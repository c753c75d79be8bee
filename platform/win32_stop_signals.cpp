// The stop request on Windows: a console control handler that takes Ctrl+C and Ctrl+Break (and
// the console's close) as the request; the numbers are those of SIGINT and SIGTERM.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/stop_signals.h"

namespace acdir {
namespace {

std::atomic<int> received{0};

BOOL WINAPI takeControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      received = SIGINT;
      return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      received = SIGTERM;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  ::SetConsoleCtrlHandler(takeControl, TRUE);
}

StopSignals::~StopSignals() {
  ::SetConsoleCtrlHandler(takeControl, FALSE);
}

bool StopSignals::requested() const {
  return received != 0;
}

int StopSignals::signal() const {
  return received;
}

void killThisProcess() {
  ::TerminateProcess(::GetCurrentProcess(), 128 + 9);
  ::ExitProcess(128 + 9);  // not reached: TerminateProcess of this process does not return
}

void pauseThisProcess() {
  ::SuspendThread(::GetCurrentThread());
}

}  // namespace acdir
