// ncursesw realisation of the screen: glyphs, colours, cursor, size notice and the hand-back of
// the terminal.
#include "platform/terminal_screen.h"

// ncurses' wide-character interface.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>
#undef bell  // a terminfo name macro; TerminalScreen::bell is ours

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string_view>

#include "platform/cp437.h"
#include "platform/unusable_terminal.h"

namespace acdir {
namespace {

// PC colour number (0..7) to ANSI colour number: blue is 1 on the PC and 4 in ANSI.
constexpr short kPcToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A terminal capability string, or empty when the terminal has none.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// tputs hands its output to a function of one character; it is collected here.
std::string* collected = nullptr;
int collect(int c) {
  collected->push_back(static_cast<char>(c));
  return c;
}

// A terminfo string as the terminal is to get it: its padding ("$<5>" in vt100's strings)
// turned by tputs into what the terminal needs (nothing at today's speeds), never sent as text.
std::string padded(const std::string& string) {
  if (string.empty()) return {};
  std::string out;
  collected = &out;
  tputs(string.c_str(), 1, collect);
  collected = nullptr;
  return out;
}

// Why the terminal description `term` cannot show the screen ("cannot move the cursor"), or
// empty when it can. The size counts only where the terminal cannot tell its window's size.
std::string unusableBecause(const char* term, int ttyFd) {
  int error = 0;
  if (setupterm(term, ttyFd, &error) != OK) {
    // 1: a printing terminal; otherwise no such description (the fallback below takes it).
    return error == 1 ? "is a printing terminal" : "";
  }
  std::string why;
  if (tigetflag("hc") > 0) {
    why = "is a printing terminal";
  } else {
    std::string cannot;
    if (capability("cup").empty() || tigetflag("gn") > 0) cannot = "move the cursor";
    if (capability("clear").empty())
      cannot += (cannot.empty() ? "" : " or ") + std::string("clear the screen");
    if (!cannot.empty()) why = "cannot " + cannot;
  }
  winsize size{};
  const bool sizeKnown = ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  if (why.empty() && !sizeKnown && (tigetnum("lines") < kRows || tigetnum("cols") < kColumns)) {
    why = "has fewer than 25 rows of 80 columns";
  }
  del_curterm(cur_term);
  return why;
}

// Colour pair numbers. With 16 colours, one pair for each of the 128 combinations. With 8, the
// combination 7 on 0 takes pair 0 (the terminal's fixed white on black) and 0 on 0 takes its
// place, since pair 0 cannot be defined.
short pair16(int fg, int bg) {
  return static_cast<short>(1 + bg * 16 + fg);
}
short pair8(int fg, int bg) {
  const int p = fg * 8 + bg;
  if (p == 7 * 8) return 0;
  if (p == 0) return 7 * 8;
  return static_cast<short>(p);
}

// The line-drawing character that stands for a code page 437 glyph on a terminal without
// Unicode, or 0 when there is none.
chtype lineDrawing(std::uint8_t code) {
  switch (code) {
    case 179:
    case 186:
      return ACS_VLINE;
    case 196:
    case 205:
      return ACS_HLINE;
    case 218:
    case 201:
    case 213:
    case 214:
      return ACS_ULCORNER;
    case 191:
    case 187:
    case 183:
    case 184:
      return ACS_URCORNER;
    case 192:
    case 200:
    case 211:
    case 212:
      return ACS_LLCORNER;
    case 217:
    case 188:
    case 189:
    case 190:
      return ACS_LRCORNER;
    case 195:
    case 204:
    case 198:
    case 199:
      return ACS_LTEE;
    case 180:
    case 185:
    case 181:
    case 182:
      return ACS_RTEE;
    case 193:
    case 202:
    case 207:
    case 208:
      return ACS_BTEE;
    case 194:
    case 203:
    case 209:
    case 210:
      return ACS_TTEE;
    case 197:
    case 206:
    case 215:
    case 216:
      return ACS_PLUS;
    case 176:
      return ACS_BOARD;
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 219:
      return ACS_BLOCK;
    case 24:
    case 30:
      return ACS_UARROW;
    case 25:
    case 31:
      return ACS_DARROW;
    case 26:
    case 16:
      return ACS_RARROW;
    case 27:
    case 17:
      return ACS_LARROW;
    case 4:
      return ACS_DIAMOND;
    case 248:
      return ACS_DEGREE;
    case 241:
      return ACS_PLMINUS;
    case 242:
      return ACS_GEQUAL;
    case 243:
      return ACS_LEQUAL;
    case 227:
      return ACS_PI;
    case 156:
      return ACS_STERLING;
    case 249:
    case 250:
    case 7:
      return ACS_BULLET;
    default:
      return 0;
  }
}

constexpr const char* kSizeNotice = "Please enlarge the terminal to 80 x 25";

}  // namespace

TerminalScreen::TerminalScreen(int ttyFd) : ttyFd_(ttyFd) {
  // Only the character type follows the user's locale: number formatting stays in the C locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  const int outFd = fcntl(ttyFd, F_DUPFD_CLOEXEC, 0);
  const int inFd = fcntl(ttyFd, F_DUPFD_CLOEXEC, 0);
  out_ = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  in_ = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
  if (out_ == nullptr || in_ == nullptr) {
    if (out_ != nullptr)
      std::fclose(out_);
    else if (outFd >= 0)
      ::close(outFd);
    if (in_ != nullptr)
      std::fclose(in_);
    else if (inFd >= 0)
      ::close(inFd);
    throw std::runtime_error(std::string("cannot open the terminal: ") + std::strerror(errno));
  }
  use_env(TRUE);
  use_tioctl(TRUE);
  // A description that cannot be loaded is found out with setupterm first: a failed newterm
  // would leave memory behind inside ncurses.
  const char* term = std::getenv("TERM");
  if (term != nullptr && *term != '\0') {
    // A description that cannot show the screen is refused before anything is sent.
    if (const std::string lacks = unusableBecause(term, ttyFd); !lacks.empty()) {
      std::fclose(out_);
      std::fclose(in_);
      throw UnusableTerminal("TERM=" + std::string(term) + " " + lacks +
                             "; set TERM to your terminal's type, for example TERM=xterm-256color");
    }
    int error = 0;
    if (setupterm(term, ttyFd, &error) == OK) {
      del_curterm(cur_term);
      screen_ = newterm(term, out_, in_);
    }
  }
  if (screen_ == nullptr) screen_ = newterm("xterm-256color", out_, in_);
  if (screen_ == nullptr) {
    std::fclose(out_);
    std::fclose(in_);
    throw std::runtime_error("no terminal description for this terminal");
  }
  const std::string termName = termname() != nullptr ? termname() : "";

  // Stay on the main screen, so that the last screen is still there after the program ends.
  // ncurses has already buffered the switch to the alternate screen: catch that output, drop
  // the switch and send the rest; then blank both switch strings for the later resumes.
  const std::string enterAlternate = capability("smcup");
  int capture[2];
  if (!enterAlternate.empty() && pipe2(capture, O_CLOEXEC | O_NONBLOCK) == 0) {
    dup3(capture[1], outFd, O_CLOEXEC);
    delay_output(0);  // flushes ncurses' buffer into the pipe
    dup3(ttyFd, outFd, O_CLOEXEC);
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(capture[0], buffer, sizeof buffer)) > 0) pending.append(buffer, n);
    ::close(capture[0]);
    ::close(capture[1]);
    for (std::size_t at; (at = pending.find(enterAlternate)) != std::string::npos;) {
      pending.erase(at, enterAlternate.size());
    }
    writeRaw(pending);
  }
  for (const char* name : {"smcup", "rmcup"}) {
    char* value = tigetstr(name);
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) value[0] = '\0';
  }

  raw();  // no signals from Ctrl+C, no flow control: every key reaches the program
  noecho();
  nonl();
  typeahead(-1);  // never cut a frame short because keys are waiting
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  setUpColours();
  def_prog_mode();

  civis_ = padded(capability("civis"));
  cnorm_ = padded(capability("cnorm"));
  cursorSs_ = capability("Ss");
  if (!cursorSs_.empty()) {
    cursorStyle_ = CursorStyle::kDecscusr;
  } else if (startsWith(termName, "linux")) {
    cursorStyle_ = CursorStyle::kLinuxConsole;
  } else {
    for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole",
                                    "alacritty", "kitty", "foot", "st-", "wezterm", "putty"}) {
      if (startsWith(termName, family)) cursorStyle_ = CursorStyle::kDecscusr;
    }
  }

  // Bracketed paste, where the terminal has it: its description says so, or it runs in tmux,
  // which has it whatever TERM the user chose there (screen-256color's description lacks it).
  pasteOn_ = padded(capability("BE"));
  pasteOff_ = padded(capability("BD"));
  const char* tmux = std::getenv("TMUX");
  if (pasteOn_.empty() && tmux != nullptr && *tmux != '\0') {
    pasteOn_ = "\x1b[?2004h";
    pasteOff_ = "\x1b[?2004l";
  }
  if (pasteOff_.empty()) pasteOn_.clear();

  // What a signal handler sends: cancel a half-sent sequence, no bracketed paste, plain colours,
  // the cursor shown in the terminal's own shape, at the start of the last row (the screen stays as
  // it is).
  resetBytes_ = '\x18';
  resetBytes_ += pasteOff_;
  resetBytes_ += padded(capability("sgr0"));
  resetBytes_ += cnorm_;
  resetBytes_ += cursorResetSequence();
  const std::string cup = capability("cup");
  if (!cup.empty()) resetBytes_ += padded(tiparm(cup.c_str(), kRows - 1, 0));

  writeRaw(pasteOn_);
  resized();
}

