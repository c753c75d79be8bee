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
        keys_.push_back(std::move(key));
      }
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // end of file or an error: the terminal has hung up
  }
}

std::string TerminalKeyboard::readKey(std::optional<milliseconds> timeout) {
  const std::optional<SteadyClock::time_point> deadline =
      timeout ? std::optional(SteadyClock::now() + *timeout) : std::nullopt;
  bool polledOnce = false;
  while (true) {
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (decoder_.pending() && now - lastByte_ >= decoder_.holdTime()) {
      for (std::string& key : decoder_.expire()) keys_.push_back(std::move(key));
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
      if ((fds[1].revents & POLLIN) == 0 || !readBytes()) {
        // The terminal went away under the program: end as a hang-up does.
        TerminalSignals::restoreNow();
        std::raise(SIGHUP);
        std::_Exit(128 + SIGHUP);  // SIGHUP is ignored: leave all the same
      }
    }
  }
}

LockState TerminalKeyboard::lockState() {
  if (!console_) return {};
  return consoleLockState(ttyFd_).value_or(LockState{});
}

}  // namespace acdir
