// The text-screen toolkit's part of the program-wide state: the console and printer, the
// parameter file's values, the line-entry results, the menu chooser's list and answer, the date
// tables and the error trap. One instance lives for the whole run,
// created at start-up; the data layer's state extends it, and the program's state extends that
// (shell/program_state.h), so a screen is handed the program and takes the part it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "screen/console.h"
#include "screen/error_state.h"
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

struct ToolkitState {
  explicit ToolkitState(Devices& d) : devices(d), console(d), printer(d.printer, d.clock) {}
  ToolkitState(const ToolkitState&) = delete;
  ToolkitState& operator=(const ToolkitState&) = delete;

  Devices& devices;
  Console console;
  Printer printer;
  SuiteParameters parameters;
  LineEntryResults lineEntry;
  MenuChooserState menu;
  DateTables dates;
  ErrorState error;
  ErrorTrap errorTrap;  // installed first thing by startProgram
};

// Runs one operation under the installed trap. When the trap ends the operation (a disk fault
// abandoned, a failed hand-over), the result tells how and the caller goes on as after a normal
// return. An outcome of retry is the printer's own business and is thrown on, as is every error
// when no trap is installed.
template <typename Operation>
TrappedRun runTrapped(ToolkitState& t, int errorLocation, Operation&& operation) {
  try {
    operation();
    return {};
  } catch (const DosError& e) {
    if (!t.errorTrap) throw;
    TrapOutcome outcome = t.errorTrap(e, errorLocation);
    if (outcome == TrapOutcome::kRetry) throw;
    return {false, outcome};
  }
}

}  // namespace acdir
