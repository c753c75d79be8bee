// The keyboard: keys in the text form the screens compare (one character, or NUL followed by the
// scan code of an extended key), and the lock states.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace acdir {

struct LockState {
  bool capsLock = false;
  bool numLock = false;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, waiting at most `timeout` (forever when empty); the empty text when none came.
  // A zero timeout returns at once. Waiting blocks in the operating system.
  // A paste that the terminal marked as one (bracketed paste) comes as the one key keys::kPaste
  // (platform/key_codes.h), whatever its length; its text, as the characters that typing it
  // would have given (code page 437; line ends as "\r", other control characters dropped), is
  // pastedText() until the next readKey. A paste takes one place in a keyboard buffer.
  virtual std::string readKey(std::optional<std::chrono::milliseconds> timeout) = 0;
  virtual LockState lockState() = 0;
  virtual const std::string& pastedText() const {
    static const std::string none;
    return none;
  }
};

}  // namespace acdir
