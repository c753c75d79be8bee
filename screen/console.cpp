// The console's screen rules, keyboard, sound, clock and the frame policy that decides when the
// cells are presented: before every key wait, on paced animation frames, and while busy at most
// about 60 times a second.
#include "screen/console.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "platform/error_code.h"
#include "platform/key_codes.h"
#include "screen/item_wrap.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;

constexpr Clock::Duration kBusyFrameInterval = std::chrono::microseconds(16667);
constexpr int kBeepCode = 7;

[[noreturn]] void illegalFunctionCall(const char* what) {
  throw DosError(ErrorCode::kIllegalFunctionCall, what);
}

}  // namespace

Console::Console(Devices& devices) : devices_(devices) {
  for (Cell& cell : image_.cells) cell = Cell{' ', attributeOf(foreground_, background_)};
  image_.cursor = CursorState{1, 1, true, 6, 7};
  lastPresent_ = devices_.clock.monotonic();
  lastPaced_ = lastPresent_ - std::chrono::seconds(1);
}

std::uint8_t Console::currentAttribute() const {
  return attributeOf(foreground_, background_);
}

// --- Screen output ---

void Console::locate(std::optional<int> row, std::optional<int> column) {
  int r = row.value_or(image_.cursor.row);
  int c = column.value_or(image_.cursor.column);
  if (c < 1 || c > kColumns) illegalFunctionCall("locate column");
  bool inWindow = r >= windowTop_ && r <= windowBottom_;
  if (!inWindow && r != kRows) illegalFunctionCall("locate row");
  image_.cursor.row = r;
  image_.cursor.column = c;
  wrapPending_ = false;
  touched();
}

void Console::setCursor(std::optional<bool> visible, std::optional<int> firstLine,
                        std::optional<int> lastLine) {
  if (visible) image_.cursor.visible = *visible;
  if (firstLine) {
    image_.cursor.firstLine = *firstLine;
    image_.cursor.lastLine = lastLine.value_or(*firstLine);
  } else if (lastLine) {
    image_.cursor.lastLine = *lastLine;
  }
  touched();
}

void Console::setColors(int foreground, int background, std::optional<int> /*border*/) {
  // A terminal has no border around the text area; the border colour has nothing to paint.
  foreground_ = foreground;
  background_ = background;
}

void Console::print(std::string_view text, bool endLineAfter) {
  writeItem(text);
  if (endLineAfter) endLine();
  touched();
}

void Console::printNumber(double value, bool endLineAfter) {
  print(printedNumber(value), endLineAfter);
}

void Console::printUsing(std::string_view templ, std::initializer_list<FormatValue> values,
                         bool endLineAfter) {
  print(formatUsing(templ, values), endLineAfter);
}

void Console::tab(int column) {
  column = std::clamp(column, 1, kColumns);
  wrapPending_ = false;
  if (image_.cursor.column > column) newLine();
  while (image_.cursor.column < column) putChar(' ');
  touched();
}

void Console::spaces(int count) {
  for (int i = 0; i < count; ++i) putChar(' ');
  touched();
}

void Console::endLine() {
  // After a pending wrap the cursor already stands at the start of the next line.
  if (wrapPending_) {
    wrapPending_ = false;
  } else {
    newLine();
  }
  touched();
}

void Console::clearScreen() {
  std::uint8_t attribute = currentAttribute();
  auto blankRow = [&](int r) {
    for (int c = 1; c <= kColumns; ++c) image_.at(r, c) = Cell{' ', attribute};
  };
  for (int r = windowTop_; r <= windowBottom_; ++r) blankRow(r);
  if (windowBottom_ < kRows) blankRow(kRows);
  image_.cursor.row = windowTop_;
  image_.cursor.column = 1;
  wrapPending_ = false;
  touched();
}

void Console::setTextWindow(int top, int bottom) {
  if (top < 1 || bottom > kRows || top > bottom) illegalFunctionCall("text window");
  windowTop_ = top;
  windowBottom_ = bottom;
  image_.cursor.row = top;
  image_.cursor.column = 1;
  wrapPending_ = false;
  touched();
}

