// The program-wide state: one instance of each shared item, created at start-up and living until
// the end of the run. Every screen reads and changes these directly; this is the one place they
// are declared.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/error_code.h"
#include "screen/console.h"
#include "screen/printer.h"

namespace acdir {

// The eight values of the parameter file NVPARM.OVL.
struct SuiteParameters {
  std::string suiteDirectory = "C:\\NV\\";
  std::string fpnDirectory = "C:\\NV\\FPN\\";
  std::string airportDirectory = "C:\\NV\\AIRPORT\\";
  std::string aircraftDirectory = "C:\\NV\\AIRCRAFT\\";
  std::string pilotName = "Pilot Name";
  std::int16_t foreground = 15;
  std::int16_t background = 0;
  std::string phoneText = "(555) 555-5555";
};

constexpr int kFieldCount = 20;

// The one current record of the run.
struct WorkingRecord {
  std::array<std::string, kFieldCount> values;  // in field order; index 0 is field 1
  std::int16_t recordNumber = 0;                // 0: none chosen
  std::int16_t position = 0;                    // position in AIRCRAFT.DAT that writeRecord uses
  bool slotEmpty = false;
  int isNew = 0;
  bool lookupFailed = false;
};

// Results of readLine, waitForKey and parseRecordNumber.
struct LineEntryResults {
  std::string typedText;
  std::string lastKey;
  int lastKeyCode = 0;
  std::int16_t typedNumber = 0;
  bool notDigits = false;
};

// The menu chooser's list and answer.
struct MenuChooserState {
  std::vector<std::string> menuItems;  // menuItems[0] is item 1
  int menuItemCount = 0;
  int menuChoice = 1;
};

// Month names and lengths, and the heading built from today's date.
struct DateTables {
  std::array<std::string, 13> monthNames;  // 1..12
  std::array<int, 13> monthDays{};         // 1..12; entry 0 counts as 0 days
  std::string dateHeading;
};

// Printing and listing state of the searches.
struct SearchState {
  int printerOn = 0;
  int totalsPending = 0;
  std::string listTitle;
  std::int16_t searchedCount = 0;
  std::int16_t matchedCount = 0;
  bool stopRequested = false;
  std::int16_t pageNumber = 0;
  std::int16_t linesOnPage = 0;
  std::string listStartTime;
  std::string listStopTime;
};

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
constexpr int kPrinterOutput = 210;     // output the printer refused (the printer branch)
constexpr int kReadRecord = 310;        // readRecord: RECORD.IDX slot and AIRCRAFT.DAT record
constexpr int kWriteRecord = 311;       // writeRecord
constexpr int kAllocatePosition = 312;  // allocatePosition: RECORD.IDX header and slot
constexpr int kAddLetterEntry = 320;    // addLetterEntry
constexpr int kScanLetterFile = 321;    // the name scan's own letter-file reads
constexpr int kInstallDatabase = 330;   // the installation's file work, as one operation
}  // namespace location

struct Program;

// Where the program goes on after the trap has dealt with an error.
enum class TrapOutcome {
  kRetry,                 // printer: send the same output again
  kAbandon,               // disk: the failed operation ends; its caller goes on
  kContinueAtMenuNotice,  // file error at MAIN MENU's hand-over
};
// The trap never returns for a fatal error: it ends the program by throwing ProgramExit.
using ErrorTrap = std::function<TrapOutcome(Program&, const DosError&, int errorLocation)>;

// Thrown by endProgram: unwinds to main, which restores the terminal and exits.
struct ProgramExit {
  int status = 0;
};

struct Program {
  explicit Program(Devices& d) : devices(d), console(d), printer(d.printer, d.clock) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Devices& devices;
  Console console;
  Printer printer;
  SuiteParameters parameters;
  WorkingRecord workingRecord;
  LineEntryResults lineEntry;
  MenuChooserState menu;
  DateTables dates;
  std::array<std::string, 4> lockTexts;  // indexed by Num Lock (1) + Caps Lock (2)
  bool matchListShown = false;
  SearchState search;
  ErrorState error;
  ErrorTrap errorTrap;  // installed first thing by startProgram
};

// Runs one operation under the error trap. A disk fault that the trap abandons ends the
// operation: returns false and its caller goes on as after a normal return. Without a trap
// installed the error is thrown on.
template <typename Operation>
bool runTrapped(Program& p, int errorLocation, Operation&& operation) {
  try {
    operation();
    return true;
  } catch (const DosError& e) {
    if (!p.errorTrap) throw;
    TrapOutcome outcome = p.errorTrap(p, e, errorLocation);
    if (outcome == TrapOutcome::kAbandon) return false;
    throw;
  }
}

}  // namespace acdir
