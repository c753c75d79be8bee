// The record screen's drawing: row 1, the frames, the labels, the command box, the caption and
// the field areas.
#include "records/record_screen.h"

#include <array>
#include <string>

#include "data/data_state.h"
#include "data/record_layout.h"
#include "screen/console.h"
#include "screen/drawing.h"

namespace acdir {
namespace {

// Paints the record screen from fixed positions and the recordFields table, which gives each
// field's place, width and label. drawRecordScreen lays down the whole picture; the smaller
// functions repaint one area each, so a caller can change it without a full redraw. They set the
// user's colours first, except coverHelpHint, which prints in the colours the console already has.
constexpr int kCaptionColumn = 30;
constexpr int kRecordNumberColumn = 74;

// The column of each field's label; the label stands on the field's value row.
constexpr std::array<int, kFieldCount> kLabelColumns = {3, 45, 60, 3,  45, 60, 3, 45, 3, 45,
                                                        3, 45, 3,  45, 3,  45, 3, 45, 3, 3};

void normalColours(DataState& p) {
  p.console.setColors(p.parameters.foreground, p.parameters.background);
}

}  // namespace

void drawRecordScreen(DataState& p) {
  Console& console = p.console;
  normalColours(p);
  console.clearScreen();
  printAt(console, 1, 2, repeated(78, ' '));
  printAt(console, 1, 2, "AIRCRAFT FILES  " + console.clockDate() + "    ");
  // These 33 characters fill columns 41 to 73, so the number printed at kRecordNumberColumn, 74,
  // follows directly.
  printAt(console, 1, 41, " AIRCRAFT RECORDS       RECORD # ");
  drawFrame(console, 2, 1, 16, 79);
  for (const RecordField& f : recordFields) {
    // Field numbers start at 1, so field 2 takes index 1, column 45.
    printAt(console, f.row, kLabelColumns[static_cast<std::size_t>(f.number - 1)], f.label);
  }
  printAt(console, 8, 2, repeated(77, '\xCD'));
  drawFrame(console, kCommandBoxTop, 1, kCommandBoxBottom, 79);
  drawCommandBox(p);
}

void drawCommandBox(DataState& p) {
  Console& console = p.console;
  clearCommandBox(p);
  printAt(console, 18, 5, "  FUNCTION KEY COMMANDS  ");
  printAt(console, 19, 28, "F1 = GET AIRCRAFT RECORD");
  printAt(console, 20, 28, "F2 = ADD AIRCRAFT RECORD");
  printAt(console, 21, 28, "F3 = DELETE RECORD     ");
  printAt(console, 22, 28, "ESC = EXIT");
  printAt(console, 23, 65, " ? = HELP ");
}

// Ten border characters from column 65 cover exactly the hint that drawCommandBox prints there.
void coverHelpHint(DataState& p) {
  printAt(p.console, kCommandBoxBottom, 65, repeated(10, '\xCD'));
}

void clearCommandBox(DataState& p) {
  Console& console = p.console;
  normalColours(p);
  for (int row = 19; row <= 22; ++row) printAt(console, row, 2, repeated(77, ' '));
  // Mends the middle of the bottom border, where the editor centres its 16-character escape text;
  // blanking rows 19 to 22 does not reach it.
  centerText(console, 23, repeated(30, '\xCD'));
}

void showModeCaption(DataState& p, std::string_view caption) {
  normalColours(p);
  printAt(p.console, 1, kCaptionColumn, caption);
}

void showRecordNumber(DataState& p) {
  normalColours(p);
  p.console.locate(1, kRecordNumberColumn);
  p.console.printUsing("####", {static_cast<double>(p.workingRecord.recordNumber)});
}

void clearRecordDisplay(DataState& p) {
  Console& console = p.console;
  normalColours(p);
  printAt(console, 1, kRecordNumberColumn, repeated(4, ' '));
  // Only the cells are blanked; the working record keeps its values.
  for (const RecordField& f : recordFields)
    printAt(console, f.row, f.column, repeated(f.width, ' '));
}

void writeFieldCells(DataState& p, const RecordField& field, std::string_view text) {
  normalColours(p);
  p.console.writeAt(fitToWidth(text, field.width), field.row, field.column,
                    p.console.currentAttribute());
}

}  // namespace acdir
