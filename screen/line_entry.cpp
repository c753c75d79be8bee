// Keyboard line entry. readLine echoes printable characters at the cursor, keeps a blinking
// marker (code 16) just after the input, and edits with Backspace and a double Escape. Every
// write is one character, so input that reaches column 80 wraps cell by cell onto the next row,
// and the input stays one unbroken run of cells across the wrap.
#include "screen/line_entry.h"

#include <string>

#include "platform/key_codes.h"
#include "screen/console.h"
#include "screen/toolkit_state.h"

namespace acdir {
namespace {

constexpr char kMarker = '\x10';

// One column left; column 1 steps back to column 80 of the row above. The cursor never leaves
// the screen or the rows that locate accepts. Row 25 outside the text window wraps onto itself
// (output that passes its column 80 starts over at its column 1), so there column 1 steps back
// to column 80 of the same row.
void stepLeft(Console& console) {
  int row = console.cursorRow();
  int column = console.cursorColumn();
  if (column > 1) {
    console.locate(row, column - 1);
    return;
  }
  if (row == 25 && console.windowBottom() < 25) {
    console.locate(row, 80);
    return;
  }
  int above = row - 1;
  bool allowed = above >= console.windowTop() && above <= console.windowBottom();
  if (allowed) console.locate(above, 80);
}

struct Colours {
  int foreground;
  int background;
};

int firstCode(const std::string& key) {
  return key.empty() ? 0 : static_cast<unsigned char>(key.front());
}

// Where the field starts, kept up to date when the input scrolls the text window: writing into
// column 80 of the window's last row moves every row of the window, the field's first one too.
class Field {
 public:
  explicit Field(Console& console)
      : console_(console), row_(console.cursorRow()), column_(console.cursorColumn()) {}

  // One character at the cursor in the current colours.
  void put(char c) {
    const int row = console_.cursorRow();
    const bool inWindow = row >= console_.windowTop() && row <= console_.windowBottom();
    if (inWindow && row == console_.windowBottom() && console_.cursorColumn() == 80) --row_;
    console_.print(std::string(1, c));
  }
  void blanks(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put(' ');
  }
  void marker(const Colours& c) {
    console_.setColors(c.foreground + 16, c.background);
    put(kMarker);
    console_.setColors(c.foreground, c.background);
  }

  // Blanks the `cells` cells from the start that are still on the screen and puts the cursor
  // at the start. A start that scrolled out of the window is replaced by the window's first
  // cell, where the rest of the input now begins.
  void clear(std::size_t cells) {
    if (row_ < console_.windowTop()) {
      const std::size_t gone =
          static_cast<std::size_t>(console_.windowTop() - row_) * 80 - (column_ - 1);
      cells = cells > gone ? cells - gone : 0;
      row_ = console_.windowTop();
      column_ = 1;
    }
    console_.locate(row_, column_);
    blanks(cells);
    console_.locate(row_, column_);
  }

 private:
  Console& console_;
  int row_;
  int column_;
};

}  // namespace

void readLine(ToolkitState& p) {
  Console& console = p.console;
  LineEntryResults& r = p.lineEntry;
  const Colours colours{p.parameters.foreground, p.parameters.background};

  r.typedText.clear();
  Field field(console);
  bool drawMarkerNext = true;

  // The cells from the start of the field always hold the typed text and then the marker: a
  // character replaces the marker (also in column 80 of the row above, after a wrap), and
  // Backspace and Escape take back exactly those cells.
  while (true) {
    if (drawMarkerNext) field.marker(colours);
    drawMarkerNext = false;

    r.lastKey = console.waitKeyOrPaste();
    r.lastKeyCode = firstCode(r.lastKey);
    int code = r.lastKeyCode;
    bool single = r.lastKey.size() == 1;

    if (r.lastKey == keys::kPaste) {
      // Typed in up to its first line end, which does not enter the line; characters that
      // typing could not enter are dropped without a tone.
      for (const char c : console.pastedText()) {
        if (c == '\r') break;
        if (c < 32 || c > 126) continue;
        stepLeft(console);
        field.put(c);
        r.typedText += c;
        field.marker(colours);
      }
    } else if (code == keycode::kEscape && single) {
      if (r.typedText.empty()) {
        stepLeft(console);
        field.blanks(2);
        return;
      }
      field.clear(r.typedText.size() + 1);
      r.typedText.clear();
      drawMarkerNext = true;
    } else if (code == keycode::kBackspace && single) {
      if (r.typedText.empty()) {
        console.beep();
        continue;
      }
      r.typedText.pop_back();
      stepLeft(console);
      stepLeft(console);
      field.blanks(2);
      stepLeft(console);
      stepLeft(console);
      field.marker(colours);
    } else if (code == keycode::kEnter && single) {
      stepLeft(console);
      field.put(' ');
      return;
    } else if (code >= 32 && code <= 126 && single) {
      stepLeft(console);
      field.put(r.lastKey.front());
      r.typedText += r.lastKey;
      drawMarkerNext = true;
    } else {
      console.beep();
    }
  }
}

void parseRecordNumber(ToolkitState& p) {
  LineEntryResults& r = p.lineEntry;
  r.notDigits = false;
  for (char c : r.typedText) {
    if (c < '0' || c > '9') {
      r.notDigits = true;
      return;
    }
  }
  int value = 0;
  for (char c : r.typedText.substr(0, 4)) value = value * 10 + (c - '0');
  r.typedNumber = static_cast<std::int16_t>(value);
}

void waitForKey(ToolkitState& p) {
  LineEntryResults& r = p.lineEntry;
  r.lastKey = p.console.waitKey();
  r.lastKeyCode = firstCode(r.lastKey);
}

bool pauseRequestsStop(ToolkitState& p) {
  if (p.console.pollKey().empty()) return false;
  waitForKey(p);
  return p.lineEntry.lastKeyCode == keycode::kEscape;
}

}  // namespace acdir
