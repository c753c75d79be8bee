// End-to-end tests of the terminal backend: acdir-termcheck on a pty behind libvterm. Keys as
// the terminals really send them, under several TERM values; glyphs, colours and the cursor as a
// person sees them; the terminal given back after a normal end, after fatal signals, across a
// stop and continue, a resize below 80 x 25, and a hand-over to a cooked-mode program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/vterm_harness.h"

namespace acdir::e2e {
namespace {

const std::string kEsc = "\x1b";

VtermHarness::Options termcheck(std::string term, std::string lang = "C.UTF-8") {
  VtermHarness::Options options;
  options.argv = {ACDIR_TERMCHECK_PATH};
  options.term = std::move(term);
  options.lang = std::move(lang);
  // In the sanitizer build, let the program's own handlers see faults before the report.
  options.extraEnvironment = {"ASAN_OPTIONS=allow_user_segv_handler=1"};
  return options;
}

// Starts termcheck and waits for its first whole frame.
void waitReady(VtermHarness& vt) {
  ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << vt.screenText();
  vt.waitQuiet();
}

void quitAndCheckRestored(VtermHarness& vt) {
  vt.sendBytes("q");
  const std::optional<int> status = vt.waitExit();
  ASSERT_TRUE(status.has_value()) << "termcheck did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  EXPECT_TRUE(vt.modesRestored());
  EXPECT_TRUE(vt.cursorVisible());
}

// --- Keys as each terminal sends them ---

struct KeyBytes {
  const char* key;
  std::string bytes;
  const char* codes;  // what termcheck shows
};

struct TerminalCase {
  const char* term;
  std::vector<KeyBytes> keys;
};

// The keys every terminal sends alike.
std::vector<KeyBytes> commonKeys() {
  return {
      {"F10", kEsc + "[21~", "0 68"},
      {"Ctrl+Left", kEsc + "[1;5D", "0 115"},
      {"Ctrl+Right", kEsc + "[1;5C", "0 116"},
      {"PgUp", kEsc + "[5~", "0 73"},
      {"PgDn", kEsc + "[6~", "0 81"},
      {"Ins", kEsc + "[2~", "0 82"},
      {"Del", kEsc + "[3~", "0 83"},
      {"Escape", kEsc, "27"},
      {"Ctrl+C", "\x03", "3"},
      {"Backspace", "\x7f", "8"},
      {"Tab", "\t", "9"},
      {"Enter", "\r", "13"},
  };
}

TerminalCase withCommon(const char* term, std::vector<KeyBytes> own) {
  std::vector<KeyBytes> keys = commonKeys();
  keys.insert(keys.end(), own.begin(), own.end());
  return {term, keys};
}

std::vector<TerminalCase> terminalCases() {
  return {
      withCommon("xterm-256color", {{"F1", kEsc + "OP", "201"},
                                    {"Home", kEsc + "[H", "0 71"},
                                    {"End", kEsc + "[F", "0 79"},
                                    {"Ctrl+End", kEsc + "[1;5F", "0 117"}}),
      // tmux sends its own Home and End, whatever the outer terminal sent.
      withCommon("tmux-256color", {{"F1", kEsc + "OP", "201"},
                                   {"Home", kEsc + "[1~", "0 71"},
                                   {"End", kEsc + "[4~", "0 79"},
                                   {"Ctrl+End", kEsc + "[1;5F", "0 117"}}),
      withCommon("screen-256color", {{"F1", kEsc + "OP", "201"},
                                     {"Home", kEsc + "[1~", "0 71"},
                                     {"End", kEsc + "[4~", "0 79"},
                                     {"Ctrl+End", kEsc + "[4;5~", "0 117"}}),
      withCommon("linux", {{"F1", kEsc + "[[A", "201"},
                           {"F5", kEsc + "[[E", "205"},
                           {"Home", kEsc + "[1~", "0 71"},
                           {"End", kEsc + "[4~", "0 79"},
                           {"Ctrl+End", kEsc + "[1;5F", "0 117"}}),
      withCommon("rxvt-unicode-256color", {{"F1", kEsc + "[11~", "201"},
                                           {"Home", kEsc + "[7~", "0 71"},
                                           {"End", kEsc + "[8~", "0 79"},
                                           {"Ctrl+Left", kEsc + "Od", "0 115"},
                                           {"Ctrl+End", kEsc + "[8^", "0 117"}}),
      withCommon("putty-256color", {{"F1", kEsc + "[11~", "201"},
                                    {"Home", kEsc + "[1~", "0 71"},
                                    {"End", kEsc + "[4~", "0 79"},
                                    {"Ctrl+End", kEsc + "[1;5F", "0 117"}}),
  };
}

class TermcheckKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TermcheckKeys, KeysArriveAsPcCodesAndTheTerminalIsRestored) {
  const TerminalCase& c = GetParam();
  VtermHarness vt(termcheck(c.term));
  waitReady(vt);
  int n = 0;
  for (const KeyBytes& k : c.keys) {
    vt.sendBytes(k.bytes);
    const std::string expected = "KEY " + std::to_string(++n) + " " + k.codes;
    ASSERT_TRUE(vt.waitForRow(24, expected, 3s))
        << c.term << " " << k.key << ": row 24 shows \"" << vt.row(24) << "\"";
  }
  EXPECT_FALSE(vt.modesRestored()) << "the program should run in raw mode";
  quitAndCheckRestored(vt);
  // The last screen stays, on the main screen, with the cursor at the screen cursor's row.
  EXPECT_FALSE(vt.everUsedAlternateScreen());
  EXPECT_EQ(vt.row(20), "termcheck ready");
  EXPECT_EQ(vt.cursorRow(), 22);
  EXPECT_EQ(vt.cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TermcheckKeys, ::testing::ValuesIn(terminalCases()),
                         [](const ::testing::TestParamInfo<TerminalCase>& param) {
                           std::string name = param.param.term;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The same keys typed through libvterm's own keyboard encoder (xterm sequences, following the
// cursor-key mode the program left the terminal in).
TEST(TermcheckTest, KeysFromLibvtermKeyboard) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  struct {
    VTermKey key;
    VTermModifier mod;
    const char* codes;
  } const keys[] = {
      {static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)), VTERM_MOD_NONE, "201"},
      {static_cast<VTermKey>(VTERM_KEY_FUNCTION(9)), VTERM_MOD_NONE, "209"},
      {static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)), VTERM_MOD_NONE, "0 68"},
      {VTERM_KEY_LEFT, VTERM_MOD_CTRL, "0 115"},
      {VTERM_KEY_RIGHT, VTERM_MOD_CTRL, "0 116"},
      {VTERM_KEY_END, VTERM_MOD_CTRL, "0 117"},
      {VTERM_KEY_HOME, VTERM_MOD_NONE, "0 71"},
      {VTERM_KEY_END, VTERM_MOD_NONE, "0 79"},
      {VTERM_KEY_PAGEUP, VTERM_MOD_NONE, "0 73"},
      {VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE, "0 81"},
      {VTERM_KEY_INS, VTERM_MOD_NONE, "0 82"},
      {VTERM_KEY_DEL, VTERM_MOD_NONE, "0 83"},
      {VTERM_KEY_UP, VTERM_MOD_NONE, "0 72"},
      {VTERM_KEY_DOWN, VTERM_MOD_NONE, "0 80"},
      {VTERM_KEY_ESCAPE, VTERM_MOD_NONE, "27"},
      {VTERM_KEY_BACKSPACE, VTERM_MOD_NONE, "8"},
      {VTERM_KEY_TAB, VTERM_MOD_NONE, "9"},
      {VTERM_KEY_ENTER, VTERM_MOD_NONE, "13"},
  };
  int n = 0;
  for (const auto& k : keys) {
    const std::size_t before = vt.transcript().size();
    vt.sendKey(k.key, k.mod);
    const std::string expected = "KEY " + std::to_string(++n) + " " + k.codes;
    ASSERT_TRUE(vt.waitForRow(24, expected, 3s)) << expected << ": \"" << vt.row(24) << "\"";
    vt.waitQuiet();
    EXPECT_LT(vt.transcript().size() - before, 120u) << "only the changed cells are sent";
  }
  vt.sendChar('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(vt.waitForRow(24, "KEY " + std::to_string(++n) + " 3", 3s)) << vt.row(24);
  vt.sendChar(U'é');
  ASSERT_TRUE(vt.waitForRow(24, "KEY " + std::to_string(++n) + " 130", 3s)) << vt.row(24);
  quitAndCheckRestored(vt);
}

