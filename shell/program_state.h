// The program-wide state: one instance of each shared item, created at start-up and living until
// the end of the run. Each layer declares its own part (screen/toolkit_state.h,
// data/data_state.h, search/search_state.h) and the parts extend one another, so a Program is
// handed to every screen, which takes it as the narrowest part it needs. The record screens'
// part (records/record_work_state.h) is a member instead, as the record screens and the searches
// are siblings above the data layer; the record screens take it beside the data part. The
// shell's own part is the row-25 notices of the waits it makes visible: the error trap's
// not-ready notice for a printer that refuses output, and the wait for the database lock.
#pragma once

#include "records/record_work_state.h"
#include "screen/row_notice.h"
#include "search/search_state.h"

namespace acdir {

struct Program : ReportState {
  explicit Program(Devices& d) : ReportState(d) {}

  RecordWorkState records;  // the record screens' own part, beside the data part they share
  // The notices on row 25 while the printer refuses output (shell/printer_wait.h) and while
  // another program's database lock is awaited (shell/lock_wait.h).
  RowNotice printerNotice;
  RowNotice lockWaitNotice;
};

}  // namespace acdir
