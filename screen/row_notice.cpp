// Row 25 saved, the notice written over it, and the row restored.
#include "screen/row_notice.h"

#include <string>

#include "screen/console.h"
#include "screen/number_format.h"

namespace acdir {

// Lays a blinking notice over row 25 and later puts back the cells it covered; the shown flag ties
// the two calls together, so a second notice replaces the text but keeps the first saved row.
void showRowNotice(Console& console, RowNotice& notice, std::string_view text, int foreground,
                   int background) {
  if (!notice.shown) {
    for (int column = 1; column <= kColumns; ++column) {
      notice.savedRow[static_cast<std::size_t>(column - 1)] = console.image().at(kRows, column);
    }
  }
  const int column = (kColumns - static_cast<int>(text.size())) / 2;
  console.writeAt(std::string(kColumns, ' '), kRows, 1, attributeOf(foreground, background));
  // Adding 16 to the foreground becomes the blink bit in attributeOf, while the blanked row around
  // the text stays steady.
  console.writeAt(text, kRows, column, attributeOf(foreground + 16, background));
  notice.shown = true;
  console.flush();
}

void takeDownRowNotice(Console& console, RowNotice& notice) {
  if (!notice.shown) return;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = notice.savedRow[static_cast<std::size_t>(column - 1)];
    console.writeAt(std::string(1, static_cast<char>(cell.ch)), kRows, column, cell.attribute);
  }
  notice.shown = false;
  console.flush();
}

}  // namespace acdir
