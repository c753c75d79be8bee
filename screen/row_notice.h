// A one-line notice on row 25 over whatever the row held: the row is blanked in the normal
// colours and the text blinks centred on it. When the notice goes, the row is put back as it
// stood, cell for cell. The cursor never moves; both flush the screen, as they show while the
// program waits.
#pragma once

#include <array>
#include <string_view>

#include "platform/display.h"

namespace acdir {

class Console;

struct RowNotice {
  bool shown = false;
  std::array<Cell, kColumns> savedRow{};
};

// Shows `text` in `notice` (the row saved first, unless this notice is up already).
void showRowNotice(Console& console, RowNotice& notice, std::string_view text, int foreground,
                   int background);

// Restores row 25 when the notice is up; does nothing otherwise.
void takeDownRowNotice(Console& console, RowNotice& notice);

}  // namespace acdir
