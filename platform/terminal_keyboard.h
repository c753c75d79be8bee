// The keyboard side of the terminal session: raw bytes from the terminal, decoded into PC key
// texts by KeyDecoder.
//
// Waits block in poll() on the terminal and on the signal pipe, with a timeout only where the
// caller gave one or a held Escape must be resolved. Signal events (resize, continue) are handed
// to `onEvents` inside the wait. While `inputPaused` says so (the terminal is too small), keys
// stay in the terminal's buffer until the wait can go on. The lock states come from the Linux
// console; elsewhere both read off.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace acdir {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int ttyFd, bool utf8, int eventFd, std::function<void()> onEvents,
                   std::function<bool()> inputPaused);

  std::string readKey(std::optional<std::chrono::milliseconds> timeout) override;
  LockState lockState() override;

 private:
  // Reads what the terminal has; false when the terminal is gone.
  bool readBytes();

  int ttyFd_;
  int eventFd_;
  bool console_;
  std::function<void()> onEvents_;
  std::function<bool()> inputPaused_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace acdir
