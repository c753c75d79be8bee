// The error trap's vocabulary: the two shared error variables, the numbers of the places an
// error can arise (errorLocation), the trap's outcomes, and runTrapped, which runs one
// operation under the trap (screen/toolkit_state.h). The trap itself (its notices and the fatal
// screen) belongs to the shell, which installs it at start-up; every layer below reaches it only
// through runTrapped.
#pragma once

#include <functional>

#include "platform/error_code.h"

namespace acdir {

// The error trap's two shared variables.
struct ErrorState {
  int errorCode = 0;
  int errorLocation = 0;
};

// errorLocation numbers: one per operation that can fail, grouped by subsystem (1xx shell,
// 2xx toolkit, 3xx data files, 4xx record work, 5xx search and reports). 0 is no location.
// An error is reported with the number of the innermost runTrapped operation it arose in; an
// error that no numbered operation catches reaches the fatal screen with kStartProgram.
namespace location {
constexpr int kNone = 0;
constexpr int kStartProgram = 110;         // start-up outside the steps below; the last resort
constexpr int kReadParameters = 120;       // reading or creating NVPARM.OVL
constexpr int kMainMenu = 130;             // drawing the main menu and running its chooser
constexpr int kMainMenuLaunch = 131;       // MAIN MENU's hand-over: the trap's file branch knows it
constexpr int kMainMenuEditRecords = 132;  // EDIT RECORDS: errors its screen leaves untrapped
constexpr int kMainMenuSearchRecords = 133;  // SEARCH RECORDS: likewise
constexpr int kMainMenuInstall = 134;        // INSTALL: likewise
constexpr int kShowBanner = 140;
constexpr int kInformation = 150;
constexpr int kPrinterOutput = 210;      // output the printer refused (the printer branch)
constexpr int kDatabaseLock = 300;       // waiting for the database lock (another program's)
constexpr int kReadRecord = 310;         // readRecord: RECORD.IDX slot and AIRCRAFT.DAT record
constexpr int kWriteRecord = 311;        // writeRecord
constexpr int kAllocatePosition = 312;   // allocatePosition: RECORD.IDX header and slot
constexpr int kAddLetterEntry = 320;     // addLetterEntry
constexpr int kScanLetterFile = 321;     // the name scan's own letter-file reads
constexpr int kInstallDatabase = 330;    // the installation's file work, as one operation
constexpr int kFreeRecordSlot = 410;     // DELETE: the record's RECORD.IDX slot set to 0
constexpr int kRemoveLetterEntry = 411;  // a number taken out of a letter file (DELETE, rename)
constexpr int kFullListing = 510;        // the full listing's letter-file reads
constexpr int kFieldSearch = 520;        // the field searches' letter-file reads
}  // namespace location

// Where the program goes on after the trap has dealt with an error.
enum class TrapOutcome {
  kRetry,                 // printer: send the same output again
  kAbandon,               // disk: the failed operation ends; its caller goes on
  kContinueAtMenuNotice,  // file error at MAIN MENU's hand-over
};
// The installed trap. It never returns for a fatal error: it ends the program by throwing
// ProgramExit.
using ErrorTrap = std::function<TrapOutcome(const DosError&, int errorLocation)>;

// Thrown by endProgram: unwinds to main, which restores the terminal and exits.
struct ProgramExit {
  int status = 0;
};

// How one trapped operation ended: it completed, or the trap ended it with `outcome` (kAbandon
// or kContinueAtMenuNotice) and its caller goes on. Converts to true when it completed.
struct TrappedRun {
  bool completed = true;
  TrapOutcome outcome = TrapOutcome::kAbandon;
  explicit operator bool() const { return completed; }
};

}  // namespace acdir
