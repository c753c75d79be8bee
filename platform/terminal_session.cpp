// Ties the terminal's screen, keyboard, speaker, clock and signal handling into one session.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/system_clock.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_signals.h"
#include "platform/terminal_speaker.h"

namespace acdir {
namespace {

// Gives back the terminal file and the signal handlers if opening fails halfway.
class OpenGuard {
 public:
  explicit OpenGuard(int fd) : fd_(fd) {}
  ~OpenGuard() {
    if (fd_ < 0) return;
    TerminalSignals::uninstall();
    ::close(fd_);
  }
  void release() { fd_ = -1; }

 private:
  int fd_;
};

}  // namespace

struct TerminalSession::Impl : Display {
  explicit Impl(int fd)
      : ttyFd(fd),
        screen(fd),
        keyboard(
            fd, screen.utf8(), TerminalSignals::eventFd(), [this] { handleEvents(); },
            [this] { return screen.tooSmall(); }),
        speaker(fd, clock, [this] { screen.bell(); }) {}

  void handleEvents() {
    const TerminalSignals::Events events = TerminalSignals::takeEvents();
    if (events.continued) {
      screen.redraw();
    } else if (events.resized) {
      screen.resized();
    }
  }

  void activate() {
    termios programModes{};
    tcgetattr(ttyFd, &programModes);
    TerminalSignals::activate(programModes, screen.resetBytes());
  }

  // --- Display ---
  void present(const ScreenImage& image) override {
    handleEvents();
    screen.present(image);
  }
  void suspend() override {
    TerminalSignals::deactivate();
    screen.suspend();
  }
  void resume() override {
    screen.resume();
    activate();
  }

  int ttyFd;
  bool closed = false;
  SystemClock clock;
  TerminalScreen screen;
  TerminalKeyboard keyboard;
  TerminalSpeaker speaker;
};

std::unique_ptr<TerminalSession> TerminalSession::open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw std::runtime_error(std::string("no terminal: ") + std::strerror(errno));
  termios userModes{};
  if (tcgetattr(fd, &userModes) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::runtime_error(std::string("not a terminal: ") + std::strerror(error));
  }
  // The handlers go in before ncurses starts, so that ncurses leaves the signals to them.
  try {
    TerminalSignals::install(fd, userModes, {});
  } catch (const std::runtime_error&) {
    ::close(fd);
    throw;
  }
  OpenGuard guard(fd);
  auto impl = std::make_unique<Impl>(fd);
  impl->activate();
  guard.release();
  return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(impl)));
}

TerminalSession::TerminalSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalSession::~TerminalSession() {
  close();
}

Display& TerminalSession::display() {
  return *impl_;
}
Keyboard& TerminalSession::keyboard() {
  return impl_->keyboard;
}
Speaker& TerminalSession::speaker() {
  return impl_->speaker;
}
Clock& TerminalSession::clock() {
  return impl_->clock;
}

void TerminalSession::close() {
  if (impl_->closed) return;
  impl_->closed = true;
  TerminalSignals::deactivate();
  impl_->screen.close();
  TerminalSignals::uninstall();
  ::close(impl_->ttyFd);
}

}  // namespace acdir
