// The program-wide state: one instance of each shared item, created at start-up and living until
// the end of the run. Each layer declares its own part (screen/toolkit_state.h,
// data/data_state.h, search/search_state.h) and the parts extend one another, so a Program is
// handed to every screen, which takes it as the narrowest part it needs.
#pragma once

#include "search/search_state.h"

namespace acdir {

struct Program : ReportState {
  explicit Program(Devices& d) : ReportState(d) {}
};

}  // namespace acdir
