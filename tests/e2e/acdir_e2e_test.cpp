// The real program on a pseudo-terminal behind libvterm: first start in an empty directory,
// the banner, the main menu with its clock and date heading, INFORMATION and back, MAIN MENU
// without and with the suite's main program, EXIT TO DOS giving the terminal back, and keys
// typed during the banner.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using e2e::VtermHarness;
using testing::TempDir;

const std::string kDefaultLine =
    "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
    "\"Pilot Name\",15,0,\"(555) 555-5555\"\r\n";
const char* const kMenuPrompt = "Use ↑ ↓ to select ◄──┘ Choose";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

VtermHarness::Options programIn(const TempDir& dir) {
  VtermHarness::Options o;
  o.argv = {ACDIR_BINARY};
  o.workingDirectory = dir.path().string();
  return o;
}

// The date heading for the local date now: "DECEMBER  22, 2026".
std::string todaysHeading() {
  static const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                        "MAY",       "JUNE",     "JULY",     "AUGUST",
                                        "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::string(kMonths[local.tm_mon]) + "  " + std::to_string(local.tm_mday) + ", " +
         std::to_string(local.tm_year + 1900);
}

TEST(AcdirEndToEnd, FirstStartMenuInformationAndMainMenu) {
  TempDir dir;
  VtermHarness h(programIn(dir));

  // The notice, then the file with exactly the default line, then the banner.
  ASSERT_TRUE(h.waitForText("Cirrovantium      Series 8", 5s)) << h.screenText();
  EXPECT_NE(h.transcript().find("PARM.OVL File Missing, Creating Now..."), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "NVPARM.OVL"), kDefaultLine);
  EXPECT_EQ(h.row(10).find("██████   ██████"), 19u);

  // The banner dissolves into the main menu.
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 5s)) << h.screenText();
  EXPECT_TRUE(h.waitForText("NV Series 9 - ", 2s));
  std::string top = h.row(1);
  EXPECT_TRUE(std::regex_search(top, std::regex("^    ?[0-9]{1,2}:[0-9]{2}:[0-9]{2}[AP]M"))) << top;
  EXPECT_EQ(top.substr(33, 12), "Cirrovantium");
  EXPECT_EQ(top.substr(59), todaysHeading());
  EXPECT_EQ(h.row(4).substr(8), "║                     AIRCRAFT DIRECTORY                      ║");
  EXPECT_NE(h.row(5).find("\"Pilot Name\""), std::string::npos);
  EXPECT_NE(h.row(11).find(" 1  EDIT RECORDS"), std::string::npos);
  EXPECT_NE(h.row(16).find(" 6  EXIT TO DOS"), std::string::npos);
  // The highlight bar on item 1.
  EXPECT_TRUE(h.cell(11, 28).reverse || h.cell(11, 28).bg != h.cell(12, 28).bg);

  // The clock keeps ticking with no key pressed.
  std::string clock = h.row(1).substr(0, 15);
  EXPECT_TRUE(h.waitUntil([&] { return h.row(1).substr(0, 15) != clock; }, 3s));

  // INFORMATION and back.
  h.sendBytes("3");
  ASSERT_TRUE(h.waitForText("Press any key", 3s)) << h.screenText();
  EXPECT_NE(h.row(7).find("╔[ INSTALL ]═"), std::string::npos);
  EXPECT_NE(h.row(9).find("Before you can use the AIRCRAFT DIRECTORY MODULE"), std::string::npos);
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 3s));
  EXPECT_TRUE(
      h.waitUntil([&] { return h.screenText().find("Press any key") == std::string::npos; }));

  // MAIN MENU without NV.EXE: the notice on row 24 for a second, then the menu.
  h.sendBytes("4");
  ASSERT_TRUE(h.waitForRow(24, std::string(31, ' ') + "File not found.", 3s)) << h.screenText();
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 3s));
  EXPECT_TRUE(h.waitForRow(24, "", 3s));

  // MAIN MENU with a suite main program: it takes over the terminal in its ordinary state.
  writeFile(dir.path() / "NV" / "NV.EXE",
            "#!/bin/sh\necho SUITE MAIN PROGRAM\nread line\necho \"GOT:$line\"\nexit 7\n");
  std::filesystem::permissions(dir.path() / "NV" / "NV.EXE", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  h.sendBytes("4");
  ASSERT_TRUE(h.waitForText("SUITE MAIN PROGRAM", 5s)) << h.screenText();
  EXPECT_TRUE(h.modesRestored());
  h.sendBytes("hello\r");
  EXPECT_TRUE(h.waitForText("GOT:hello", 3s)) << h.screenText();
  std::optional<int> status = h.waitExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 7);  // the same process, now the suite's program
}