int Console::cursorRow() const {
  return image_.cursor.row;
}
int Console::cursorColumn() const {
  return image_.cursor.column;
}

std::uint8_t Console::charAt(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return 0;
  return image_.at(row, column).ch;
}

std::uint8_t Console::attributeAt(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return 0;
  return image_.at(row, column).attribute;
}

void Console::writeItem(std::string_view text) {
  int width = static_cast<int>(std::count_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) != kBeepCode; }));
  if (itemStartsNewLine(image_.cursor.column, width)) {
    wrapPending_ = false;
    newLine();
  }
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Console::putChar(std::uint8_t ch) {
  if (ch == kBeepCode) {
    beep();
    return;
  }
  wrapPending_ = false;
  image_.at(image_.cursor.row, image_.cursor.column) = Cell{ch, currentAttribute()};
  if (image_.cursor.column < kColumns) {
    ++image_.cursor.column;
    return;
  }
  // Column 80 written: the next character belongs to the next row. Inside the window the
  // cursor moves there now (scrolling at the bottom); an end of line given next does not move
  // it again. Row 25 outside the window cannot scroll, so there the row starts over.
  newLine();
  wrapPending_ = true;
}

void Console::newLine() {
  image_.cursor.column = 1;
  int row = image_.cursor.row;
  if (row < windowTop_ || row > windowBottom_) return;  // row 25 outside the window
  if (row < windowBottom_) {
    image_.cursor.row = row + 1;
  } else {
    scrollWindow();
  }
}

void Console::scrollWindow() {
  for (int r = windowTop_; r < windowBottom_; ++r) {
    for (int c = 1; c <= kColumns; ++c) image_.at(r, c) = image_.at(r + 1, c);
  }
  std::uint8_t attribute = currentAttribute();
  for (int c = 1; c <= kColumns; ++c) image_.at(windowBottom_, c) = Cell{' ', attribute};
}

// --- Direct writes ---

void Console::writeAt(std::string_view text, int row, int column, std::uint8_t attribute) {
  // Cells run on from column 80 to column 1 of the next row, so a start beyond column 80 is
  // the same as one on a later row; nothing is written before (1, 1) or after (25, 80).
  if (row < 1 || column < 1) return;
  constexpr long kCells = static_cast<long>(kRows) * kColumns;
  long index = (static_cast<long>(row) - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (index >= kCells) break;
    image_.cells[static_cast<std::size_t>(index++)] = Cell{static_cast<std::uint8_t>(c), attribute};
  }
  touched();
}

void Console::paintAttribute(int top, int left, int bottom, int right, std::uint8_t attribute) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) image_.at(r, c).attribute = attribute;
  }
  touched();
}

void Console::dissolveClear(std::uint8_t attribute) {
  // Eight passes over every group of eight cells, closing in from both edges of each band.
  constexpr std::array<int, 8> kPassOffsets = {0, 7, 1, 6, 2, 5, 3, 4};
  constexpr int kCellsPerFrame = 64;  // 64 cells at 0.25 ms each: one frame in 16 ms
  constexpr Clock::Duration kFrame = std::chrono::microseconds(16000);
  int written = 0;
  for (int offset : kPassOffsets) {
    for (int i = offset; i < kRows * kColumns; i += 8) {
      image_.cells[i] = Cell{' ', attribute};
      dirty_ = true;
      if (++written % kCellsPerFrame == 0) presentPaced(kFrame);
    }
  }
  presentPaced(kFrame);
}

// --- Keyboard ---

std::string Console::readKeyWithoutPastes(std::optional<Clock::Duration> timeout) {
  const Clock::Duration start = devices_.clock.monotonic();
  while (true) {
    std::optional<milliseconds> left;
    if (timeout) {
      const Clock::Duration gone = devices_.clock.monotonic() - start;
      left = std::chrono::ceil<milliseconds>(std::max(*timeout - gone, Clock::Duration::zero()));
    }
    std::string key = devices_.keyboard.readKey(left);
    if (key != keys::kPaste) return key;
  }
}

