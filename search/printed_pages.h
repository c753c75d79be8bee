// Printed lists: every record a listing shows is also printed while printing is on, as one line
// of a page block of exactly 66 lines for continuous paper (no form feed between pages):
//
//   1      three blanks, the date (mm-dd-yyyy), "   Searching  ", the list title, a blank, the
//          search text, 20 blanks, "Page" and the page number in its printed-number form
//   2      empty
//   3      "AIRCRAFT List for " and the pilot name, centred (column (80 - length) / 2, at least 1)
//   4      80 underscores
//   5      empty
//   6      column headings
//   7      80 underscores
//   8      empty
//   9-58   up to 50 record lines
//   59-61  80 underscores, the totals line centred like line 3, 80 underscores
//   62-66  five empty lines
//
// Every line ends with CR LF and none is longer than 80 characters: a heading or totals line
// that a very long search text or pilot name would make longer is cut at 80, so that every
// block stays 66 lines. A page not full when the listing ends gets no totals block of its own.
//
// The record line, columns:
//
//   1-4    the record number, right-aligned      43-46  yearBuilt
//   5      blank                                 49-50  engines
//   6-25   aircraftName                          57-61  serviceCeiling
//   26     blank                                 66-70  smoh
//   27-41  manufacturer                          72-76  totalHours
//
// Numbers in use run to 9999, so four columns always hold them, and a blank separates every two
// fields even when each fills its width (a five-digit SMOH and five-digit total hours). Fields
// are printed as stored, padded or cut to their widths; the other columns are blank.
//
// Output goes through the toolkit printer, whose faults go to the error trap. When the user
// stops printing at the trap's notice the lines are still laid out and handed to the printer,
// which counts them as not printed (screen/printer.h).
#pragma once

#include <string>
#include <string_view>

#include "data/record_layout.h"

namespace acdir {

struct ReportState;

inline constexpr int kRecordLinesPerPage = 50;

// The record line for `recordNumber` and the record's values: 76 characters.
std::string printedRecordLine(int recordNumber, const RecordValues& values);
// Line 6: the column headings.
std::string printedColumnHeadings();
// "Matches Total = " and the counts in their number-text forms.
std::string totalsText(int matchedCount, int searchedCount);
// `text` from column (80 - length) / 2 (column 1 when that is below 1), cut at 80 characters.
std::string centredPrintLine(std::string_view text);

// Prints the working record's line while printing is on: the page heading first when the page
// is new (pageNumber raised), the totals block after the 50th line of a page.
void printRecordLine(ReportState& p);
// Lines 1 to 8 of a page block, with today's date and the current pageNumber.
void printPageHeading(ReportState& p);
// Lines 59 to 66 with the current counts; linesOnPage becomes 0.
void printTotalsBlock(ReportState& p);

}  // namespace acdir
