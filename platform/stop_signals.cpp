// The stop request: a handler that only stores the signal's number.
#include "platform/stop_signals.h"

#include <signal.h>
#include <unistd.h>

namespace acdir {
namespace {

volatile sig_atomic_t received = 0;
struct sigaction previousInt {};
struct sigaction previousTerm {};

void takeSignal(int number) {
  received = number;
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = takeSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

bool StopSignals::requested() const {
  return received != 0;
}

int StopSignals::signal() const {
  return received;
}

void killThisProcess() {
  ::raise(SIGKILL);
  ::_exit(128 + SIGKILL);  // SIGKILL cannot be caught; this is never reached
}

void pauseThisProcess() {
  ::raise(SIGSTOP);
}

}  // namespace acdir
