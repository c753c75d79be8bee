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
  virtual std::string readKey(std::optional<std::chrono::milliseconds> timeout) = 0;
  virtual LockState lockState() = 0;
};

}  // namespace acdir
