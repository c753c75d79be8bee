// The pty + libvterm harness: process start, output pumping, key input and screen reading.
#include "tests/e2e/vterm_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"

// Runs a program on a pseudo-terminal and plays the terminal's part with libvterm, so that a test
// can type at it and read the screen back. The constructor forks a small shell process, which
// forks the program and reports over a pipe. Output travels from the pty master through pump into
// the transcript and libvterm, whose screen cell, row and screenText then read; input takes the
// opposite way through onOutput. No thread runs in the background: output, stops and the exit
// status are taken in only while pump runs, so a test has to wait through one of the wait methods
// before it looks.
extern char** environ;

namespace acdir::e2e {
namespace {

// Reads errno, so it has to be called directly after the call that failed.
std::string failure(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The environment of the program: ours, without locale overrides or a size from the
// environment, with the chosen TERM and LANG.
std::vector<std::string> environmentFor(const VtermHarness::Options& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "TERM" || name == "LANG" || name == "LC_ALL" || name == "LC_CTYPE" ||
        name == "LINES" || name == "COLUMNS" || name == "TMUX" || name == "STY") {
      continue;
    }
    // A variable given in extraEnvironment replaces the inherited one. Dropping the inherited
    // entry here keeps the name from appearing twice, as with ASAN_OPTIONS set both outside and by
    // the test.
    bool overridden = false;
    for (const std::string& extra : options.extraEnvironment) {
      overridden = overridden || std::string_view(extra).substr(0, extra.find('=')) == name;
    }
    if (overridden) continue;
    env.emplace_back(entry);
  }
  env.push_back("TERM=" + options.term);
  env.push_back("LANG=" + options.lang);
  for (const std::string& extra : options.extraEnvironment) env.push_back(extra);
  return env;
}

}  // namespace

VtermHarness::VtermHarness(Options options) {
  if (options.argv.empty()) throw std::runtime_error("no program to run");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(failure("openpty"));
  }
  // The program gets the terminal only as descriptors 0 to 2, because dup2 does not copy the
  // close-on-exec flag. Non-blocking reads on the master let pump drain it until nothing is left.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the child exists, so this is the untouched state that modesRestored compares
  // with.
  tcgetattr(slave_, &initialModes_);

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VtermHarness::onOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // With the alternate screen enabled, a program's switch to it is reported to onTermProp.
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &VtermHarness::onTermProp;
  callbacks_.bell = &VtermHarness::onBell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // The callbacks are installed first, so properties libvterm reports during the reset already
  // reach this object.
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is built before fork.
  const std::vector<std::string> env = environmentFor(options);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string directory = options.workingDirectory;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(failure("pipe"));
  // The shell stands between harness and program because stops and continues need a parent that
  // does job control. shell_ is this process; pid_ is the program's own.
  shell_ = fork();
  if (shell_ < 0) throw std::runtime_error(failure("fork"));
  if (shell_ == 0) {
    // A minimal job-control shell: it owns the terminal's session, runs the program as the
    // foreground job (so that stop signals work as under a real shell), reports the program's
    // process id and its stops and continues, and ends with the program's own status.
    ::close(report[0]);
    // Only a session leader without a controlling terminal can acquire one, so setsid has to come
    // before TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // The signal mask and ignored signals survive fork and exec. Both are reset so that the
    // program does not inherit the test runner's settings.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    ::signal(SIGTTOU, SIG_IGN);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the signal tests end programs that would dump core
    const pid_t job = fork();
    if (job < 0) _exit(125);
    if (job == 0) {
      // Parent and child both set the process group and the foreground group, so the order in
      // which they run does not matter. tcsetpgrp from a background group raises SIGTTOU, which is
      // why it is ignored until the call is done and set back to default before exec.
      setpgid(0, 0);
      tcsetpgrp(slave_, getpid());
      ::signal(SIGTTOU, SIG_DFL);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(slave_, job);
    (void)!::write(report[1], &job, sizeof job);
    while (true) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
        if (errno == EINTR) continue;
        _exit(125);
      }
      if (WIFSTOPPED(status) || WIFCONTINUED(status)) {
        const char event = WIFSTOPPED(status) ? 'S' : 'C';
        (void)!::write(report[1], &event, 1);
        continue;
      }
      // The shell dies of the same signal as the program, so waitpid in reap sees it unchanged: a
      // program ended by SIGTERM gives WIFSIGNALED with SIGTERM. The default action and an
      // unblocked signal are needed for raise to end the process.
      if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, WTERMSIG(status));
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(WTERMSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }
  }
  ::close(report[1]);
  report_ = report[0];
  pollfd first{report_, POLLIN, 0};
  // The first message on the pipe is the process id, the later ones single event bytes. The pipe
  // turns non-blocking only after this read, for reap. A failed exec is not noticed here; it shows
  // later as exit status 127, a failed chdir as 126.
  if (::poll(&first, 1, 5000) <= 0 || ::read(report_, &pid_, sizeof pid_) != sizeof pid_) {
    throw std::runtime_error("the program did not start");
  }
  fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
}

VtermHarness::~VtermHarness() {
  // Once reap has collected the shell, its process id may belong to another process, so nothing is
  // killed then. SIGKILL also ends a stopped program.
  if (shell_ > 0 && !status_) {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    ::kill(shell_, SIGKILL);
    int status = 0;
    waitpid(shell_, &status, 0);
  }
  if (report_ >= 0) ::close(report_);
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

int VtermHarness::onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermHarness*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursorShape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      self->cursorBlink_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      // Only ever set, so a brief visit to the alternate screen is still known after the program
      // has left it.
      if (value->boolean) self->altScreenSeen_ = true;
      break;
    default:
      break;
  }
  return 1;
}

