// The record editor: the key help in the command box, the field loop over the field editor, and
// the values read back from the screen.
#include "records/record_editor.h"

#include <string>

#include "data/data_state.h"
#include "data/record_layout.h"
#include "platform/key_codes.h"
#include "records/field_editor.h"
#include "records/record_save.h"
#include "records/record_screen.h"
#include "records/record_work_state.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/number_format.h"

namespace acdir {
namespace {

constexpr int kFirstField = 1;
constexpr int kLastField = kFieldCount;

// The `count` characters shown from (row, column) on.
std::string cellsAt(const Console& console, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(console.charAt(row, column + i));
  return text;
}

const RecordField& fieldNumbered(int number) {
  return recordFields[static_cast<std::size_t>(number - 1)];
}

// The key help in the command box, recoloured yellow on black, and the click.
void showKeyHelp(DataState& p) {
  Console& console = p.console;
  printAt(console, 20, 8, "\x18-Prior line.  \x19-Next line.  PgUp- Aircraft   PgDn- Maintenance ");
  printAt(console, 21, 12, "Cursor control keys:   \x1B  \x1A  CTRL\x1B  CTRL\x1A  Home  End  Del");
  centerText(console, kCommandBoxBottom, " ESCape to EXIT ");
  console.paintAttribute(19, 2, 22, 78, attributeOf(14, 0));
  console.setColors(p.parameters.foreground, p.parameters.background);
  console.sound(80, 0.03);
}

// The editor's caption and the heading on the command box frame.
void showEditingHelp(DataState& p) {
  Console& console = p.console;
  showModeCaption(p, kCaptionEdit);
  coverHelpHint(p);
  clearCommandBox(p);
  printAt(console, kCommandBoxTop, 5, " EDITING  KEY COMMANDS ");
}

// One walk over the fields from field 1. Returns false when a field was left with Escape, true
// after field 20.
bool walkFields(DataState& p, LockIndicator& locks) {
  Console& console = p.console;
  WorkingRecord& w = p.workingRecord;
  clearCommandBox(p);
  showEditingHelp(p);
  locks.shown = 0;  // the first poll shows the lock indicator whenever a lock is on
  showKeyHelp(p);
  int current = kFirstField;
  while (true) {
    const RecordField& f = fieldNumbered(current);
    std::string& value = fieldValue(w.values, current);
    console.locate(f.row, f.column);
    value = cellsAt(console, f.row, f.column, f.width + 1);
    console.locate(f.row, f.column);
    const FieldEdit edit = editField(p, locks, value, f.width);
    if (edit.exitedByKey) {
      switch (edit.exitKey) {
        case keycode::kUp:
          if (current > kFirstField) --current;
          continue;
        case keycode::kDown:
          if (current < kLastField) ++current;
          continue;
        case keycode::kPgUp:
          current = kFirstField;
          continue;
        case keycode::kPgDn:
          current = kLastField;
          continue;
        case keycode::kEscape:
          return false;
        default:
          break;  // any other key leaves the field like Enter
      }
    }
    value = edit.text;
    if (current == kLastField) return true;
    ++current;
  }
}

// The field loop, with the save menu after field 20.
void editorLoop(DataState& p, LockIndicator& locks) {
  while (walkFields(p, locks)) {
    if (saveMenu(p) != SaveChoice::kContinueEditing) return;
    showEditingHelp(p);
  }
}

}  // namespace

void editRecord(DataState& p, LockIndicator& locks) {
  WorkingRecord& w = p.workingRecord;
  showEditingHelp(p);
  for (const RecordField& f : recordFields) {
    if (fieldValue(w.values, f.number) == kEmptyMark) writeFieldCells(p, f, "");
  }
  editorLoop(p, locks);
}

void readFieldsFromScreen(DataState& p) {
  for (const RecordField& f : recordFields) {
    fieldValue(p.workingRecord.values, f.number) =
        trimText(upperCaseText(cellsAt(p.console, f.row, f.column, f.width + 1)), Trim::kBoth);
  }
}

}  // namespace acdir
