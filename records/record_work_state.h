// The record screens' part of the program-wide state: what only the record work keeps between
// its calls. The program holds one (Program::records) beside the data layer's part; the record
// screens take it together with the data part, so neither the toolkit's nor the data layer's
// state holds a variable of the record screens.
#pragma once

#include <array>
#include <string>

namespace acdir {

// The lock indicator at row 25, column 73 that the field editor keeps up to date.
struct LockIndicator {
  // The four texts, indexed by Num Lock (1) + Caps Lock (2); built by startProgram.
  std::array<std::string, 4> texts;
  // The lock state the field editor last showed: 32 for Num Lock plus 64 for Caps Lock. The
  // editor loop sets it to 0 before its first field, so the first poll shows any lock that is on.
  int shown = 0;
};

struct RecordWorkState {
  // The name lookup's match list holds rows 17 to 25: set when the lookup draws the list,
  // cleared by restoreLowerArea when it takes the list down.
  bool matchListShown = false;
  LockIndicator locks;
};

}  // namespace acdir
