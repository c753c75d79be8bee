// Start-up in its fixed order, and the exit sequence.
#include "shell/start_program.h"

#include "screen/date_heading.h"
#include "shell/error_trap.h"
#include "shell/main_menu.h"
#include "shell/parameters.h"
#include "shell/program_state.h"
#include "shell/unlocked_notice.h"

namespace acdir {
namespace {
constexpr char kBlock = '\xDB';  // 219, the full block
}  // namespace

void buildLockTexts(Program& p) {
  const std::string block(1, kBlock);
  p.records.locks.texts[0] = std::string(7, kBlock);
  p.records.locks.texts[1] = std::string(4, kBlock) + "NUM";
  p.records.locks.texts[2] = "CAP" + std::string(4, kBlock);
  p.records.locks.texts[3] = "CAP" + block + "NUM";
}

int lockTextIndex(const LockState& locks) {
  return (locks.numLock ? 1 : 0) + (locks.capsLock ? 2 : 0);
}

void startProgram(Program& p) {
  installErrorTrap(p);
  installUnlockedNotice(p);
  p.error = ErrorState{};
  // Nothing to do for the function-key legend (a terminal shows none: row 25 belongs to the
  // screens) nor for the F1 to F9 mapping (the key decoder delivers them as 201 to 209).
  buildLockTexts(p);
  buildMonthTable(p.dates);
  try {
    runTrapped(p, location::kReadParameters, [&] { readParameters(p); });
    runTrapped(p, location::kShowBanner, [&] { showBanner(p); });
    mainMenu(p);
    p.console.clearScreen();
  } catch (const DosError& error) {
    // An error that no trapped operation could continue from (a printer fault raised outside
    // the printer, for one): nothing is left to go on with.
    p.error.errorCode = error.number();
    if (p.error.errorLocation == location::kNone) p.error.errorLocation = location::kStartProgram;
    fatalErrorScreen(p);
  }
  endProgram(p, 0);
}

void endProgram(Program& p, int status) {
  p.console.setTextWindow(1, 24);
  p.console.flush();
  throw ProgramExit{status};
}

}  // namespace acdir
