// The one error trap of the run. Every DosError that an operation raises comes here with the
// errorLocation of that operation; the trap stores both, sorts the code into its class (printer,
// file, disk, fatal, tested in that order) and says where the program goes on:
//   printer: the stored code goes back to 0 and the same output is sent again (kRetry); after
//            five seconds of refusals a notice offers Escape to stop printing
//            (shell/printer_wait.h);
//   file:    at MAIN MENU's hand-over, code and location go back to 0 and the menu shows its
//            notice (kContinueAtMenuNotice); anywhere else it is fatal;
//   disk:    the disk message, then the disk retry notice of the installation; the failed
//            operation is abandoned (kAbandon) and its caller goes on;
//   fatal:   the fatal screen, then endProgram (throws ProgramExit; never returns).
#pragma once

#include <string>
#include <string_view>

#include "shell/program_state.h"

namespace acdir {

// Arms the trap: p.errorTrap, and the printer's fault handler, which routes refused output to the
// printer branch and then to waitForPrinter, so that printing pauses until the printer takes
// the output or the user stops printing; and the notice of a long wait for the database lock
// (shell/lock_wait.h), whose limit ends in the trap's in-use notice.
void installErrorTrap(Program& p);

TrapOutcome errorTrap(Program& p, const DosError& error, int errorLocation);

// Text window rows 1 to 24, cleared; the disk message centred on row 12 for one second, with
// `second` below it on row 13 (cut to the row).
void diskErrorNotice(Program& p, std::string_view second = {});
// The second line of the disk notice for `error`: kDirectoryInUseNotice when another program
// held the database lock too long, kLockFailedNotice and the reason when the lock could not be
// taken (data/database_lock.h), nothing otherwise.
std::string diskNoticeLineOf(const DosError& error);
inline constexpr const char* kLockFailedNotice = "The AIRCRAFT directory cannot be locked: ";
inline constexpr const char* kDirectoryInUseNotice =
    "The AIRCRAFT directory is in use by another program.";

// The fatal message on rows 12 and 13 with the stored code and location, two tones, then
// endProgram with status 1.
[[noreturn]] void fatalErrorScreen(Program& p);

}  // namespace acdir
