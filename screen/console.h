// The console: the 25 x 80 screen of code page 437 cells, the cursor, the current colours and
// the text window, with every output rule of the screens, plus the keyboard, speaker, clock and
// the few file and process operations the screens use.
//
// The Console owns the cells; the Display behind it only presents frames. Errors are thrown as
// DosError (5 for an illegal function call). Texts are byte strings of code page 437.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/display.h"
#include "screen/number_format.h"

namespace acdir {

class Console {
 public:
  explicit Console(Devices& devices);

  // --- Screen output ---
  // Moves the cursor; an omitted argument keeps its value. Error 5 unless 1 <= column <= 80 and
  // the row lies in the text window or is 25.
  void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
  // A first line given without a last line sets both to it.
  void setCursor(std::optional<bool> visible, std::optional<int> firstLine = std::nullopt,
                 std::optional<int> lastLine = std::nullopt);
  void setColors(int foreground, int background, std::optional<int> border = std::nullopt);
  // A text item at the cursor in the current colours, with the wrap and scroll rules.
  void print(std::string_view text, bool endLine = false);
  // A number item in its printed-number form.
  void printNumber(double value, bool endLine = false);
  // Values through a format template, written as one item.
  void printUsing(std::string_view templ, std::initializer_list<FormatValue> values,
                  bool endLine = false);
  // Tab item: to `column` of this row, or of the next row when the cursor is beyond it.
  void tab(int column);
  // Space item: `count` blanks.
  void spaces(int count);
  // Ends the line: column 1 of the next row (once, after a pending wrap).
  void endLine();
  // Blanks the text window and row 25 in the current colours; cursor to the window's first row.
  void clearScreen();
  // Rows top..bottom become the text window (error 5 unless 1 <= top <= bottom <= 25).
  void setTextWindow(int top, int bottom);
  int cursorRow() const;
  int cursorColumn() const;
  std::uint8_t charAt(int row, int column) const;
  std::uint8_t attributeAt(int row, int column) const;

  // --- Direct writes: no cursor move, no scroll, every byte shown as its glyph ---
  // Text passing column 80 goes on at column 1 of the next row; cells past (25, 80) are dropped.
  void writeAt(std::string_view text, int row, int column, std::uint8_t attribute);
  void paintAttribute(int top, int left, int bottom, int right, std::uint8_t attribute);
  // Fills all 2000 cells with blanks in eight paced passes (about half a second).
  void dissolveClear(std::uint8_t attribute);

  // --- Keyboard ---
  // A paste (platform/keyboard.h) is no key for these: it is dropped whole, without a tone, and
  // the wait goes on. Only text entry takes one, through waitKeyOrPaste.
  // The next waiting key or the empty text; returns at once.
  std::string pollKey();
  // Presents the screen and waits for the next key.
  std::string waitKey();
  // Presents the screen and waits at most `timeout`; the empty text when no key came.
  std::string waitKeyFor(Clock::Duration timeout);
  // As waitKey (or waitKeyFor, with a timeout), except that a paste comes back as keys::kPaste
  // with its characters in pastedText(), for the line entry and the field editor to type in.
  std::string waitKeyOrPaste(std::optional<Clock::Duration> timeout = std::nullopt);
  const std::string& pastedText() const;
  // Waits for a non-extended key whose character is in `allowed` (letters count as upper
  // case; empty `allowed` takes any non-extended key) and returns that character.
  char waitKeyFrom(std::string_view allowed);
  LockState lockState();

  // --- Sound and time ---
  void beep();
  // A tone of `hertz` lasting `ticks` clock ticks; returns when it is over.
  void sound(double hertz, double ticks);
  std::string clockTime();  // "13:05:09"
  std::string clockDate();  // "01-15-2026"
  // How long until the time of day reaches its next whole second.
  Clock::Duration untilNextSecond();
  // Waits n * 18 clock ticks; safe across midnight.
  void waitSeconds(int n);

  // --- Files, drive and process ---
  bool fileExists(const std::string& dosPath);
  char currentDrive();
  // Hands the process over to the program at the DOS path; returns only by throwing
  // DosError 53 when it names no program that can be started.
  void runProgram(const std::string& dosPath);

  // --- Frames ---
  // Presents the screen if anything changed since the last frame.
  void flush();
  // Presents the screen as one frame of an animation and waits until `frameTime` has passed
  // since the previous paced frame.
  void presentPaced(Clock::Duration frameTime);

  // --- State, for the screens and for tests ---
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  std::uint8_t currentAttribute() const;
  const ScreenImage& image() const { return image_; }
  Devices& devices() { return devices_; }

 private:
  // The next key that is not a paste, waiting at most `timeout` (for ever when empty).
  std::string readKeyWithoutPastes(std::optional<Clock::Duration> timeout);
  void putChar(std::uint8_t ch);
  void writeItem(std::string_view text);
  void newLine();
  void scrollWindow();
  void touched();

  Devices& devices_;
  ScreenImage image_;
  int foreground_ = 7;
  int background_ = 0;
  int windowTop_ = 1;
  int windowBottom_ = 24;
  // Set when column 80 was written: the cursor already stands at the start of the next line
  // (of row 25 again, outside the window), and an end of line given now does not move it.
  bool wrapPending_ = false;
  bool dirty_ = true;
  Clock::Duration lastPresent_{};
  Clock::Duration lastPaced_{};
};

}  // namespace acdir
