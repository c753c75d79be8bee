// The report choice and the printing state: SEARCH RECORDS first asks whether listings go to
// the screen only or also to sheet paper, tests the printer's readiness, and hands over to the
// search menu. The P key of the search menu toggles printing through togglePrinter.
//
// Printing state: off (printerOn 0, totalsPending 0); on (1, 0), reached with P; on with the
// closing totals due (1, 1), reached only through SHEET PAPER. A printer is ready only when its
// status byte is exactly 0x90 (not busy, selected, no other bit). A printer that stops being
// ready while printing is not tested again; its output goes to the error trap.
#pragma once

namespace acdir {

struct ReportState;

inline constexpr int kPrinterPort = 1;  // printing always uses parallel port 1

// The SEARCH RECORDS action: the growing " Report Choice " window with SCREEN ONLY,
// SHEET PAPER and MAIN MENU. Returns on MAIN MENU or when the search menu is left. A printer
// that is not ready at SHEET PAPER blinks "  Printer is not ready  " on row 18 for a second
// and the window comes back afresh.
void chooseReport(ReportState& p);

// Whether the printer on `port` (1 to 3) is ready; any other port is not, and is not asked.
bool printerReady(ReportState& p, int port);

// The P key: printing off becomes on after a passed test; on becomes off (printerOff).
void togglePrinter(ReportState& p);

// Clears printerOn and totalsPending.
void printerOff(ReportState& p);

}  // namespace acdir