int VtermHarness::onBell(void* user) {
  ++static_cast<VtermHarness*>(user)->bells_;
  return 1;
}

// libvterm's answers to the program's queries, and the keys it encodes, go to the program.
void VtermHarness::onOutput(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<VtermHarness*>(user);
  while (length > 0) {
    // The master is non-blocking and may accept only part of the bytes; the loop goes on with the
    // rest.
    const ssize_t n = ::write(self->master_, bytes, length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void VtermHarness::reap() {
  char events[16];
  ssize_t n;
  // The last event wins: "SC" read in one go leaves stopped_ false.
  while ((n = ::read(report_, events, sizeof events)) > 0) {
    for (ssize_t i = 0; i < n; ++i) stopped_ = events[i] == 'S';
  }
  if (shell_ <= 0 || status_) return;
  int status = 0;
  if (waitpid(shell_, &status, WNOHANG) == shell_) status_ = status;
}

void VtermHarness::pump(std::chrono::milliseconds wait) {
  pollfd fd{master_, POLLIN, 0};
  // The wait applies only to the first output. Whatever is there is then read without waiting, and
  // a timeout still calls reap, so exits and stops of a silent program are noticed.
  if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) {
    reap();
    return;
  }
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    transcript_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
    lastOutput_ = std::chrono::steady_clock::now();
  }
  vterm_screen_flush_damage(screen_);
  reap();
}

void VtermHarness::sendBytes(std::string_view bytes) {
  onOutput(bytes.data(), bytes.size(), this);
}

void VtermHarness::typeText(std::string_view text) {
  // Text goes out in pieces of at most 5 bytes, with a pause for the program to react: "termcheck"
  // is sent as "termc" and "heck".
  constexpr std::size_t kBatch = 5;
  for (std::size_t at = 0; at < text.size(); at += kBatch) {
    sendBytes(text.substr(at, kBatch));
    waitQuiet(30ms, 1s);
  }
}

// libvterm encodes the key according to the modes the program has set and hands the bytes to
// onOutput.
void VtermHarness::sendKey(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vterm_, key, modifiers);
}

void VtermHarness::sendChar(char32_t character, VTermModifier modifiers) {
  vterm_keyboard_unichar(vterm_, static_cast<uint32_t>(character), modifiers);
}

// Changes only the emulated screen: the program does not receive these bytes and the transcript
// does not hold them.
void VtermHarness::writeToScreen(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

bool VtermHarness::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return screenText().find(text) != std::string::npos; }, timeout);
}

bool VtermHarness::waitForRow(int r, std::string_view text, std::chrono::milliseconds timeout) {
  // The whole row has to match. row drops trailing blanks, so an expected text that ends in a
  // space never matches.
  return waitUntil([&] { return row(r) == text; }, timeout);
}

void VtermHarness::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Quiet time counts from this call, not from earlier output, so the program gets at least that
  // long to start answering. Reaching the timeout ends the wait without an error.
  lastOutput_ = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    pump(5ms);
    if (std::chrono::steady_clock::now() - lastOutput_ >= quiet) return;
  }
}

std::optional<int> VtermHarness::waitExit(std::chrono::milliseconds timeout) {
  waitUntil([&] { return status_.has_value(); }, timeout);
  // The status can arrive after pump's last read, so one more round fetches the final output.
  if (status_) pump(0ms);  // what the program wrote last
  return status_;
}

bool VtermHarness::waitStopped(std::chrono::milliseconds timeout) {
  return waitUntil([&] { return stopped_; }, timeout);
}

void VtermHarness::signal(int sig) {
  // Cleared at once rather than when the continue event arrives, so that a following waitStopped
  // does not return on the old stop.
  if (sig == SIGCONT) stopped_ = false;
  ::kill(pid_, sig);
}

void VtermHarness::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulated screen is resized before the ioctl, which sends SIGWINCH to the foreground job,
  // so the redraw meets the new size.
  vterm_set_size(vterm_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

termios VtermHarness::modes() const {
  termios t{};
  // Works after the program has ended too, because the harness keeps its own slave descriptor
  // open.
  tcgetattr(slave_, &t);
  return t;
}

bool VtermHarness::modesRestored() const {
  const termios now = modes();
  return now.c_iflag == initialModes_.c_iflag && now.c_oflag == initialModes_.c_oflag &&
         now.c_lflag == initialModes_.c_lflag && now.c_cflag == initialModes_.c_cflag &&
         std::memcmp(now.c_cc, initialModes_.c_cc, sizeof now.c_cc) == 0;
}

VtermCell VtermHarness::cell(int r, int column) const {
  VTermScreenCell c{};
  // Callers count from 1, libvterm from 0: cell(18, 1) reads position {17, 0}.
  vterm_screen_get_cell(screen_, VTermPos{r - 1, column - 1}, &c);
  VtermCell out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
    out.text += utf8Of(static_cast<char32_t>(c.chars[i]));
  }
  // An empty cell counts as a blank, so the text in row keeps its columns.
  if (out.text.empty()) out.text.push_back(' ');
  // Gives the palette index, or -1 for the terminal's default colour, which is tested first so
  // that it is not taken for a palette entry.
  auto index = [](const VTermColor& colour, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
      return -1;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
    return -2;  // a direct RGB colour
  };
  out.fg = index(c.fg, false);
  out.bg = index(c.bg, true);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

std::string VtermHarness::row(int r) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string out;
  for (int column = 1; column <= columns; ++column) out += cell(r, column).text;
  const std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

std::string VtermHarness::screenText() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string out;
  // Rows are joined by line ends, so waitForText does not find a text that wraps from one row to
  // the next.
  for (int r = 1; r <= rows; ++r) out += row(r) + "\n";
  return out;
}

int VtermHarness::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

int VtermHarness::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

}  // namespace acdir::e2e
