// Raw terminal input with poll(), the Escape hold and the lock states.
#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/key_codes.h"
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

bool TerminalKeyboard::readBytes(SteadyClock::time_point arrived) {
  char buffer[512];
  while (true) {
    const ssize_t n = ::read(ttyFd_, buffer, sizeof buffer);
    if (n > 0) {
      lastByte_ = arrived;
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

bool TerminalKeyboard::readWaitingBytes() {
  bool any = false;
  while (true) {
    pollfd fd{ttyFd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      quietSince_ = SteadyClock::now();
      return any;
    }
    // These bytes came while the program was not waiting for them, at the earliest when the
    // terminal was last seen quiet: the Escape hold counts from then, so that a lone Escape
    // typed while the program was busy is a key by the time the program looks.
    if ((fd.revents & POLLIN) == 0 || !readBytes(quietSince_)) hangUp();
    any = true;
  }
}

void TerminalKeyboard::hangUp() {
  TerminalSignals::restoreNow();
  std::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // SIGHUP is ignored: leave all the same
}

std::string TerminalKeyboard::readKey(std::optional<milliseconds> timeout) {
  // Asked within this frame already, and nothing came then: no key can be read yet.
  if (timeout && timeout->count() == 0 && keys_.empty() && !decoder_.pending() &&
      SteadyClock::now() - quietSince_ < kPollEvery) {
    return {};
  }
  const bool timed = timeout.has_value();
  const SteadyClock::time_point deadline = SteadyClock::now() + timeout.value_or(milliseconds(0));
  bool polledOnce = false;
  while (true) {
    if (!keys_.empty()) {
      // Keys that came meanwhile join the buffer (or are dropped) before this one leaves it.
      if (!inputPaused_()) readWaitingBytes();
      std::string key = keys_.take();
      pasted_.clear();
      if (key.size() >= keys::kPaste.size() && key.starts_with(keys::kPaste)) {
        pasted_ = key.substr(keys::kPaste.size());
        key = keys::kPaste;
      }
      return key;
    }
    // What has come is read before a held Escape is judged: it may be the rest of a sequence.
    if (!inputPaused_() && readWaitingBytes()) continue;
    const SteadyClock::time_point now = SteadyClock::now();
    if (decoder_.pending() && now - lastByte_ >= decoder_.holdTime()) {
      for (std::string& key : decoder_.expire()) keys_.offer(std::move(key));
      continue;
    }
    if (timed && now >= deadline && polledOnce) return {};

    // How long to sleep: until the deadline, or until a held Escape is due, or for ever.
    int waitMs = -1;
    auto limit = [&](SteadyClock::time_point until) {
      const auto left = std::chrono::ceil<milliseconds>(until - now).count();
      const int ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
      waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
    };
    if (timed) limit(deadline);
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
      // The wait began with nothing to read (just looked), so these bytes arrived now.
      if ((fds[1].revents & POLLIN) == 0 || !readBytes(SteadyClock::now())) hangUp();
    } else if (count == 2) {
      quietSince_ = SteadyClock::now();
    }
  }
}

LockState TerminalKeyboard::lockState() {
  if (!console_) return {};
  return consoleLockState(ttyFd_).value_or(LockState{});
}

}  // namespace acdir