// The processor time a process has used, in clock ticks (user and system).
long cpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // Fields after the command name: state, ppid, pgrp, session, tty, tpgid, flags, minflt,
  // cminflt, majflt, cmajflt, utime, stime.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return user + system;
}

TEST(TermcheckTest, WaitingForAKeyUsesNoProcessorTime) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  const long before = cpuTicks(vt.pid());
  vt.pump(600ms);
  EXPECT_LE(cpuTicks(vt.pid()) - before, 2) << "the key wait must block, not spin";
  quitAndCheckRestored(vt);
}

// --- Glyphs, colours and cursor ---

struct ScreenCase {
  const char* term;
  bool sixteenColours;
};

class TermcheckScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TermcheckScreen, GlyphsColoursAndCursorAsSeen) {
  const ScreenCase& c = GetParam();
  VtermHarness vt(termcheck(c.term));
  waitReady(vt);
  auto glyph = [&](int code) { return vt.cell(1 + code / 32, 1 + code % 32).text; };
  EXPECT_EQ(glyph(0), " ");
  EXPECT_EQ(glyph(1), "☺");
  EXPECT_EQ(glyph(24), "↑");
  EXPECT_EQ(glyph(16), "►");
  EXPECT_EQ(glyph(127), "⌂");
  EXPECT_EQ(glyph(65), "A");
  EXPECT_EQ(glyph(130), "é");
  EXPECT_EQ(glyph(196), "─");
  EXPECT_EQ(glyph(201), "╔");
  EXPECT_EQ(glyph(219), "█");
  EXPECT_EQ(glyph(254), "■");
  EXPECT_EQ(vt.row(1), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");

  // Colour grid: background b on row 10 + b, foreground f at column 2 + 3f.
  auto at = [&](int fg, int bg) { return vt.cell(10 + bg, 2 + fg * 3); };
  EXPECT_EQ(at(1, 0).text, "1");
  EXPECT_EQ(at(1, 0).fg, 4) << "PC blue is ANSI colour 4";
  EXPECT_EQ(at(4, 0).fg, 1) << "PC red is ANSI colour 1";
  EXPECT_EQ(at(6, 0).fg, 3) << "PC brown is ANSI colour 3";
  EXPECT_EQ(at(3, 0).fg, 6) << "PC cyan is ANSI colour 6";
  EXPECT_EQ(at(14, 1).bg, 4) << "PC background 1 is blue";
  EXPECT_EQ(at(0, 7).bg, 7);
  EXPECT_EQ(at(0, 7).fg, 0);
  if (c.sixteenColours) {
    EXPECT_EQ(at(9, 0).fg, 12) << "light blue";
    EXPECT_EQ(at(14, 1).fg, 11) << "yellow";
    EXPECT_FALSE(at(14, 1).bold);
  } else {
    // Eight colours: the bright half is bold over the dark colour.
    EXPECT_EQ(at(9, 0).fg, 4);
    EXPECT_TRUE(at(9, 0).bold);
    EXPECT_EQ(at(14, 1).fg, 3);
    EXPECT_TRUE(at(14, 1).bold);
    EXPECT_FALSE(at(1, 0).bold);
  }
  const VtermCell blink = vt.cell(18, 1);
  EXPECT_EQ(blink.text, "B");
  EXPECT_TRUE(blink.blink);
  EXPECT_EQ(blink.bg, 4);

  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 22);
  EXPECT_EQ(vt.cursorColumn(), 1);
  if (std::string(c.term) != "linux") {
    EXPECT_EQ(vt.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  }
  quitAndCheckRestored(vt);
  if (std::string(c.term) != "linux") {
    EXPECT_EQ(vt.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK) << "the terminal's default shape";
  }
  EXPECT_EQ(vt.transcript().find(kEsc + "[?1049h"), std::string::npos);
  EXPECT_EQ(vt.transcript().find(kEsc + "[2 q"), std::string::npos)
      << "the cursor is reset to the default, not to a steady block";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TermcheckScreen,
                         ::testing::Values(ScreenCase{"xterm-256color", true},
                                           ScreenCase{"tmux-256color", true},
                                           ScreenCase{"screen-256color", true},
                                           ScreenCase{"linux", false}),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                           std::string name = param.param.term;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(TermcheckTest, WithoutUtf8LocaleLineDrawingAndAsciiStandIns) {
  VtermHarness vt(termcheck("xterm-256color", "C"));
  waitReady(vt);
  auto glyph = [&](int code) { return vt.cell(1 + code / 32, 1 + code % 32).text; };
  EXPECT_EQ(glyph(196), "─");
  EXPECT_EQ(glyph(179), "│");
  EXPECT_EQ(glyph(218), "┌");
  EXPECT_EQ(glyph(201), "┌") << "double lines fall back to single ones";
  EXPECT_EQ(glyph(65), "A");
  EXPECT_EQ(glyph(130), "?");
  quitAndCheckRestored(vt);
}

TEST(TermcheckTest, UnknownTerminalFallsBackToXterm) {
  VtermHarness vt(termcheck("no-such-terminal-type"));
  waitReady(vt);
  EXPECT_EQ(vt.cell(1, 2).text, "☺");
  EXPECT_EQ(vt.cell(10, 5).fg, 4);
  quitAndCheckRestored(vt);
}

// --- Every way out gives the terminal back ---

class TermcheckSignals : public ::testing::TestWithParam<int> {};

TEST_P(TermcheckSignals, FatalSignalRestoresTheTerminal) {
  const int sig = GetParam();
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  ASSERT_FALSE(vt.modesRestored());
  vt.signal(sig);
  const std::optional<int> status = vt.waitExit();
  ASSERT_TRUE(status.has_value()) << "termcheck did not end on signal " << sig;
  EXPECT_TRUE(vt.modesRestored());
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  if (vt.transcript().find("Sanitizer") != std::string::npos) {
    // The sanitizer build: the signal went on to the sanitizer, which reported and failed.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "status " << *status;
    return;
  }
  EXPECT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
  if (WIFSIGNALED(*status)) {
    EXPECT_EQ(WTERMSIG(*status), sig);
  }
  EXPECT_EQ(vt.row(20), "termcheck ready") << "the screen stays";
}

INSTANTIATE_TEST_SUITE_P(Signals, TermcheckSignals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV,
                                           SIGBUS, SIGFPE, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

TEST(TermcheckTest, CrashRestoresTheTerminal) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  vt.sendBytes("!");
  const std::optional<int> status = vt.waitExit();
  ASSERT_TRUE(status.has_value());
  // SIGSEGV, or a sanitizer's report and a failure status in the sanitizer build.
  EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) ||
              (WIFEXITED(*status) && WEXITSTATUS(*status) != 0))
      << "status " << *status;
  EXPECT_TRUE(vt.modesRestored());
  EXPECT_TRUE(vt.cursorVisible());
}

