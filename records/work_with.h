// The record-work screen: EDIT RECORDS on the main menu enters workWithRecords, which draws the
// record screen once and answers command keys until Escape: F1 gets a record by number or name
// and opens it in the editor, F2 adds a record under a new number, F3 deletes one, "?" or "/"
// shows the help text. Any other key is answered with a 100 Hz tone of one clock tick.
#pragma once

namespace acdir {

struct DataState;
struct RecordWorkState;

void workWithRecords(DataState& p, RecordWorkState& r);

}  // namespace acdir
