// Choosing a record by number or by the beginning of its name (GET, and the first step of
// DELETE), and showing the chosen record on the record screen.
//
// selectRecord asks in the command box until a record is loaded into the working record or the
// user enters an empty line (the caller tells the two apart by typedText). Once a name has
// brought up the match list, the prompt moves to row 25 until selectRecord returns; the list
// is removed when it returns. A number with no record shows " No such AIRCRAFT number " on the
// command box's bottom line for a second; a record that could not be read (a missing data file
// after its notice, a disk fault) loads nothing and brings the prompt back.
#pragma once

namespace acdir {

struct DataState;
struct LockIndicator;
struct RecordWorkState;

inline constexpr const char* kNoSuchRecordText = " No such AIRCRAFT number ";

// GET: selectRecord, then showRecord when a record was loaded.
void getRecord(DataState& p, RecordWorkState& r);
// Asks until a record is loaded or the entry is empty; the lower area is restored on return.
void selectRecord(DataState& p, RecordWorkState& r);
// Removes the match list: blanks rows 17 to 22 and 24, redraws the upper frame's bottom line and
// the command box frame. Does nothing while matchListShown is clear.
void restoreLowerArea(DataState& p, RecordWorkState& r);
// Shows the working record as an existing record (dots for fields that begin with the empty
// mark, which become exactly the mark) and runs the editor.
void showRecord(DataState& p, LockIndicator& locks);

}  // namespace acdir