TEST(TermcheckTest, StopAndContinueGiveBackAndRetakeTheTerminal) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  vt.signal(SIGTSTP);
  ASSERT_TRUE(vt.waitStopped());
  vt.pump(10ms);
  EXPECT_TRUE(vt.modesRestored()) << "stopped: the shell gets its modes back";
  EXPECT_TRUE(vt.cursorVisible());
  // The shell writes over the screen while the program is stopped.
  vt.writeToScreen(kEsc + "[H" + kEsc + "[2J$ fg\r\n");
  ASSERT_NE(vt.row(20), "termcheck ready");
  vt.signal(SIGCONT);
  ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << "redrawn after the continue";
  EXPECT_FALSE(vt.modesRestored()) << "raw mode again";
  EXPECT_EQ(vt.cell(1, 2).text, "☺");
  vt.sendBytes(kEsc + "[2~");
  ASSERT_TRUE(vt.waitForRow(24, "KEY 1 0 82"));
  quitAndCheckRestored(vt);
}

TEST(TermcheckTest, SmallTerminalShowsANoticeUntilEnlarged) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  vt.resize(20, 70);
  ASSERT_TRUE(vt.waitForText("Please enlarge the terminal to 80 x 25")) << vt.screenText();
  vt.waitQuiet();
  EXPECT_EQ(vt.screenText().find("termcheck ready"), std::string::npos);
  // Keys typed meanwhile wait until the screen is back.
  vt.sendBytes("x");
  vt.resize(25, 80);
  ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << vt.screenText();
  ASSERT_TRUE(vt.waitForRow(24, "KEY 1 120"));
  EXPECT_EQ(vt.cell(1, 2).text, "☺");
  EXPECT_EQ(vt.screenText().find("Please enlarge"), std::string::npos);
  quitAndCheckRestored(vt);
}

