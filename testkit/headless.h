// The headless backend for tests: keys from a script, a virtual clock that advances instantly
// during waits, a log of tones and beeps, a printer that captures bytes, a launcher that records
// hand-overs, and a display that keeps every presented frame.
//
// Script keys are typed one by one as the program reads them, a delay item holding back the
// keys after it. A paste is the exception: its keys arrive all at one instant, in the keyboard
// buffer of 15 keys (platform/key_buffer.h), which drops those that find it full; the script
// goes on once the program has read the buffer empty.
//
// A blocking key wait with nothing left in the script throws ScriptExhausted, so a scenario that
// runs out of keys ends with a clear failure instead of hanging.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_buffer.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/program_launcher.h"
#include "platform/speaker.h"

namespace acdir {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited") {}
};

// Thrown by the headless launcher when a hand-over succeeds: the process would be gone.
struct HandedOver {
  std::string hostPath;
};

class HeadlessBackend : public Display,
                        public Keyboard,
                        public Clock,
                        public Speaker,
                        public PrinterPort,
                        public ProgramLauncher {
 public:
  explicit HeadlessBackend(LocalDateTime start = {2026, 12, 22, 10, 30, 0});

  // --- Key script ---
  void pushKey(std::string key);
  void pushKeys(std::initializer_list<std::string> keys);
  // Each character of `text` as one key.
  void pushText(std::string_view text);
  // Each character of `text` as one key, all arriving at once (a paste on a terminal without
  // bracketed paste, or a flood of keys).
  void pushPaste(std::string_view text);
  // A paste the terminal marks as one (bracketed paste): the one key keys::kPaste, with `text`
  // (code page 437, line ends as "\r") as its pastedText().
  void pushBracketedPaste(std::string_view text);
  // Keys of pastes dropped because the keyboard buffer was full.
  std::size_t droppedKeys() const { return buffer_.dropped(); }
  // Virtual time that passes before the next key is typed.
  void pushDelay(Clock::Duration delay);
  // Caps Lock and Num Lock as they are set when the keyboard reaches this point of the script.
  // The change takes no time and wakes no wait: like a real terminal, it sends no key.
  void pushLockState(LockState state);
  // Something the user does outside the program at this point of the script (changes a file,
  // say); like a lock change it takes no time and sends no key.
  void pushAction(std::function<void()> action);
  std::size_t pendingKeys() const;
  void setLockState(LockState state) { locks_ = state; }

  // --- Display ---
  void present(const ScreenImage& image) override;
  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }
  const ScreenImage& lastFrame() const { return last_; }
  int frameCount() const { return frameCount_; }
  // Keeps a copy of every frame from now on (off by default).
  void recordFrames(bool on) { recording_ = on; }
  const std::vector<ScreenImage>& frames() const { return frames_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }

  // --- Keyboard ---
  std::string readKey(std::optional<std::chrono::milliseconds> timeout) override;
  LockState lockState() override { return locks_; }
  const std::string& pastedText() const override { return pasted_; }

  // --- Clock ---
  LocalDateTime localNow() override;
  Duration monotonic() override { return now_; }
  void sleepFor(Duration d) override;
  void advance(Duration d) { sleepFor(d); }

  // --- Speaker ---
  struct SoundEvent {
    bool isBeep = false;
    double hertz = 0;
    double ticks = 0;
    Duration at{};
  };
  void beep() override;
  void tone(double hertz, double ticks) override;
  const std::vector<SoundEvent>& sounds() const { return sounds_; }
  int beepCount() const;

  // --- Printer ---
  std::uint8_t status() override { return printerStatus_; }
  void write(std::string_view bytes) override;
  void setPrinterStatus(std::uint8_t status) { printerStatus_ = status; }
  // The next `times` writes fail with `code` after taking `accepted` bytes.
  void failPrinterWrites(ErrorCode code, int times, std::size_t accepted = 0);
  // Every write fails with `code`, taking nothing, until `d` of virtual time has passed from now.
  void failPrinterWritesFor(ErrorCode code, Duration d);
  // The printer takes `bytes` more bytes, then refuses the rest with 27, out of paper, as a
  // printer file on a full disk does.
  void limitPrinterRoom(std::size_t bytes) { printerRoom_ = bytes; }
  // The writes the printer was given, refused ones included.
  int printerWrites() const { return printerWrites_; }
  const std::string& printed() const { return printed_; }

  // --- Program hand-over ---
  void replaceProcess(const std::string& hostPath) override;
  // When false, a hand-over fails (returns), as when the program cannot be started.
  void setLaunchSucceeds(bool ok) { launchSucceeds_ = ok; }
  const std::vector<std::string>& launched() const { return launched_; }

 private:
  struct ScriptItem {
    enum class Kind { kKey, kDelay, kLocks, kAction, kPaste, kBracketedPaste };
    Kind kind = Kind::kKey;
    std::string key;
    Duration delay{};
    LockState locks;
    std::function<void()> action;
  };

  LocalDateTime start_;
  Duration now_{};
  std::deque<ScriptItem> script_;
  KeyBuffer buffer_;    // the keys of a paste not read yet
  std::string pasted_;  // the text of the bracketed paste readKey returned last
  LockState locks_;
  ScreenImage last_;
  int frameCount_ = 0;
  bool recording_ = false;
  std::vector<ScreenImage> frames_;
  int suspends_ = 0;
  int resumes_ = 0;
  std::vector<SoundEvent> sounds_;
  std::uint8_t printerStatus_ = kPrinterReady;
  std::string printed_;
  ErrorCode printerFailure_ = ErrorCode::kNone;
  int printerFailuresLeft_ = 0;
  std::size_t printerAccepted_ = 0;
  Duration printerFailsUntil_{};
  std::optional<std::size_t> printerRoom_;
  int printerWrites_ = 0;
  bool launchSucceeds_ = true;
  std::vector<std::string> launched_;
};

}  // namespace acdir
