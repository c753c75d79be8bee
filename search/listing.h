// What every listing shares: the listing line, the listing of one record (on paper while
// printing is on, then on the screen), the help in the option rows, the start, the pause and
// the walk of the 26 letter files A to Z from a snapshot read at the start. The record of each
// letter entry is loaded with loadEntry (data/letter_walk.h): an entry naming no record is
// skipped and not counted, and a record that cannot be read ends the listing, so the previous
// record is never passed off as this one.
//
// The listing line, in 7 on 0: the record number right-aligned in columns 1 to 5, a blank, the
// name (20), a blank, the engines (2), 5 blanks, the manufacturer (15), 2 blanks, the year (4),
// 4 blanks and the SMOH (5): 64 characters, values as read with their trailing blanks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/letter_walk.h"
#include "data/record_layout.h"

namespace acdir {

struct ReportState;

std::string listLine(int recordNumber, const RecordValues& values);

// Lists the working record: matchedCount goes up by one, then printRecordLine, then its listing
// line at the cursor in 7 on 0, ended so that the list area scrolls. The count comes first so
// that a page's totals block, printed after its 50th line, includes that line.
void listWorkingRecord(ReportState& p);

// The start of every listing: showPauseHelp, stopRequested cleared, both counts 0 and
// listStartTime taken. Returns whether there is anything to list: both data files must be there;
// otherwise the path notice shows once in the list area and the listing searches nothing (and
// creates no letter files). Leaves the text window at the list area.
bool beginListing(ReportState& p);

// The pause rule (pauseRequestsStop, screen/line_entry.h) applied once: Escape at the pause
// sets stopRequested. Returns stopRequested.
bool pauseListing(ReportState& p);

// The letter files A to Z and the data files, read once for a whole listing
// (data/letter_walk.h); the listing then runs from it and holds no file while it pauses.
WalkSnapshot readListingSnapshot(ReportState& p);

// For each letter A to Z in turn: the text window set to the list area, the cursor at (18, 1),
// and work(letter: 0 for A) run under the trap at `errorLocation`, until work returns false. A
// disk fault in a letter file ends the walk after the trap's notices. The text window is rows 1
// to 24 afterwards.
void forEachLetterFile(ReportState& p, int errorLocation,
                       const std::function<bool(std::size_t letter)>& work);

}  // namespace acdir
