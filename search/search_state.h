// The search and report screens' part of the program-wide state: printing and listing state
// shared by the report choice, the search menu, the listings and the printed pages. It extends
// the data layer's state; the program's state extends it in turn.
#pragma once

#include <cstdint>
#include <string>

#include "data/data_state.h"

namespace acdir {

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

struct ReportState : DataState {
  explicit ReportState(Devices& d) : DataState(d) {}

  SearchState search;
};

}  // namespace acdir
