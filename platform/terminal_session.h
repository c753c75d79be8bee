// The real terminal for one run of the program: display, keyboard, speaker and clock over the
// controlling terminal (/dev/tty).
//
// open() takes the terminal: raw input (Ctrl+C is an ordinary key), the PC screen drawn through
// ncursesw, and signal handlers that give the terminal back on every way out (see
// terminal_signals.h). Display::suspend() gives an ordinary cooked terminal to a program that
// is about to replace this one, and resume() takes it back when that failed. close() ends the
// session: the terminal is restored, the last screen stays visible and the cursor stands at
// column 1 of the screen cursor's row, where the shell's prompt is written next.
//
// One session per process.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace acdir {

class TerminalSession {
 public:
  // Throws std::runtime_error when the process has no terminal or it cannot be used, as
  // UnusableTerminal (platform/unusable_terminal.h) when its type cannot show the screen; the
  // terminal is then left as it was.
  static std::unique_ptr<TerminalSession> open();
  ~TerminalSession();  // closes if not closed
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  Display& display();
  Keyboard& keyboard();
  Speaker& speaker();
  Clock& clock();

  void close();

 private:
  struct Impl;
  explicit TerminalSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace acdir
