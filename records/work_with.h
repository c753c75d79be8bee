// The record-work screen: EDIT RECORDS on the main menu enters workWithRecords, which draws the
// record screen once and answers command keys until Escape: F1 gets a record by number or name
// and opens it in the editor, F2 adds a record under a new number, F3 deletes one, "?" or "/"
// shows the help text. Any other key is answered with a 100 Hz tone of one clock tick.
#pragma once

namespace acdir {

struct DataState;
struct RecordWorkState;

void workWithRecords(DataState& p, RecordWorkState& r);
// The help text in the command box, until any key.
void showHelp(DataState& p);
// ADD: asks for a new record number; a free number opens the editor on an empty record (fields
// 1 to 12 empty, 13 to 20 as the screen shows them), a number in use opens that record as GET
// would. An empty entry or 0 returns quietly; 1 beeps. A number whose slot cannot be read (a
// missing RECORD.IDX or AIRCRAFT.DAT after its notice, a disk fault) ends ADD.
void addRecord(DataState& p, RecordWorkState& r);
// Takes a record number at the cursor: all digits (the first four count), else a beep and the
// entry again after the rejected text. Sets recordNumber unless the entry is empty.
void readNewRecordNumber(DataState& p);

}  // namespace acdir
