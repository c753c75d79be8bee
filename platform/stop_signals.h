// SIGINT and SIGTERM taken as a request to stop at the next safe point, for a tool's long run:
// while a StopSignals lives, either signal only sets a flag that requested() reads; the
// handlers that were there before come back when it ends. killThisProcess ends the process at
// once, as a power cut would: no handler, no flush, no destructor (the crash tests' kill switch).
#pragma once

namespace acdir {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a signal came; its number in `signal` (0 before one).
  bool requested() const;
  int signal() const;
};

[[noreturn]] void killThisProcess();
// Stops the process where it stands until another process lets it go on (SIGSTOP and SIGCONT;
// on Windows the calling thread is suspended until it is resumed): the crash tests' stop switch.
void pauseThisProcess();

}  // namespace acdir
