// The field line editor: one field edited in place in overwrite mode, and the lock indicator.
#include "records/field_editor.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "records/record_work_state.h"
#include "screen/toolkit_state.h"

namespace acdir {
namespace {

constexpr int kIndicatorRow = 25;
constexpr int kIndicatorColumn = 73;
constexpr double kLockToneBase = 400;
constexpr double kLockToneTicks = 0.3;
constexpr int kUnderlineFirst = 6;
constexpr int kUnderlineLast = 7;
constexpr int kLeftCursorLine = 13;

// Writes the indicator text for `state` (0, 32, 64 or 96) at row 25, column 73 in the editing
// colours, so that the blocks take the normal background and the letters stand out.
void lockIndicator(ToolkitState& t, const LockIndicator& locks, int state) {
  const std::size_t index = static_cast<std::size_t>(std::clamp(state / 32, 0, 3));
  t.console.writeAt(locks.texts[index], kIndicatorRow, kIndicatorColumn,
                    attributeOf(t.parameters.background, t.parameters.foreground));
}

class FieldEditor {
 public:
  FieldEditor(ToolkitState& t, LockIndicator& locks, std::string_view defaultText, int width)
      : t_(t), locks_(locks), console_(t.console), width_(std::max(width, 1)) {
    console_.pollKey();  // one key typed ahead is dropped
    row_ = console_.cursorRow();
    column_ = console_.cursorColumn();
    buffer_ = std::string(defaultText.substr(0, static_cast<std::size_t>(width_)));
    buffer_.resize(static_cast<std::size_t>(width_), ' ');
    textEnd_ = static_cast<int>(std::min(defaultText.size(), static_cast<std::size_t>(width_) + 1));
  }

  FieldEdit run() {
    display();
    while (true) {
      placeCursor();
      std::string key = nextKey();
      switch (act(key)) {
        case Next::kPlacement:
          break;
        case Next::kDisplay:
          display();
          break;
        case Next::kReturnAsIs:
          result_.text = buffer_;
          return result_;
        case Next::kFinish:
          finish();
          return result_;
      }
    }
  }

 private:
  enum class Next { kPlacement, kDisplay, kFinish, kReturnAsIs };

  // Waits for a key, showing every change of the lock state while it waits. The wait wakes each
  // kLockPollInterval without a key, so a change is seen within a fraction of a second.
  std::string nextKey() {
    while (true) {
      showLockChange();
      std::string key = console_.waitKeyOrPaste(kLockPollInterval);
      if (!key.empty()) return key;
    }
  }

  void showLockChange() {
    const int state = lockStateNumber(console_.lockState());
    if (state == locks_.shown) return;
    lockIndicator(t_, locks_, state);
    locks_.shown = state;
    console_.sound(kLockToneBase + state, kLockToneTicks);
    placeCursor();
  }

  Next act(const std::string& key) {
    if (key == keys::kPaste) return typePaste(console_.pastedText());
    if (key.size() == 2 && key[0] == '\0') return actExtended(keys::lastCode(key));
    if (key.size() != 1) return Next::kPlacement;
    const int code = keys::lastCode(key);
    switch (code) {
      case keycode::kCtrlC:
        return Next::kReturnAsIs;
      case keycode::kEnter:
        return Next::kFinish;
      case keycode::kEscape:
        return leave(keycode::kEscape);
      default:
        break;
    }
    if (code >= 32 && code <= 126) return position_ <= width_ ? store(key[0]) : Next::kPlacement;
    if (code == keycode::kBackspace && position_ > 1) {
      // The character left of the cursor goes; the rest closes up with a blank at the end.
      removeAt(position_ - 1);
      --position_;
      return Next::kDisplay;
    }
    return Next::kPlacement;  // ignored
  }

  Next actExtended(int scanCode) {
    switch (scanCode) {
      case keycode::kRight:
        if (position_ < textEnd_ - 1) ++position_;
        return Next::kPlacement;
      case keycode::kLeft:
        if (position_ > 1) --position_;
        return Next::kPlacement;
      case keycode::kDel:
        if (position_ > width_) return Next::kPlacement;  // no character under the cursor
        removeAt(position_);
        return Next::kDisplay;
      case keycode::kHome:
        position_ = 1;
        return Next::kPlacement;
      case keycode::kEnd:
        position_ = std::max(textEnd_ - 1, 1);
        return Next::kPlacement;
      case keycode::kCtrlEnd:
        std::fill(buffer_.begin() + (position_ - 1), buffer_.end(), ' ');
        textEnd_ = position_ - 1;
        return Next::kDisplay;
      case keycode::kCtrlRight:
        return wordRight() ? Next::kPlacement : leave(scanCode);
      case keycode::kCtrlLeft:
        return wordLeft() ? Next::kPlacement : leave(scanCode);
      default:
        return leave(scanCode);
    }
  }

