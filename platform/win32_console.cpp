// The terminal session on Windows: the program's console through the Win32 console API.
//
// Output: the 25 x 80 cells are written with WriteConsoleOutputW at the top left of the console
// window, each frame in one call: code page 437 glyphs as their Unicode forms, the attribute's
// 16 foreground and 8 background colours as the console's own (they are the PC's), and
// blinking text shown and hidden in turns while a key is awaited, as a PC display blinks it. The
// cursor takes the frame's position, visibility and height. A window smaller than 80 x 25 shows
// a notice instead until it is enlarged.
//
// Input: ReadConsoleInputW, waited for with WaitForSingleObject (nothing spins). Virtual keys
// and scan codes give the PC key codes: F1 to F9 the single codes 201 to 209, F10 and the other
// extended keys NUL and the PC scan code (with Shift, Ctrl and Alt as the PC gives them), Alt
// with a letter or digit its extended code, characters (typed, pasted or composed with Alt and
// the keypad) their code page 437 code. Processed input is off, so Ctrl+C is the key 3.
//
// The console's modes, cursor and colours are given back on close, before a hand-over, and on
// Ctrl+Break or when the console is closed (a control handler restores them and ends the
// process). The last screen stays, and the cursor stands at column 1 of the screen cursor's row.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/key_buffer.h"
#include "platform/key_codes.h"
#include "platform/system_clock.h"
#include "platform/terminal_session.h"
#include "platform/win32_text.h"

namespace acdir {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const wchar_t* kSizeNotice = L"Please enlarge the window to 80 x 25";
// One phase of blinking text: shown, then hidden, each this long.
constexpr milliseconds kBlinkPhase{267};

std::string extendedKey(int scan) {
  return keys::extended(scan);
}

// The PC key text of one key press; empty for a key that gives none (a modifier alone, a
// character code page 437 lacks).
std::string pcKeyOf(const KEY_EVENT_RECORD& key) {
  const WORD vk = key.wVirtualKeyCode;
  const DWORD state = key.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const wchar_t ch = key.uChar.UnicodeChar;
  // AltGr arrives as Ctrl+Alt with the character it makes.
  const bool altGr = ctrl && alt && ch >= 32;

  if (vk >= VK_F1 && vk <= VK_F10) {
    const int n = vk - VK_F1;  // 0 for F1
    if (alt) return extendedKey(104 + n);
    if (ctrl) return extendedKey(94 + n);
    if (shift) return extendedKey(84 + n);
    if (vk == VK_F10) return extendedKey(keycode::kF10);
    return keys::function(n + 1);
  }
  if (vk == VK_F11 || vk == VK_F12) {
    const int n = vk - VK_F11;
    if (alt) return extendedKey(139 + n);
    if (ctrl) return extendedKey(137 + n);
    if (shift) return extendedKey(135 + n);
    return extendedKey(133 + n);
  }
  struct Navigation {
    WORD vk;
    int plain, withCtrl, withAlt;
  };
  static constexpr std::array<Navigation, 10> kNavigation = {{
      {VK_HOME, keycode::kHome, 119, 151},
      {VK_UP, keycode::kUp, 141, 152},
      {VK_PRIOR, keycode::kPgUp, 132, 153},
      {VK_LEFT, keycode::kLeft, keycode::kCtrlLeft, 155},
      {VK_RIGHT, keycode::kRight, keycode::kCtrlRight, 157},
      {VK_END, keycode::kEnd, keycode::kCtrlEnd, 159},
      {VK_DOWN, keycode::kDown, 145, 160},
      {VK_NEXT, keycode::kPgDn, 118, 161},
      {VK_INSERT, keycode::kIns, 146, 162},
      {VK_DELETE, keycode::kDel, 147, 163},
  }};
  // Keypad keys with Num Lock on bring their digit or point as the character.
  if (!(vk >= VK_NUMPAD0 && vk <= VK_DECIMAL)) {
    for (const Navigation& n : kNavigation) {
      if (n.vk != vk) continue;
      if (alt && !ctrl) return extendedKey(n.withAlt);
      if (ctrl) return extendedKey(n.withCtrl);
      return extendedKey(n.plain);
    }
  }
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return {};
    case VK_RETURN:
      return keys::kEnter;
    case VK_ESCAPE:
      return keys::kEscape;
    case VK_BACK:
      return keys::kBackspace;
    case VK_TAB:
      return shift ? extendedKey(15) : keys::kTab;
    default:
      break;
  }
  if (alt && !altGr) {
    if (vk >= 'A' && vk <= 'Z') return extendedKey(key.wVirtualScanCode);
    if (vk >= '1' && vk <= '9') return extendedKey(120 + (vk - '1'));
    if (vk == '0') return extendedKey(129);
    return {};
  }
  if (ch == 0) return {};
  if (ch >= 0xD800 && ch <= 0xDFFF) return {};  // outside code page 437 anyway
  const std::optional<std::uint8_t> code = cp437Of(static_cast<char32_t>(ch));
  if (!code || *code == 0) return {};
  return std::string(1, static_cast<char>(*code));
}

