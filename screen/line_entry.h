// Keyboard line entry: readLine with its blinking marker, parseRecordNumber and waitForKey.
// Results are left in the program's line-entry results (typedText, lastKey, lastKeyCode,
// typedNumber, notDigits).
#pragma once

namespace acdir {

struct ToolkitState;

// Reads a line at the cursor. Returns on Enter (lastKeyCode 13) or on Escape with an empty
// line (typedText empty, lastKeyCode 27). After every key the cells from the start of the
// field show the typed text as one run, across the wrap at column 80, and then the marker. A
// paste goes in whole as typed characters, up to its first line end (which does not end the
// line); its characters outside 32 to 126 are dropped without a tone.
void readLine(ToolkitState& p);
// Sets notDigits, or typedNumber from the first four characters of typedText.
void parseRecordNumber(ToolkitState& p);
// Waits for one key (a paste is none: dropped); sets lastKey and lastKeyCode.
void waitForKey(ToolkitState& p);

// The pause rule of the scans and listings, applied once per entry: polls the keyboard once
// without waiting. A waiting key (any key) is consumed and pauses: the next key is waited for
// and kept in lastKey and lastKeyCode. Returns true when that key is Escape, which asks the
// scan or listing to stop; false when nothing was waiting or another key resumed it.
bool pauseRequestsStop(ToolkitState& p);

}  // namespace acdir