TEST(AcdirEndToEnd, ExitToDosLeavesABlankScreenInTheUsersBackground) {
  TempDir dir;
  const std::string file =
      "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
      "\"Biggles\",15,1,\"(555) 555-5555\"\r\n";
  writeFile(dir.path() / "NVPARM.OVL", file);
  VtermHarness h(programIn(dir));
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 6s)) << h.screenText();
  EXPECT_EQ(h.transcript().find("PARM.OVL File Missing"), std::string::npos);
  EXPECT_NE(h.row(5).find("\"Biggles\""), std::string::npos);
  int userBackground = h.cell(22, 40).bg;

  h.sendBytes("6");
  std::optional<int> status = h.waitExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(h.modesRestored());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.row(r), "") << r;
  EXPECT_NE(userBackground, -1);  // blue, not the terminal's default
  for (int r : {1, 12, 24}) EXPECT_EQ(h.cell(r, 40).bg, userBackground) << r;
  EXPECT_EQ(h.cursorRow(), 1);
  EXPECT_EQ(h.cursorColumn(), 1);
  EXPECT_EQ(readFile(dir.path() / "NVPARM.OVL"), file);
}

TEST(AcdirEndToEnd, ShellWorksAfterExit) {
  TempDir dir;
  VtermHarness::Options o = programIn(dir);
  o.argv = {"/bin/sh", "-c",
            std::string(ACDIR_BINARY) + "; stty -a | grep -o ' icanon' ; echo SHELL_OK_$((6*7))"};
  VtermHarness h(o);
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 6s)) << h.screenText();
  h.sendBytes("6");
  EXPECT_TRUE(h.waitForText("SHELL_OK_42", 5s)) << h.screenText();
  EXPECT_NE(h.screenText().find(" icanon"), std::string::npos);
  ASSERT_TRUE(h.waitExit(5s).has_value());
}

// Keys typed during the banner are thrown away by the menu's discard without a tone, a lone
// Escape last among them too: it has waited long enough to be the Escape key, not the start of
// a sequence. The bar stays on item 1.
TEST(AcdirEndToEnd, KeysTypedDuringTheBannerAreDiscardedSilentlyEscapeLastIncluded) {
  for (const std::string& typed : {std::string("\x1b"), std::string("\x1b[B\x1b[B\x1b")}) {
    SCOPED_TRACE(typed.size());
    TempDir dir;
    writeFile(dir.path() / "NVPARM.OVL", kDefaultLine);
    VtermHarness h(programIn(dir));
    ASSERT_TRUE(h.waitForText("Cirrovantium      Series 8", 5s)) << h.screenText();
    h.sendBytes(typed);
    ASSERT_TRUE(h.waitForText(kMenuPrompt, 5s)) << h.screenText();
    h.waitQuiet(300ms);
    EXPECT_EQ(h.bells(), 0);
    EXPECT_TRUE(h.cell(11, 28).reverse || h.cell(11, 28).bg != h.cell(12, 28).bg);
    h.sendBytes("6");
    ASSERT_TRUE(h.waitExit(5s).has_value());
  }
}

// A terminal with bracketed paste: a path of 21 characters pasted at the INSTALL prompt
// arrives whole (the keyboard buffer of 15 keys does not cut it), with no tone; Y then installs
// there.
TEST(AcdirEndToEnd, APathPastedAtTheInstallPromptArrivesWhole) {
  TempDir dir;
  writeFile(dir.path() / "NVPARM.OVL", kDefaultLine);
  std::filesystem::create_directories(dir.path() / "longinstalldirname");
  VtermHarness h(programIn(dir));
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 6s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("5");
  ASSERT_TRUE(h.waitForText("Please input complete path", 3s)) << h.screenText();
  h.waitQuiet(100ms);
  h.sendBytes("\x1b[200~c:\\longinstalldirname\x1b[201~");
  ASSERT_TRUE(h.waitForText("c:\\longinstalldirname►", 3s)) << h.screenText();
  h.sendBytes("\r");
  ASSERT_TRUE(h.waitForText("Ready to install C:\\LONGINSTALLDIRNAME\\", 3s)) << h.screenText();
  h.sendBytes("Y");
  ASSERT_TRUE(h.waitForText(kMenuPrompt, 10s)) << h.screenText();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "longinstalldirname" / "RECORD.IDX"));
  EXPECT_EQ(h.bells(), 0);
  h.waitQuiet(200ms);
  h.sendBytes("6");
  ASSERT_TRUE(h.waitExit(5s).has_value());
}

// TERM=dumb: the program says in one line that the terminal type cannot show its screen and
// what to set, ends with status 2 and touches neither the terminal nor a file. Under vt100,
// whose strings carry padding, nothing of it shows as text when the program ends.
TEST(AcdirEndToEnd, ADumbTerminalIsRefusedAndVt100LeavesNoPaddingBehind) {
  {
    TempDir dir;
    VtermHarness::Options o = programIn(dir);
    o.term = "dumb";
    VtermHarness h(o);
    const std::optional<int> status = h.waitExit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    EXPECT_TRUE(h.modesRestored());
    EXPECT_EQ(h.transcript(),
              "acdir: TERM=dumb cannot move the cursor or clear the screen; set TERM to your "
              "terminal's type, for example TERM=xterm-256color\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  TempDir dir;
  writeFile(dir.path() / "NVPARM.OVL", kDefaultLine);
  VtermHarness::Options o = programIn(dir);
  o.term = "vt100";
  VtermHarness h(o);
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 6s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("6");
  ASSERT_TRUE(h.waitExit(5s).has_value());
  EXPECT_EQ(h.transcript().find("$<"), std::string::npos);
  EXPECT_EQ(h.screenText().find("$<"), std::string::npos) << h.screenText();
}

}  // namespace
}  // namespace acdir
