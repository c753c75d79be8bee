// Raw terminal input with poll(), the Escape hold and the lock states.
#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/linux_console.h"
#include "platform/terminal_signals.h"

namespace acdir {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TerminalKeyboard::TerminalKeyboard(int ttyFd, bool utf8, int eventFd,
                                   std::function<void()> onEvents,
                                   std::function<bool()> inputPaused)
    : ttyFd_(ttyFd),
      eventFd_(eventFd),
      console_(isLinuxConsole(ttyFd)),
      onEvents_(std::move(onEvents)),
      inputPaused_(std::move(inputPaused)),
      decoder_(utf8) {}

bool TerminalKeyboard::readBytes() {
  char buffer[512];
  while (true) {
    const ssize_t n = ::read(ttyFd_, buffer, sizeof buffer);
    if (n > 0) {
      lastByte_ = SteadyClock::now();
      for (std::string& key :
           decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
        keys_.offer(std::move(key));
      }
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // end of file or an error: the terminal has hung up
  }
}

void TerminalKeyboard::readWaitingBytes() {
  while (true) {
    pollfd fd{ttyFd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if ((fd.revents & POLLIN) == 0 || !readBytes()) hangUp();
  }
}

void TerminalKeyboard::hangUp() {
  TerminalSignals::restoreNow();
  std::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // SIGHUP is ignored: leave all the same
}

std::string TerminalKeyboard::readKey(std::optional<milliseconds> timeout) {
  const std::optional<SteadyClock::time_point> deadline =
      timeout ? std::optional(SteadyClock::now() + *timeout) : std::nullopt;
  bool polledOnce = false;
  while (true) {
    if (!keys_.empty()) {
      // Keys that came meanwhile join the buffer (or are dropped) before this one leaves it.
      // With an empty buffer the wait below reads them.
      if (!inputPaused_()) readWaitingBytes();
      return keys_.take();
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (decoder_.pending() && now - lastByte_ >= decoder_.holdTime()) {
      for (std::string& key : decoder_.expire()) keys_.offer(std::move(key));
      continue;
    }
    if (deadline && now >= *deadline && polledOnce) return {};

    // How long to sleep: until the deadline, or until a held Escape is due, or for ever.
    int waitMs = -1;
    auto limit = [&](SteadyClock::time_point until) {
      const auto left = std::chrono::ceil<milliseconds>(until - now).count();
      const int ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
      waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
    };
    if (deadline) limit(*deadline);
    if (decoder_.pending()) limit(lastByte_ + decoder_.holdTime());

    pollfd fds[2] = {{eventFd_, POLLIN, 0}, {ttyFd_, POLLIN, 0}};
    const nfds_t count = inputPaused_() ? 1 : 2;
    const int ready = ::poll(fds, count, waitMs);
    polledOnce = true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (fds[0].revents != 0) {
      onEvents_();
      continue;
    }
    if (count == 2 && fds[1].revents != 0) {
      if ((fds[1].revents & POLLIN) == 0 || !readBytes()) hangUp();
    }
  }
}

LockState TerminalKeyboard::lockState() {
  if (!console_) return {};
  return consoleLockState(ttyFd_).value_or(LockState{});
}

}  // namespace acdir