  // Takes out the character at `position` (1 to w): the rest moves left, a blank comes in at
  // the end, and the end of the text comes one nearer (never below 0).
  void removeAt(int position) {
    buffer_.erase(static_cast<std::size_t>(position - 1), 1);
    buffer_ += ' ';
    textEnd_ = std::max(textEnd_ - 1, 0);
  }

  bool blankBefore(int position) const {
    return buffer_[static_cast<std::size_t>(position - 2)] == ' ';
  }

  // To the next cell whose left neighbour is a blank, or to the end of the text, e + 1, but
  // never beyond the cell after the field. False when the cursor stands at either end.
  bool wordRight() {
    auto atEnd = [&] { return position_ == textEnd_ + 1 || position_ >= width_ + 1; };
    if (atEnd()) return false;
    do {
      ++position_;
    } while (!atEnd() && !blankBefore(position_));
    return true;
  }

  // To the previous cell whose left neighbour is a blank, or to the first cell. False there.
  bool wordLeft() {
    if (position_ == 1) return false;
    do {
      --position_;
    } while (position_ != 1 && !blankBefore(position_));
    return true;
  }

  // A paste, as its characters typed one after another up to its first line end, as far as the
  // field takes them; the rest is dropped without a tone. Filling a short field ends the edit
  // as typing does.
  Next typePaste(const std::string& text) {
    Next next = Next::kPlacement;
    for (const char c : text) {
      if (c == '\r' || position_ > width_) break;
      if (c < 32 || c > 126) continue;
      next = store(c);
      if (next == Next::kFinish) break;
    }
    return next;
  }

  Next store(char c) {
    if (position_ == 1) {
      // Typing on the first cell starts the field anew.
      buffer_.assign(static_cast<std::size_t>(width_), ' ');
      textEnd_ = 1;
    }
    buffer_[static_cast<std::size_t>(position_ - 1)] = c;
    ++position_;
    if (position_ > textEnd_) textEnd_ = position_ - 1;
    if (width_ <= 2 && textEnd_ >= width_) return Next::kFinish;  // a short field is full
    return Next::kDisplay;
  }

  Next leave(int exitKey) {
    result_.exitedByKey = true;
    result_.exitKey = exitKey;
    return Next::kFinish;
  }

  void display() {
    console_.setColors(t_.parameters.background, t_.parameters.foreground);
    console_.locate(row_, column_);
    console_.setCursor(true, kUnderlineFirst, kUnderlineLast);
    writeBuffer();
  }

  void placeCursor() { console_.locate(row_, std::min(column_ + position_ - 1, kColumns)); }

  void finish() {
    console_.setColors(t_.parameters.foreground, t_.parameters.background);
    console_.locate(row_, column_);
    console_.setCursor(std::nullopt, kLeftCursorLine);
    writeBuffer();
    result_.text = buffer_.substr(0, static_cast<std::size_t>(std::clamp(textEnd_, 0, width_)));
  }

  // The whole buffer at the field's cells in the current colours; the cursor ends after it, as
  // printing the buffer would leave it.
  void writeBuffer() {
    console_.writeAt(buffer_, row_, column_, console_.currentAttribute());
    console_.locate(row_, std::min(column_ + width_, kColumns));
  }

  ToolkitState& t_;
  LockIndicator& locks_;
  Console& console_;
  const int width_;
  int row_ = 1;
  int column_ = 1;
  std::string buffer_;
  int position_ = 1;
  int textEnd_ = 0;
  FieldEdit result_;
};

}  // namespace

int lockStateNumber(const LockState& locks) {
  return (locks.numLock ? 32 : 0) + (locks.capsLock ? 64 : 0);
}

FieldEdit editField(ToolkitState& t, LockIndicator& locks, std::string_view defaultText,
                    int width) {
  return FieldEditor(t, locks, defaultText, width).run();
}

}  // namespace acdir