TerminalScreen::~TerminalScreen() {
  close();
  if (screen_ != nullptr) delscreen(screen_);
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
}

void TerminalScreen::setUpColours() {
  colours16_ = colours8_ = false;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    colours16_ = true;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        const short ansiFg = static_cast<short>(kPcToAnsi[fg & 7] + (fg & 8));
        init_pair(pair16(fg, bg), ansiFg, kPcToAnsi[bg]);
      }
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours8_ = true;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        const short pair = pair8(fg, bg);
        if (pair != 0) init_pair(pair, kPcToAnsi[fg], kPcToAnsi[bg]);
      }
    }
  }
}

void TerminalScreen::writeRaw(const std::string& bytes) const {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(ttyFd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string TerminalScreen::cursorShapeSequence(bool underline) const {
  switch (cursorStyle_) {
    case CursorStyle::kDecscusr: {
      const int style = underline ? 3 : 1;  // blinking, as on the PC
      if (!cursorSs_.empty()) return padded(tiparm(cursorSs_.c_str(), style));
      return "\x1b[" + std::to_string(style) + " q";
    }
    case CursorStyle::kLinuxConsole:
      return underline ? "\x1b[?2c" : "\x1b[?6c";
    case CursorStyle::kNone:
      break;
  }
  return {};
}

// The terminal's default cursor. Not the "cursor normal" string, which on some terminals sets
// a steady block instead.
std::string TerminalScreen::cursorResetSequence() const {
  switch (cursorStyle_) {
    case CursorStyle::kDecscusr:
      return "\x1b[0 q";
    case CursorStyle::kLinuxConsole:
      return "\x1b[?0c";
    case CursorStyle::kNone:
      break;
  }
  return {};
}

void TerminalScreen::drawCell(int row, int column, const Cell& cell) {
  const int fg = cell.attribute & 0x0F;
  const int bg = (cell.attribute >> 4) & 0x07;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colours16_) {
    pair = pair16(fg, bg);
  } else if (colours8_) {
    pair = pair8(fg & 7, bg);
    if (fg & 8) attributes |= A_BOLD;
  } else {
    if (fg & 8) attributes |= A_BOLD;
    if (bg != 0) attributes |= A_REVERSE;
  }
  if (cell.attribute & 0x80) attributes |= A_BLINK;

  if (utf8_) {
    wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
    if (wcwidth(glyph[0]) != 1) glyph[0] = static_cast<wchar_t>(cp437AsciiStandIn(cell.ch));
    cchar_t out;
    setcchar(&out, glyph, attributes, pair, nullptr);
    mvadd_wch(row - 1, column - 1, &out);
    return;
  }
  chtype ch = lineDrawing(cell.ch);
  if (ch == 0) ch = static_cast<unsigned char>(cp437AsciiStandIn(cell.ch));
  mvaddch(row - 1, column - 1, ch | attributes | COLOR_PAIR(pair));
}

void TerminalScreen::drawAll() {
  drawnValid_ = false;
  clearok(curscr, TRUE);
  werase(stdscr);
  if (haveLast_) {
    present(last_);
  } else {
    wrefresh(stdscr);
  }
}

void TerminalScreen::present(const ScreenImage& image) {
  last_ = image;
  haveLast_ = true;
  if (suspended_ || closed_ || tooSmall_) return;
  updateCursor(image.cursor, true);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = image.at(row, column);
      if (drawnValid_ && cell == drawn_.at(row, column)) continue;
      drawCell(row, column, cell);
    }
  }
  drawn_ = image;
  drawnValid_ = true;
  wmove(stdscr, image.cursor.row - 1, image.cursor.column - 1);
  wrefresh(stdscr);
  updateCursor(image.cursor, false);
}

