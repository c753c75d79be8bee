// The field line editor: edits one field of the record screen in place, in overwrite mode, and
// reports the key that left it. The text on the screen is what counts; the editor loop reads the
// values back from the cells afterwards.
//
// Contract of editField (w is the width, p the cursor's position in the field, 1 = first cell;
// e the end-of-text counter, which limits End, Right and Ctrl+Right and cuts the result):
// - On entry one key typed ahead is polled and dropped; the cursor must stand on the field's
//   first cell. The buffer is the first w characters of `defaultText` (padded with blanks when it
//   is shorter); e starts as its length, at most w + 1.
// - While editing, the field is shown in reverse video (the user's pair swapped) with an
//   underline cursor (scan lines 6 to 7). Right/Left/Home/End move, Del and Backspace close the
//   gap with a blank at the end, Ctrl+End blanks from the cursor on, Ctrl+Right/Ctrl+Left go to
//   the next/previous cell whose left neighbour is a blank. Typing overwrites; typing on the
//   first cell starts the field anew (the rest blanked, e = 1). A field of one or two cells is
//   left by itself once typing has filled it.
// - Enter finishes; Escape finishes with exitKey 27; every extended key not handled here (Up,
//   Down, PgUp, PgDn, Insert, F10...) finishes with its scan code, as do Ctrl+Right at the end
//   of the text and Ctrl+Left on the first cell. On finishing the field is redrawn in the normal
//   colours, the cursor takes the single scan line 13 and stands after the field. The result
//   text is the first e characters of the buffer.
// - Ctrl+C returns at once with the buffer uncut and exitedByKey clear; nothing is redrawn, so
//   the field keeps the reverse video, the console the editing colours, and the cursor its place.
// - Other keys (control codes, codes 127 to 255 such as F1 to F9, printable keys past the last
//   cell, Backspace on the first cell) are ignored without a sound.
// Limits, so that p stays within 1 to w + 1, e within 0 to w + 1, and nothing is ever stored or
// shown outside the field:
// - End with e of 1 or less puts the cursor on the first cell.
// - Ctrl+Right stops at w + 1 at the latest; pressed at w + 1 it leaves the field (116), as it
//   does at e + 1.
// - Del with the cursor past the last cell deletes nothing; Del and Backspace never take e
//   below 0.
// - The cursor is never placed beyond column 80 (a field is expected to fit its row).
// - A width below 1 counts as 1.
//
// The lock indicator: while a field waits for a key, a change of Caps Lock or Num Lock is shown
// at row 25, column 73 with a tone of 400 + state Hz (0.3 ticks), and the state is kept in
// LockIndicator::shown, which the editor loop resets to 0 before its first field. The wait
// blocks in the operating system and wakes every kLockPollInterval to look at the lock state. A
// key that arrives during a wait in which the lock state also changed is handled, not dropped:
// the change is shown right after it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace acdir {

struct LockIndicator;
struct ToolkitState;

// What editField returns.
struct FieldEdit {
  std::string text;          // the result text: the first textEnd characters of the buffer
  bool exitedByKey = false;  // left with Escape or an extended key the editor does not handle
  int exitKey = 0;           // with exitedByKey: 27 for Escape, else the extended key's scan code
};

// Edits the field whose first cell the cursor stands on. `defaultText` is the w cells shown in
// the field and the one cell after it; `width` is w. `locks` is the lock indicator's texts and
// the state it last showed.
FieldEdit editField(ToolkitState& t, LockIndicator& locks, std::string_view defaultText, int width);

// How long one key wait of the field editor lasts before it looks at the lock state again.
inline constexpr std::chrono::milliseconds kLockPollInterval{100};

// The lock state as the field editor keeps it: 32 for Num Lock plus 64 for Caps Lock.
int lockStateNumber(const LockState& locks);

}  // namespace acdir
