// End-to-end harness: runs a program on a pseudo-terminal behind a libvterm screen, so tests can
// type keys at it and read what a person would see, without a real terminal or tmux server.
//
// The program runs as the foreground job of a minimal job-control shell that owns a new session
// with the pty as its controlling terminal (so stop signals behave as under a real shell), under
// a given TERM and locale, at 80 x 25 unless told otherwise. Its output is fed to libvterm; the
// waits pump that output until the screen shows a whole expected text, or until the output has been
// quiet for a while, never judging a half-drawn frame. After the program ends, the pty's modes
// and libvterm's cursor state tell whether it gave the terminal back.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace acdir::e2e {

using namespace std::chrono_literals;

struct VtermCell {
  std::string text;  // UTF-8 of the cell's characters; a blank for an empty cell
  int fg = -1;       // palette index, or -1 for the terminal's default colour
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class VtermHarness {
 public:
  struct Options {
    std::vector<std::string> argv;
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";  // LANG for the program; LC_ALL and LC_CTYPE are removed
    int rows = 25;
    int columns = 80;
    std::vector<std::string> extraEnvironment;  // "NAME=value", replacing an inherited NAME
    std::string workingDirectory;               // empty: the current one
  };

  // Starts the program; throws std::runtime_error when the pty or the process cannot be made.
  explicit VtermHarness(Options options);
  // Kills the program if it still runs.
  ~VtermHarness();
  VtermHarness(const VtermHarness&) = delete;
  VtermHarness& operator=(const VtermHarness&) = delete;

  pid_t pid() const { return pid_; }

  // --- Input ---
  void sendBytes(std::string_view bytes);
  // Types `text` as a quick typist does: a few keys at a time, each batch once the program has
  // answered the one before, so that its keyboard buffer of 15 keys never fills. (sendBytes of
  // a long text is a paste, of which the program keeps only the first 15 keys.)
  void typeText(std::string_view text);
  // A key as libvterm's keyboard encodes it (xterm sequences, following the modes the program set).
  void sendKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void sendChar(char32_t character, VTermModifier modifiers = VTERM_MOD_NONE);
  // Output from someone else (the shell, while the program is stopped) straight onto the screen.
  void writeToScreen(std::string_view bytes);

  // --- Waiting ---
  // Pumps output until the screen contains `text` (UTF-8) anywhere. False on timeout.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = 5s);
  // Pumps output until row `row` (1-based), trailing blanks dropped, equals `text`.
  bool waitForRow(int row, std::string_view text, std::chrono::milliseconds timeout = 5s);
  // Pumps output until none has come for `quiet`, or `timeout` passed.
  void waitQuiet(std::chrono::milliseconds quiet = 30ms, std::chrono::milliseconds timeout = 2s);
  // Pumps output until the program ends; its wait status, or empty on timeout.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = 5s);
  // Pumps output until the program is stopped (job control). False on timeout.
  bool waitStopped(std::chrono::milliseconds timeout = 5s);
  // Pumps output until `condition` holds; false on timeout.
  template <typename Condition>
  bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pump(10ms);
    }
    return true;
  }

  // --- Process and terminal ---
  void signal(int sig);
  // Changes the terminal's size as a window resize does (the program gets SIGWINCH).
  void resize(int rows, int columns);
  // The pty's current modes, and the modes it had before the program started.
  termios modes() const;
  const termios& initialModes() const { return initialModes_; }
  // True when the modes are the ordinary cooked ones the program found.
  bool modesRestored() const;

  // --- Screen ---
  std::string row(int row) const;  // UTF-8, trailing blanks dropped
  std::string screenText() const;  // all rows, each followed by a newline
  VtermCell cell(int row, int column) const;
  int cursorRow() const;     // 1-based
  int cursorColumn() const;  // 1-based
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursorBlink() const { return cursorBlink_; }
  bool everUsedAlternateScreen() const { return altScreenSeen_; }
  int bells() const { return bells_; }
  // Every byte the program wrote.
  const std::string& transcript() const { return transcript_; }

  // Reads what the program wrote, waiting up to `wait` for the first byte. Public for helpers
  // that need their own conditions; the waits above call it.
  void pump(std::chrono::milliseconds wait);

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* user);
  static int onBell(void* user);
  static void onOutput(const char* bytes, std::size_t length, void* user);
  void reap();

  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;   // the job-control shell's reports: stops and continues
  pid_t shell_ = -1;  // the job-control shell that runs the program
  pid_t pid_ = -1;    // the program
  std::optional<int> status_;
  bool stopped_ = false;
  termios initialModes_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursorBlink_ = false;
  bool altScreenSeen_ = false;
  int bells_ = 0;
  std::string transcript_;
  std::chrono::steady_clock::time_point lastOutput_{};
};

}  // namespace acdir::e2e