// Hiding happens before a frame is drawn and showing after it, so that the cursor is never seen
// wandering over the cells being written.
void TerminalScreen::updateCursor(const CursorState& cursor, bool beforeDrawing) {
  if (beforeDrawing) {
    if (!cursor.visible && cursorShown_ != false) {
      writeRaw(civis_);
      cursorShown_ = false;
    }
    return;
  }
  if (!cursor.visible) return;
  if (cursorShown_ != true) {
    writeRaw(cnorm_);  // may reset the shape (the Linux console does)
    cursorShown_ = true;
    underlineShapeSent_.reset();
  }
  const bool underline = cursor.firstLine >= 5;
  if (underlineShapeSent_ != underline) {
    writeRaw(cursorShapeSequence(underline));
    underlineShapeSent_ = underline;
  }
}

void TerminalScreen::showSizeNotice() {
  werase(stdscr);
  clearok(curscr, TRUE);
  std::string text = kSizeNotice;
  text += " (now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
  mvaddnstr(0, 0, text.c_str(), COLS);
  wrefresh(stdscr);
  writeRaw(civis_);
  cursorShown_ = false;
}

void TerminalScreen::resized() {
  if (suspended_ || closed_) return;
  winsize size{};
  if (ioctl(ttyFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall_ = LINES < kRows || COLS < kColumns;
  drawnValid_ = false;
  if (tooSmall_) {
    showSizeNotice();
  } else {
    drawAll();
  }
}

void TerminalScreen::redraw() {
  if (suspended_ || closed_) return;
  writeRaw(pasteOn_);  // the terminal was someone else's meanwhile
  cursorShown_.reset();
  underlineShapeSent_.reset();
  resized();
}

void TerminalScreen::giveBack() {
  endwin();
  std::string tail = pasteOff_ + cnorm_ + cursorResetSequence();
  const std::string cup = capability("cup");
  const int row = haveLast_ && !tooSmall_ ? last_.cursor.row : kRows;
  if (!cup.empty()) tail += padded(tiparm(cup.c_str(), row - 1, 0));
  writeRaw(tail);
  cursorShown_.reset();
  underlineShapeSent_.reset();
}

void TerminalScreen::suspend() {
  if (suspended_ || closed_) return;
  giveBack();
  suspended_ = true;
}

void TerminalScreen::resume() {
  if (!suspended_ || closed_) return;
  suspended_ = false;
  reset_prog_mode();
  redraw();
}

void TerminalScreen::close() {
  if (closed_) return;
  if (!suspended_) giveBack();
  closed_ = true;
}

void TerminalScreen::bell() {
  if (suspended_ || closed_) return;
  beep();
}

}  // namespace acdir
