// Keyboard line entry. readLine echoes printable characters at the cursor, keeps a blinking
// marker (code 16) just after the input, and edits with Backspace and a double Escape. Every
// write is one character, so input that reaches column 80 wraps cell by cell onto the next row.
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

void writeBlanks(Console& console, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) console.print(" ");
}

struct Colours {
  int foreground;
  int background;
};

void drawMarker(Console& console, const Colours& c) {
  console.setColors(c.foreground + 16, c.background);
  console.print(std::string(1, kMarker));
  console.setColors(c.foreground, c.background);
}

int firstCode(const std::string& key) {
  return key.empty() ? 0 : static_cast<unsigned char>(key.front());
}

}  // namespace

void readLine(ToolkitState& p) {
  Console& console = p.console;
  LineEntryResults& r = p.lineEntry;
  const Colours colours{p.parameters.foreground, p.parameters.background};

  r.typedText.clear();
  const int startRow = console.cursorRow();
  const int startColumn = console.cursorColumn();
  bool drawMarkerNext = true;

  while (true) {
    if (drawMarkerNext) drawMarker(console, colours);
    drawMarkerNext = false;

    r.lastKey = console.waitKey();
    r.lastKeyCode = firstCode(r.lastKey);
    int code = r.lastKeyCode;
    bool single = r.lastKey.size() == 1;

    if (code == keycode::kEscape && single) {
      if (r.typedText.empty()) {
        stepLeft(console);
        writeBlanks(console, 2);
        return;
      }
      console.locate(startRow, startColumn);
      writeBlanks(console, r.typedText.size() + 1);
      console.locate(startRow, startColumn);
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
      writeBlanks(console, 2);
      stepLeft(console);
      stepLeft(console);
      drawMarker(console, colours);
    } else if (code == keycode::kEnter && single) {
      stepLeft(console);
      console.print(" ");
      return;
    } else if (code >= 32 && code <= 126 && single) {
      if (console.cursorColumn() != 1) stepLeft(console);
      console.print(r.lastKey);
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
