// Signal handling for the terminal session: the terminal is put back to the state the user had
// on every way out, and window-size changes and job-control continues reach the key wait.
//
// Fatal signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGPIPE)
// write the user's terminal modes back and send the reset sequences, then end the process by
// the same signal with its default action. SIGTSTP does the same and stops the process; on
// SIGCONT the program's modes come back and an event asks for a full redraw. SIGWINCH raises a
// resize event. Events arrive through a self-pipe whose read end the key wait polls. Signals the
// process ignores when the session opens (as under nohup) stay ignored.
//
// There is one terminal per process, so this is process-wide state. Everything the handlers
// touch is set up before they are installed and is async-signal-safe.
#pragma once

#include <termios.h>

#include <string_view>

namespace acdir {

class TerminalSignals {
 public:
  struct Events {
    bool resized = false;
    bool continued = false;  // back from a stop: the screen must be drawn again
  };

  // Installs the handlers and the self-pipe. `userModes` are the modes to give back, `resetBytes`
  // the sequences that leave the terminal usable (colours, cursor). Throws std::runtime_error
  // when the pipe cannot be made. Handlers do nothing until activate().
  static void install(int ttyFd, const termios& userModes, std::string_view resetBytes);
  // Restores the previous signal dispositions and closes the pipe.
  static void uninstall();

  // While active, the handlers restore the terminal; while not (the terminal is given to another
  // program, or the session is closing) they leave it alone.
  static void activate(const termios& programModes, std::string_view resetBytes);
  static void deactivate();

  // Readable when an event is waiting.
  static int eventFd();
  // Takes the waiting events.
  static Events takeEvents();

  // Writes the user's modes and the reset sequences now, as the handlers would (used when the
  // terminal goes away under the program and at exit).
  static void restoreNow();
};

}  // namespace acdir
