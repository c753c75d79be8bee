// The record editor: walks the twenty fields of the record shown on the record screen and edits
// each in place with the field editor. The screen is the working copy of the record: every field
// starts from what its cells show, edits stay in the cells, and after the last field the values
// are read back from the screen (upper-cased, trimmed) and offered in the save menu.
//
// Up, Down, PgUp and PgDn move between fields (Up on field 1 and Down on field 20 stay put);
// Escape in a field abandons the record with nothing written; any other key that leaves a field
// goes on to the next one, and after field 20 to the save menu. CONTINUE EDITING in the save
// menu starts again at field 1 with the edits still on the screen.
#pragma once

#include <string>

namespace acdir {

struct DataState;
struct LockIndicator;

// Runs the editor on the record shown: blanks the fields whose value is exactly the empty mark
// and walks the fields until the record is saved, cancelled or abandoned.
void editRecord(DataState& p, LockIndicator& locks);
// Sets all twenty values of the working record from the screen cells of the fields (each with
// the cell after it), letters upper-cased, leading and trailing blanks and control codes removed.
void readFieldsFromScreen(DataState& p);

}  // namespace acdir
