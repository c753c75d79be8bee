// The search and report screens' part of the program-wide state: printing and listing state
// shared by the report choice, the search menu, the listings and the printed pages. It extends
// the data layer's state; the program's state extends it in turn.
//
// The search text of the running search is the line entry's typedText (screen/toolkit_state.h).
#pragma once

#include <cstdint>
#include <string>

#include "data/data_state.h"

namespace acdir {

// Printing and listing state of the searches.
struct SearchState {
  // Listed records are also printed (0 or 1). Set by SHEET PAPER and by P after a passed
  // readiness test; cleared by SCREEN ONLY, a failed test, P, the end of every listing and
  // leaving the search menu. When the user stops printing at the error trap's notice, it stays
  // set to the end of the listing: the stopped Printer counts what is no longer printed.
  int printerOn = 0;
  // The next listing that ends prints the closing totals block (0 or 1); set by SHEET PAPER.
  int totalsPending = 0;
  std::string printerPrompt;  // the P-key hint at row 2, column 42
  std::string printerStatus;  // "OFF" or "ON " at row 2, column 76
  std::string listTitle;      // the running listing's name
  std::int16_t searchedCount = 0;
  std::int16_t matchedCount = 0;
  bool stopRequested = false;  // a paused listing was abandoned
  std::int16_t pageNumber = 0;
  std::int16_t linesOnPage = 0;
  std::string listStartTime;  // clockTime when the listing started
  std::string listStopTime;   // and when it ended
  int searchMode = 0;         // the field search's test: 2 manufacturer, 1 engine class, 0 none
};

struct ReportState : DataState {
  explicit ReportState(Devices& d) : DataState(d) {}

  SearchState search;
};

}  // namespace acdir