TEST(TermcheckTest, StartingInASmallTerminalWaitsForItToGrow) {
  VtermHarness::Options options = termcheck("tmux-256color");
  options.rows = 24;
  VtermHarness vt(options);
  ASSERT_TRUE(vt.waitForText("Please enlarge the terminal to 80 x 25 (now 80 x 24)"))
      << vt.screenText();
  vt.resize(30, 100);
  ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << vt.screenText();
  EXPECT_EQ(vt.cell(7, 10).text, "╔");
  quitAndCheckRestored(vt);
}

TEST(TermcheckTest, SuspendGivesACookedTerminalAndResumeTakesItBack) {
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  vt.sendBytes("z");
  ASSERT_TRUE(vt.waitForText("SUSPENDED, type a line:")) << vt.screenText();
  EXPECT_TRUE(vt.modesRestored());
  EXPECT_TRUE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(vt.row(20), "termcheck ready") << "the last screen stays while another program runs";
  vt.sendBytes("hello\r");
  ASSERT_TRUE(vt.waitForRow(23, "RESUMED hello")) << vt.screenText();
  EXPECT_FALSE(vt.modesRestored());
  EXPECT_EQ(vt.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  vt.sendBytes("\t");
  ASSERT_TRUE(vt.waitForRow(24, "KEY 1 9"));
  quitAndCheckRestored(vt);
}

// Terminals whose descriptions carry padding ("$<5>" in vt100's cursor addressing and "$<2>"
// in its sgr0) or none: nothing of it reaches the screen as text, through a stop and continue,
// a suspend and resume, the end, or a fatal signal's reset.
class TermcheckPadding : public ::testing::TestWithParam<const char*> {};

TEST_P(TermcheckPadding, NoTerminfoPaddingIsSentAsText) {
  {
    VtermHarness vt(termcheck(GetParam()));
    waitReady(vt);
    vt.signal(SIGTSTP);
    ASSERT_TRUE(vt.waitStopped());
    vt.signal(SIGCONT);
    ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << vt.screenText();
    vt.sendBytes("z");
    ASSERT_TRUE(vt.waitForText("SUSPENDED, type a line:")) << vt.screenText();
    vt.sendBytes("x\r");
    ASSERT_TRUE(vt.waitForRow(23, "RESUMED x")) << vt.screenText();
    quitAndCheckRestored(vt);
    EXPECT_EQ(vt.transcript().find("$<"), std::string::npos) << vt.transcript();
  }
  VtermHarness vt(termcheck(GetParam()));
  waitReady(vt);
  vt.signal(SIGTERM);
  ASSERT_TRUE(vt.waitExit().has_value());
  EXPECT_TRUE(vt.modesRestored());
  EXPECT_EQ(vt.transcript().find("$<"), std::string::npos) << vt.transcript();
}

INSTANTIATE_TEST_SUITE_P(Terminals, TermcheckPadding,
                         ::testing::Values("vt100", "linux", "screen", "xterm", "tmux-256color"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Bracketed paste where the terminal has it: turned on at the start and again after a stop,
// off at every hand-back; a paste is one key with its text, the keys after it keys again.
TEST(TermcheckTest, BracketedPasteIsOnWhileTheProgramHasTheTerminal) {
  const std::string on = kEsc + "[?2004h";
  const std::string off = kEsc + "[?2004l";
  VtermHarness vt(termcheck("xterm-256color"));
  waitReady(vt);
  EXPECT_NE(vt.transcript().find(on), std::string::npos);
  vt.sendBytes(kEsc + "[200~c:\\longinstalldirname\r\nnext" + kEsc + "[201~");
  ASSERT_TRUE(vt.waitForRow(24, "PASTE 1 [c:\\longinstalldirname|next]")) << vt.screenText();
  vt.sendBytes("x");
  ASSERT_TRUE(vt.waitForRow(24, "KEY 2 120")) << vt.screenText();
  vt.signal(SIGTSTP);
  ASSERT_TRUE(vt.waitStopped());
  vt.pump(10ms);
  EXPECT_GT(vt.transcript().rfind(off), vt.transcript().rfind(on));
  vt.writeToScreen(kEsc + "[H" + kEsc + "[2J$ fg\r\n");
  vt.signal(SIGCONT);
  ASSERT_TRUE(vt.waitForRow(20, "termcheck ready")) << vt.screenText();
  EXPECT_GT(vt.transcript().rfind(on), vt.transcript().rfind(off));
  quitAndCheckRestored(vt);
  EXPECT_GT(vt.transcript().rfind(off), vt.transcript().rfind(on));

  // A fatal signal's reset turns it off too; a terminal without it is never sent it.
  VtermHarness killed(termcheck("xterm-256color"));
  waitReady(killed);
  killed.signal(SIGTERM);
  ASSERT_TRUE(killed.waitExit().has_value());
  EXPECT_GT(killed.transcript().rfind(off), killed.transcript().rfind(on));
  VtermHarness plain(termcheck("vt100"));
  waitReady(plain);
  EXPECT_EQ(plain.transcript().find(on), std::string::npos);
  quitAndCheckRestored(plain);
}

// A terminal type that cannot address the cursor or clear the screen is refused before the
// terminal is touched: one line that names TERM, status 2, the modes as they were.
TEST(TermcheckTest, ATerminalThatCannotShowTheScreenIsRefusedUntouched) {
  for (const char* term : {"dumb", "lpr"}) {
    SCOPED_TRACE(term);
    VtermHarness vt(termcheck(term));
    const std::optional<int> status = vt.waitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "status " << *status;
    EXPECT_TRUE(vt.modesRestored());
    const std::string said = vt.transcript();
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;  // nothing but the line
    EXPECT_NE(said.find(std::string("TERM=") + term), std::string::npos) << said;
    EXPECT_NE(said.find("set TERM to your terminal's type"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace acdir::e2e
