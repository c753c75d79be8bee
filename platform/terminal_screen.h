// The screen side of the terminal session: presents ScreenImages through ncursesw.
//
// Glyphs: the code page 437 table in a UTF-8 locale; otherwise the terminal's line-drawing set
// for the box, block and arrow characters and ASCII stand-ins for the rest. Colours: the PC's
// 16 foreground and 8 background colours in PC order, with bold for the bright colours where the
// terminal has only 8. The cursor's visibility and shape (underline or block) go through the
// terminal's cursor-style sequence where it has one. The main screen is used, not the alternate
// one, so the last screen stays visible after the program ends. Only changed cells are sent.
// Bracketed paste is turned on where the terminal has it (its description's BE and BD, or
// tmux) and off again whenever the terminal is given back: at the end, at a suspend or stop,
// and in the reset a signal handler sends.
// While the terminal is smaller than 80 x 25 a one-line notice replaces the screen.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/display.h"

struct screen;  // ncurses' SCREEN, kept out of this header with its macros

namespace acdir {

class TerminalScreen {
 public:
  // Starts ncursesw on the terminal `ttyFd` (which stays owned by the caller). Throws
  // UnusableTerminal (platform/unusable_terminal.h) when TERM names a description that cannot
  // show the screen, std::runtime_error when no terminal description can be loaded. Every
  // terminfo string it sends itself goes through tputs, so that padding is processed.
  explicit TerminalScreen(int ttyFd);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void present(const ScreenImage& image);
  // The terminal's size changed: adopt it, then redraw or show the size notice.
  void resized();
  // The terminal's content is unknown (after a stop): draw everything again.
  void redraw();
  // Gives the terminal back in its ordinary state with the last screen left on it and the
  // cursor at column 1 of the screen cursor's row; resume() takes it again and redraws.
  void suspend();
  void resume();
  // As suspend(), for the end of the session.
  void close();

  void bell();
  bool tooSmall() const { return tooSmall_; }
  // True when the locale's characters are UTF-8 (typed characters come in UTF-8 too).
  bool utf8() const { return utf8_; }
  // The sequences a signal handler writes to leave the terminal usable.
  const std::string& resetBytes() const { return resetBytes_; }

 private:
  enum class CursorStyle { kNone, kDecscusr, kLinuxConsole };

  void setUpColours();
  void drawCell(int row, int column, const Cell& cell);
  void drawAll();
  void showSizeNotice();
  void updateCursor(const CursorState& cursor, bool beforeDrawing);
  void giveBack();
  void writeRaw(const std::string& bytes) const;
  std::string cursorShapeSequence(bool underline) const;
  std::string cursorResetSequence() const;

  int ttyFd_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  bool utf8_ = false;
  bool colours16_ = false;
  bool colours8_ = false;
  CursorStyle cursorStyle_ = CursorStyle::kNone;
  std::string cursorSs_;  // the terminal's own Ss string, when it has one
  std::string civis_;
  std::string cnorm_;
  std::string pasteOn_;  // bracketed paste on and off; empty where the terminal has none
  std::string pasteOff_;
  std::string resetBytes_;

  ScreenImage last_;
  bool haveLast_ = false;
  ScreenImage drawn_;
  bool drawnValid_ = false;  // drawn_ matches what the terminal shows
  bool tooSmall_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  std::optional<bool> cursorShown_;  // what the terminal was last told; empty: unknown
  std::optional<bool> underlineShapeSent_;
};

}  // namespace acdir
