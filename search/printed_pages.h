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
// Record numbers: the page layout gives the number the columns 2 to 4 (a blank, one digit, a
// blank) before the name at column 5, while numbers in use run to 9999. The number is printed
// right-aligned with its last digit in column 3, growing to the left, so a one-digit number
// stands exactly as the layout has it and two and three digits keep the blank in column 4; a
// four-digit number takes columns 1 to 4, directly before the name. No other column moves.
//
// Printing is tested (printerOn) before every line: the error trap may switch printing off
// while a page is being printed, and then nothing more is sent. Output goes through the
// toolkit printer, whose faults go to the error trap.
#pragma once

#include <string>
#include <string_view>

#include "data/record_layout.h"

namespace acdir {

struct ReportState;

inline constexpr int kRecordLinesPerPage = 50;

// The record line for `recordNumber` and the record's values (fields as stored, each padded or
// cut to its width): 74 characters.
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
