// Start-up and the single way out: startProgram prepares the program-wide state, reads the
// parameter file, shows the banner and runs the main menu; endProgram ends the run.
#pragma once

#include <string>

#include "platform/keyboard.h"

namespace acdir {

struct Program;

// The whole run. Never returns normally: it ends in endProgram (ProgramExit with status 0
// after EXIT TO DOS, 1 after the fatal screen), or in the hand-over to the suite's main
// program.
void startProgram(Program& p);

// Text window rows 1 to 24, the screen presented as it stands, then ProgramExit{status}; main
// catches it, restores the terminal and ends the process. Files are closed by their owners as
// the stack unwinds.
[[noreturn]] void endProgram(Program& p, int status = 0);

// The four lock indicator texts, indexed by Num Lock (1) + Caps Lock (2).
void buildLockTexts(Program& p);
int lockTextIndex(const LockState& locks);

}  // namespace acdir
