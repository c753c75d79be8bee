// The wait for a printer that refuses output: the error trap's printer branch after the trap has
// stored the fault (shell/error_trap.h), called by the Printer between two attempts at the same
// output (screen/printer.h).
//
// For the first five seconds of refusals the output is repeated silently, the printer waiting
// on the clock between attempts. From then on "Printer not ready - Escape stops printing" blinks
// on row 25 (user colours, the row blanked around it) and each pause between attempts waits for
// a key:
//   - Escape takes the notice down and answers kDrop: printing stops. The listing goes on on
//     the screen and still hands its printed lines (headings, records, totals) to the Printer,
//     which drops and counts them (Printer::dropped()), so that its statistics can tell how
//     many lines the paper lacks; it ends with printing off, as every listing does.
//   - any other key sounds the no-command tone (100 Hz, one tick) and is otherwise ignored.
// When the printer takes the output the Printer's recovery handler takes the notice down. Row
// 25 is then back as it stood, cell for cell; the cursor never moves.
#pragma once

#include <chrono>

#include "screen/printer.h"
#include "shell/program_state.h"

namespace acdir {

// How long output is refused before the notice shows.
inline constexpr Clock::Duration kPrinterNoticeAfter = std::chrono::seconds(5);

inline constexpr char kPrinterNoticeText[] = "Printer not ready - Escape stops printing";

RefusedOutput waitForPrinter(Program& p, Clock::Duration refusedFor);

// Restores row 25 when the notice is up; does nothing otherwise.
void takeDownPrinterNotice(Program& p);

}  // namespace acdir
