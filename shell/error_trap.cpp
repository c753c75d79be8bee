// The error trap and its two screens.
#include "shell/error_trap.h"

#include "data/database_lock.h"
#include "screen/drawing.h"
#include "shell/install.h"
#include "shell/lock_wait.h"
#include "shell/printer_wait.h"
#include "shell/start_program.h"

namespace acdir {

void installErrorTrap(Program& p) {
  p.errorTrap = [&p](const DosError& error, int errorLocation) {
    return errorTrap(p, error, errorLocation);
  };
  p.printer.setFaultHandler(
      [&p](const DosError& error, Clock::Duration refusedFor) {
        // Only printer faults are repeated; anything else ends the printing operation and goes
        // to the trap from the operation that printed.
        if (classOf(error.code()) != ErrorClass::kPrinter) {
          takeDownPrinterNotice(p);
          throw DosError(error);
        }
        p.errorTrap(error, location::kPrinterOutput);
        return waitForPrinter(p, refusedFor);
      },
      [&p] { takeDownPrinterNotice(p); });
  installLockWaitNotice(p);
}

TrapOutcome errorTrap(Program& p, const DosError& error, int errorLocation) {
  p.error.errorCode = error.number();
  p.error.errorLocation = errorLocation;
  switch (classOf(error.code())) {
    case ErrorClass::kPrinter:
      p.error.errorCode = 0;
      return TrapOutcome::kRetry;
    case ErrorClass::kFile:
      if (errorLocation == location::kMainMenuLaunch) {
        p.error = ErrorState{};
        return TrapOutcome::kContinueAtMenuNotice;
      }
      fatalErrorScreen(p);
    case ErrorClass::kDisk:
      diskErrorNotice(p, diskNoticeLineOf(error));
      diskRetryNotice(p);
      return TrapOutcome::kAbandon;
    case ErrorClass::kFatal:
      break;
  }
  fatalErrorScreen(p);
}

std::string diskNoticeLineOf(const DosError& error) {
  if (error.code() != ErrorCode::kDatabaseInUse) return {};
  const std::string& detail = error.detail();
  if (detail.find(kLockFailedText) == std::string::npos) return kDirectoryInUseNotice;
  // The host's own words, after the path they follow.
  const std::size_t cut = detail.rfind(": ");
  return kLockFailedNotice + (cut == std::string::npos ? detail : detail.substr(cut + 2));
}

void diskErrorNotice(Program& p, std::string_view second) {
  Console& console = p.console;
  console.setTextWindow(1, 24);
  console.clearScreen();
  centerText(console, 12, "A DISK error has occurred. Probably bad floppy/open drive.");
  if (!second.empty()) centerTextClipped(console, 13, second);
  console.waitSeconds(1);
}

void fatalErrorScreen(Program& p) {
  Console& console = p.console;
  console.setTextWindow(1, 24);
  console.clearScreen();
  console.locate(12, 1);
  console.print("A FATAL error has occurred. Please RE-BOOT.", true);
  console.locate(13, 1);
  console.print("ERR = ");
  console.printNumber(p.error.errorCode);
  console.print(" LINE ");
  console.printNumber(p.error.errorLocation, true);
  console.sound(200, 3);
  console.sound(50, 1);
  endProgram(p, 1);
}

}  // namespace acdir
