// The keyboard side of the terminal session: raw bytes from the terminal, decoded into PC key
// texts by KeyDecoder, into the keyboard buffer of 15 keys (platform/key_buffer.h). What the
// terminal has sent is read before every key is handed out, so the terminal's own buffer never
// holds a backlog: keys decoded while 15 are waiting are dropped, as the PC dropped keys typed
// into a full buffer.
//
// Waits block in poll() on the terminal and on the signal pipe, with a timeout only where the
// caller gave one or a held Escape must be resolved. A lone Escape is held until the terminal
// has been silent for KeyDecoder::kEscapeHold since it arrived; bytes that were already waiting
// when the program looked count as arrived when the terminal was last seen quiet, so an Escape
// typed while the program was busy is settled at once (and thrown away with the other keys
// typed ahead where a screen discards them). Signal events (resize, continue) are handed
// to `onEvents` inside the wait. While `inputPaused` says so (the terminal is too small), keys
// stay in the terminal's buffer until the wait can go on. The lock states come from the Linux
// console; elsewhere both read off. A bracketed paste is one key of the buffer, however long
// (platform/keyboard.h); the terminal's bracketed-paste mode is set by the screen
// (platform/terminal_screen.h).
//
// A poll (a zero timeout) with no key waiting asks the terminal at most once a frame (kPollEvery,
// the screen's frame time): a busy loop that polls for every record it lists costs one system
// call a frame, not one a record, and a key typed meanwhile is seen within a frame.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/key_buffer.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace acdir {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int ttyFd, bool utf8, int eventFd, std::function<void()> onEvents,
                   std::function<bool()> inputPaused);

  static constexpr std::chrono::milliseconds kPollEvery{16};

  std::string readKey(std::optional<std::chrono::milliseconds> timeout) override;
  LockState lockState() override;
  const std::string& pastedText() const override { return pasted_; }

 private:
  // Reads what the terminal has, which arrived at `arrived`; false when the terminal is gone.
  bool readBytes(std::chrono::steady_clock::time_point arrived);
  // Reads everything the terminal has sent by now, without waiting; true when there was some.
  bool readWaitingBytes();
  // The terminal went away under the program: ends it as a hang-up does.
  [[noreturn]] static void hangUp();

  int ttyFd_;
  int eventFd_;
  bool console_;
  std::function<void()> onEvents_;
  std::function<bool()> inputPaused_;
  KeyDecoder decoder_;
  KeyBuffer keys_;  // a paste is one entry: keys::kPaste followed by its text
  std::string pasted_;
  // When the last bytes arrived, and when the terminal was last seen with nothing to read.
  std::chrono::steady_clock::time_point lastByte_{};
  std::chrono::steady_clock::time_point quietSince_{};
};

}  // namespace acdir