class Win32Session;
std::atomic<Win32Session*> activeSession{nullptr};
BOOL WINAPI onControl(DWORD event);

class Win32Session : public Display, public Keyboard, public Speaker {
 public:
  Win32Session(OwnedHandle in, OwnedHandle out, DWORD inMode, DWORD outMode)
      : in_(std::move(in)), out_(std::move(out)), userInMode_(inMode), userOutMode_(outMode) {
    ::GetConsoleCursorInfo(out_.get(), &userCursor_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out_.get(), &info)) userAttributes_ = info.wAttributes;
    lock_.capsLock = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    lock_.numLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    take();
  }

  Clock& clock() { return clock_; }

  // --- Display ---
  void present(const ScreenImage& image) override {
    last_ = image;
    haveLast_ = true;
    draw();
  }
  void suspend() override {
    if (suspended_) return;
    giveBack();
    suspended_ = true;
  }
  void resume() override {
    if (!suspended_) return;
    suspended_ = false;
    take();
    draw();
  }

  // --- Keyboard ---
  std::string readKey(std::optional<milliseconds> timeout) override {
    const std::optional<SteadyClock::time_point> deadline =
        timeout ? std::optional(SteadyClock::now() + *timeout) : std::nullopt;
    bool waitedOnce = false;
    for (;;) {
      if (!keys_.empty()) return keys_.take();
      const SteadyClock::time_point now = SteadyClock::now();
      if (blinking() && now >= blinkDue_) {
        blinkHidden_ = !blinkHidden_;
        blinkDue_ = now + kBlinkPhase;
        draw();
      }
      if (deadline && now >= *deadline && waitedOnce) return {};
      DWORD wait = INFINITE;
      auto limit = [&](SteadyClock::time_point until) {
        const auto left = std::chrono::ceil<milliseconds>(until - now).count();
        const DWORD ms = static_cast<DWORD>(std::clamp<long long>(left, 0, 1 << 30));
        wait = wait == INFINITE ? ms : std::min(wait, ms);
      };
      if (deadline) limit(*deadline);
      if (blinking()) limit(blinkDue_);
      const DWORD ready = ::WaitForSingleObject(in_.get(), wait);
      waitedOnce = true;
      if (ready == WAIT_OBJECT_0) {
        readEvents();
      } else if (ready != WAIT_TIMEOUT) {
        return {};
      }
    }
  }
  LockState lockState() override { return lock_; }

  // --- Speaker ---
  void beep() override { tone(800, 4); }
  void tone(double hertz, double ticks) override {
    const auto length = ticks > 0 ? ticksToDuration(ticks) : Clock::Duration::zero();
    const auto start = SteadyClock::now();
    const auto ms = std::chrono::duration_cast<milliseconds>(length).count();
    // Beep's frequencies run from 37 to 32767 Hz; it returns when the tone is over.
    if (ms > 0 && hertz >= 37 && hertz <= 32767) {
      ::Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(ms));
    }
    const auto spent = SteadyClock::now() - start;
    if (spent < length) clock_.sleepFor(length - spent);
  }

  // Gives the console back as it was. Safe to call more than once, and from the control
  // handler's thread.
  void close() {
    if (closed_.exchange(true)) return;
    if (!suspended_) giveBack();
  }

 private:
  bool blinking() const {
    if (!haveLast_ || suspended_ || tooSmall_) return false;
    for (const Cell& cell : last_.cells) {
      if (cell.attribute & 0x80) return true;
    }
    return false;
  }

  // Where the 25 x 80 screen starts in the console's buffer, and whether the window holds it.
  void measure() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(out_.get(), &info)) return;
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    windowWidth_ = width;
    windowHeight_ = height;
    tooSmall_ = width < kColumns || height < kRows;
  }

  void take() {
    ::SetConsoleMode(in_.get(), ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    ::SetConsoleMode(out_.get(), userOutMode_ & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    measure();
    cursorShown_.reset();
  }

  void giveBack() {
    ::SetConsoleMode(in_.get(), userInMode_);
    ::SetConsoleMode(out_.get(), userOutMode_);
    ::SetConsoleCursorInfo(out_.get(), &userCursor_);
    ::SetConsoleTextAttribute(out_.get(), userAttributes_);
    const int row = haveLast_ && !tooSmall_ ? last_.cursor.row : kRows;
    ::SetConsoleCursorPosition(out_.get(),
                               COORD{origin_.X, static_cast<SHORT>(origin_.Y + row - 1)});
  }

  void readEvents() {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::ReadConsoleInputW(in_.get(), records, 64, &count)) return;
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        measure();
        draw();
        continue;
      }
      if (r.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = r.Event.KeyEvent;
      lock_.capsLock = (key.dwControlKeyState & CAPSLOCK_ON) != 0;
      lock_.numLock = (key.dwControlKeyState & NUMLOCK_ON) != 0;
      std::string text;
      if (key.bKeyDown) {
        text = pcKeyOf(key);
      } else if (key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0) {
        // A character composed with Alt and the keypad comes with the release of Alt.
        KEY_EVENT_RECORD composed = key;
        composed.wVirtualKeyCode = 0;
        composed.dwControlKeyState = 0;
        text = pcKeyOf(composed);
      }
      if (text.empty()) continue;
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) keys_.offer(text);
    }
  }

  void draw() {
    if (suspended_ || closed_) return;
    measure();
    if (tooSmall_) {
      showSizeNotice();
      return;
    }
    if (!haveLast_) return;
    std::array<CHAR_INFO, kRows * kColumns> cells{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = last_.cells[i];
      const bool hidden = (cell.attribute & 0x80) && blinkHidden_;
      cells[i].Char.UnicodeChar = hidden ? L' ' : static_cast<wchar_t>(cp437ToUnicode(cell.ch));
      cells[i].Attributes = static_cast<WORD>(cell.attribute & 0x7F);
    }
    SMALL_RECT region{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + kColumns - 1),
                      static_cast<SHORT>(origin_.Y + kRows - 1)};
    ::WriteConsoleOutputW(out_.get(), cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region);
    const CursorState& c = last_.cursor;
    ::SetConsoleCursorPosition(out_.get(), COORD{static_cast<SHORT>(origin_.X + c.column - 1),
                                                 static_cast<SHORT>(origin_.Y + c.row - 1)});
    if (cursorShown_ != c) {
      const int lines = std::clamp(c.lastLine - c.firstLine + 1, 1, 8);
      CONSOLE_CURSOR_INFO shape{static_cast<DWORD>(std::max(1, lines * 100 / 8)),
                                c.visible ? TRUE : FALSE};
      ::SetConsoleCursorInfo(out_.get(), &shape);
      cursorShown_ = c;
    }
  }

  void showSizeNotice() {
    std::wstring text = kSizeNotice;
    text +=
        L" (now " + std::to_wstring(windowWidth_) + L" x " + std::to_wstring(windowHeight_) + L")";
    text.resize(static_cast<std::size_t>(std::max(windowWidth_, 0)), L' ');
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(out_.get(), text.c_str(), static_cast<DWORD>(text.size()),
                                   origin_, &written);
    CONSOLE_CURSOR_INFO hidden{userCursor_.dwSize, FALSE};
    ::SetConsoleCursorInfo(out_.get(), &hidden);
    cursorShown_.reset();
  }

  OwnedHandle in_;
  OwnedHandle out_;
  DWORD userInMode_;
  DWORD userOutMode_;
  CONSOLE_CURSOR_INFO userCursor_{25, TRUE};
  WORD userAttributes_ = 0x07;
  SystemClock clock_;
  KeyBuffer keys_;
  LockState lock_;
  ScreenImage last_;
  bool haveLast_ = false;
  bool suspended_ = false;
  std::atomic<bool> closed_{false};
  bool tooSmall_ = false;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  COORD origin_{0, 0};
  std::optional<CursorState> cursorShown_;
  bool blinkHidden_ = false;
  SteadyClock::time_point blinkDue_ = SteadyClock::now() + kBlinkPhase;
};

