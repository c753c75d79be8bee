// The record screen: the labels of the twenty fields in the upper frame, the command box in the
// lower frame, the mode caption and record number on row 1, and the field areas where the
// working record is shown and edited. The screen is drawn once per visit; commands rewrite only
// the command box, the caption, the record number and the field areas.
//
// A field value that is exactly the empty mark (the single character 255) stands for an empty
// field: the editor blanks its cells when it starts.
#pragma once

#include <string_view>

namespace acdir {

struct DataState;
struct RecordField;

inline constexpr std::string_view kEmptyMark = "\xFF";

// Mode captions, shown at row 1, column 30.
inline constexpr std::string_view kCaptionWorkWith = " WORK WITH  ";
// One blank shorter than kCaptionWorkWith on purpose: after the help it covers exactly the
// 11 cells of " HELP WITH ", and the twelfth still holds the blank drawn before the help.
inline constexpr std::string_view kCaptionAfterHelp = " WORK WITH ";
inline constexpr std::string_view kCaptionHelp = " HELP WITH ";
inline constexpr std::string_view kCaptionGet = "    GET   ";
inline constexpr std::string_view kCaptionAdd = "    ADD   ";
inline constexpr std::string_view kCaptionDelete = "   DELETE ";
inline constexpr std::string_view kCaptionEdit = "    EDIT    ";

// The rows of the command box's frame.
constexpr int kCommandBoxTop = 18;
constexpr int kCommandBoxBottom = 23;

// Clears the screen and draws row 1, both frames, the labels and the command box.
void drawRecordScreen(DataState& p);
// clearCommandBox, then the function-key commands and the " ? = HELP " hint.
void drawCommandBox(DataState& p);
// Covers the " ? = HELP " hint with the frame line until the command box is drawn again.
void coverHelpHint(DataState& p);
// Blanks rows 19 to 22 inside the lower frame and restores the middle of row 23's frame line.
void clearCommandBox(DataState& p);
// Prints `caption` at row 1, column 30 in the normal colours.
void showModeCaption(DataState& p, std::string_view caption);
// workingRecord.recordNumber right-aligned in four cells at row 1, column 74.
void showRecordNumber(DataState& p);
// Blanks the record number and the cells of all twenty fields.
void clearRecordDisplay(DataState& p);
// Writes `text` (cut or padded to the field's width) into the field's cells in the normal
// colours. Every byte is shown as its glyph, so a damaged value cannot move the cursor or
// spill into another field.
void writeFieldCells(DataState& p, const RecordField& field, std::string_view text);

}  // namespace acdir
