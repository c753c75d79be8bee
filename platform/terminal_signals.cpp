// Async-signal-safe terminal restoration and the self-pipe for resize and continue events.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace acdir {
namespace {

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGFPE, SIGPIPE};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kResetCapacity = 512;

// Everything below is written only while the handlers are inactive or not installed.
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
int gTtyFd = -1;
int gPipe[2] = {-1, -1};
termios gUserModes{};
termios gProgramModes{};
char gReset[kResetCapacity];
std::size_t gResetLength = 0;
bool gConsole = false;  // a Linux console, whose speaker may be sounding
bool gInstalled = false;
bool gAtExitRegistered = false;
struct sigaction gPrevious[NSIG];
bool gHandled[NSIG];

void writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void setResetBytes(std::string_view bytes) {
  gResetLength = bytes.size() < kResetCapacity ? bytes.size() : kResetCapacity;
  if (gResetLength > 0) std::memcpy(gReset, bytes.data(), gResetLength);
}

// Async-signal-safe: the reset sequences, then the user's modes.
void restoreTerminal() {
  if (!gActive) return;
  if (gConsole) ioctl(gTtyFd, KIOCSOUND, 0);
  writeAll(gTtyFd, gReset, gResetLength);
  tcsetattr(gTtyFd, TCSANOW, &gUserModes);
}

void notify() {
  const char byte = 'e';
  const int saved = errno;
  (void)!::write(gPipe[1], &byte, 1);  // a full pipe already holds a wake-up
  errno = saved;
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onFatal(int sig, siginfo_t* info, void*) {
  restoreTerminal();
  gActive = 0;
  // Hand the signal on to what was there before (the default action, or a sanitizer's report).
  sigaction(sig, &gPrevious[sig], nullptr);
  const bool fault =
      (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) && info != nullptr && info->si_code > 0;
  // A real fault happens again when the handler returns, now with its true context.
  if (fault) return;
  unblock(sig);
  raise(sig);
}

void onStop(int sig);

void installHandler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void onStop(int sig) {
  const int saved = errno;
  const bool wasActive = gActive != 0;
  restoreTerminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  unblock(sig);
  raise(sig);  // the process stops here until SIGCONT
  installHandler(sig, onStop);
  if (wasActive && gActive) {
    tcsetattr(gTtyFd, TCSANOW, &gProgramModes);
    gContinued = 1;
    notify();
  }
  errno = saved;
}

void onContinue(int) {
  const int saved = errno;
  if (gActive) {
    tcsetattr(gTtyFd, TCSANOW, &gProgramModes);
    gContinued = 1;
    notify();
  }
  errno = saved;
}

void onResize(int) {
  gResized = 1;
  notify();
}

void restoreAtExit() {
  TerminalSignals::restoreNow();
}

}  // namespace

void TerminalSignals::install(int ttyFd, const termios& userModes, std::string_view resetBytes) {
  if (gInstalled) throw std::runtime_error("the terminal signal handlers are already installed");
  gActive = 0;
  gTtyFd = ttyFd;
  char keyboardType = 0;
  gConsole = ioctl(ttyFd, KDGKBTYPE, &keyboardType) == 0;
  gUserModes = userModes;
  gProgramModes = userModes;
  setResetBytes(resetBytes);
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  auto take = [](int sig, void (*handler)(int)) {
    sigaction(sig, nullptr, &gPrevious[sig]);
    gHandled[sig] = gPrevious[sig].sa_handler != SIG_IGN;
    if (gHandled[sig]) installHandler(sig, handler);
  };
  for (int sig : kFatalSignals) {
    sigaction(sig, nullptr, &gPrevious[sig]);
    gHandled[sig] = gPrevious[sig].sa_handler != SIG_IGN;
    if (!gHandled[sig]) continue;
    struct sigaction action {};
    action.sa_sigaction = onFatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
  take(SIGTSTP, onStop);
  take(SIGCONT, onContinue);
  take(SIGWINCH, onResize);
  if (!gAtExitRegistered) {
    std::atexit(restoreAtExit);
    gAtExitRegistered = true;
  }
  gInstalled = true;
}

void TerminalSignals::uninstall() {
  if (!gInstalled) return;
  gActive = 0;
  auto give = [](int sig) {
    if (gHandled[sig]) sigaction(sig, &gPrevious[sig], nullptr);
    gHandled[sig] = false;
  };
  for (int sig : kFatalSignals) give(sig);
  for (int sig : kOtherSignals) give(sig);
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gTtyFd = -1;
  gInstalled = false;
}

void TerminalSignals::activate(const termios& programModes, std::string_view resetBytes) {
  gActive = 0;
  gProgramModes = programModes;
  setResetBytes(resetBytes);
  gActive = 1;
}

void TerminalSignals::deactivate() {
  gActive = 0;
}

int TerminalSignals::eventFd() {
  return gPipe[0];
}

TerminalSignals::Events TerminalSignals::takeEvents() {
  char buffer[64];
  while (gPipe[0] >= 0 && ::read(gPipe[0], buffer, sizeof buffer) > 0) {
  }
  Events events;
  events.resized = gResized != 0;
  events.continued = gContinued != 0;
  gResized = 0;
  gContinued = 0;
  return events;
}

void TerminalSignals::restoreNow() {
  restoreTerminal();
  gActive = 0;
}

}  // namespace acdir