std::string Console::pollKey() {
  return readKeyWithoutPastes(Clock::Duration::zero());
}

std::string Console::waitKey() {
  flush();
  return readKeyWithoutPastes(std::nullopt);
}

std::string Console::waitKeyFor(Clock::Duration timeout) {
  flush();
  return readKeyWithoutPastes(timeout);
}

std::string Console::waitKeyOrPaste(std::optional<Clock::Duration> timeout) {
  flush();
  if (!timeout) return devices_.keyboard.readKey(std::nullopt);
  return devices_.keyboard.readKey(
      std::chrono::ceil<milliseconds>(std::max(*timeout, Clock::Duration::zero())));
}

const std::string& Console::pastedText() const {
  return devices_.keyboard.pastedText();
}

char Console::waitKeyFrom(std::string_view allowed) {
  while (true) {
    std::string key = waitKey();
    if (key.size() != 1) continue;  // extended keys
    unsigned char code = static_cast<unsigned char>(key[0]);
    if (code >= 201 && code <= 209) continue;  // F1 to F9
    char c = (code >= 'a' && code <= 'z') ? static_cast<char>(code - 'a' + 'A') : key[0];
    if (allowed.empty() || allowed.find(c) != std::string_view::npos) return c;
  }
}

LockState Console::lockState() {
  return devices_.keyboard.lockState();
}

// --- Sound and time ---

void Console::beep() {
  flush();
  devices_.speaker.beep();
}

void Console::sound(double hertz, double ticks) {
  flush();
  devices_.speaker.tone(hertz, ticks);
}

std::string Console::clockTime() {
  LocalDateTime t = devices_.clock.localNow();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                t.second % 100);
  return buffer;
}

std::string Console::clockDate() {
  LocalDateTime t = devices_.clock.localNow();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", t.month % 100, t.day % 100,
                t.year % 10000);
  return buffer;
}

Clock::Duration Console::untilNextSecond() {
  int millisecond = devices_.clock.localNow().millisecond;
  return std::chrono::milliseconds(1000 - std::clamp(millisecond, 0, 999));
}

void Console::waitSeconds(int n) {
  if (n <= 0) return;
  flush();
  // The monotonic clock does not wrap at midnight, so the wait always ends.
  devices_.clock.sleepFor(ticksToDuration(18.0 * n));
}

// --- Files, drive and process ---

bool Console::fileExists(const std::string& dosPath) {
  return devices_.files.exists(dosPath);
}

char Console::currentDrive() {
  return devices_.files.currentDrive();
}

void Console::runProgram(const std::string& dosPath) {
  std::optional<std::string> host;
  try {
    host = devices_.files.hostPathOf(dosPath);
  } catch (const DosError&) {
    host.reset();  // a missing drive or directory: no program there
  }
  if (!host) throw DosError(ErrorCode::kFileNotFound, dosPath);
  flush();
  devices_.display.suspend();
  devices_.launcher.replaceProcess(*host);
  // Still here: the program could not be started.
  devices_.display.resume();
  dirty_ = true;
  flush();
  throw DosError(ErrorCode::kFileNotFound, dosPath);
}

// --- Frames ---

void Console::flush() {
  if (!dirty_) return;
  devices_.display.present(image_);
  dirty_ = false;
  lastPresent_ = devices_.clock.monotonic();
}

void Console::presentPaced(Clock::Duration frameTime) {
  Clock::Duration now = devices_.clock.monotonic();
  Clock::Duration due = lastPaced_ + frameTime;
  if (now < due) devices_.clock.sleepFor(due - now);
  devices_.display.present(image_);
  dirty_ = false;
  lastPaced_ = lastPresent_ = devices_.clock.monotonic();
}

void Console::touched() {
  dirty_ = true;
  // While the program is busy, frames still reach the display, at most about 60 a second.
  if (devices_.clock.monotonic() - lastPresent_ >= kBusyFrameInterval) flush();
}

}  // namespace acdir