// Ctrl+Break, the console's close and the end of the session give the console back first.
BOOL WINAPI onControl(DWORD event) {
  if (event == CTRL_C_EVENT) return TRUE;  // with processed input off it comes only as a key
  if (Win32Session* session = activeSession.load()) session->close();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

struct TerminalSession::Impl {
  explicit Impl(std::unique_ptr<Win32Session> s) : session(std::move(s)) {}
  std::unique_ptr<Win32Session> session;
  bool closed = false;
};

std::unique_ptr<TerminalSession> TerminalSession::open() {
  OwnedHandle in(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
  OwnedHandle out(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
  if (!in.valid() || !out.valid()) {
    throw std::runtime_error("no console: " + win32Message(::GetLastError()));
  }
  DWORD inMode = 0;
  DWORD outMode = 0;
  if (!::GetConsoleMode(in.get(), &inMode) || !::GetConsoleMode(out.get(), &outMode)) {
    throw std::runtime_error("not a console: " + win32Message(::GetLastError()));
  }
  auto session = std::make_unique<Win32Session>(std::move(in), std::move(out), inMode, outMode);
  activeSession = session.get();
  ::SetConsoleCtrlHandler(onControl, TRUE);
  return std::unique_ptr<TerminalSession>(
      new TerminalSession(std::make_unique<Impl>(std::move(session))));
}

TerminalSession::TerminalSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalSession::~TerminalSession() {
  close();
}

Display& TerminalSession::display() {
  return *impl_->session;
}
Keyboard& TerminalSession::keyboard() {
  return *impl_->session;
}
Speaker& TerminalSession::speaker() {
  return *impl_->session;
}
Clock& TerminalSession::clock() {
  return impl_->session->clock();
}

void TerminalSession::close() {
  if (impl_->closed) return;
  impl_->closed = true;
  impl_->session->close();
  ::SetConsoleCtrlHandler(onControl, FALSE);
  activeSession = nullptr;
}

}  // namespace acdir
