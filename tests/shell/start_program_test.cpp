// Whole runs through startProgram on the headless backend: first start in an empty directory,
// a later start, the exit, the fatal end of a broken parameter file, and the lock texts.
#include "shell/start_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/key_codes.h"
#include "shell/program_state.h"
#include "tests/support/scenario.h"
#include "tests/support/unprivileged.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using testing::RunEnd;
using testing::Scenario;

const std::string kDefaultLine =
    "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
    "\"Pilot Name\",15,0,\"(555) 555-5555\"\r\n";

// Keys typed at the main menu, after the banner.
void atMenu(Scenario& s, std::initializer_list<std::string> keys) {
  s.backend.pushDelay(milliseconds(5));
  s.backend.pushKeys(keys);
}

TEST(StartProgram, FirstRunInAnEmptyDirectory) {
  Scenario s;
  s.backend.recordFrames(true);
  atMenu(s, {"6"});
  EXPECT_EQ(s.run([&] { startProgram(s.p()); }), RunEnd::kProgramExit);
  EXPECT_EQ(s.exitStatus, 0);
  EXPECT_EQ(s.readHostFile("NVPARM.OVL"), kDefaultLine);

  // The banner came up in bright white on black, then the menu.
  bool banner = false;
  bool menu = false;
  for (const ScreenImage& f : s.backend.frames()) {
    banner |= f.at(18, 28).ch == 'C' && f.at(18, 28).attribute == attributeOf(15, 0);
    menu |= f.at(4, 31).ch == 'A' && f.at(1, 60).ch == 'D';
  }
  EXPECT_TRUE(banner);
  EXPECT_TRUE(menu);

  // EXIT TO DOS leaves a blank screen in the user's background, the cursor at the top.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.rowUtf8(r), "") << r;
  EXPECT_EQ(s.attributeAt(12, 40), attributeOf(15, 0));
  EXPECT_EQ(s.console().cursorRow(), 1);
  EXPECT_EQ(s.console().cursorColumn(), 1);
  EXPECT_EQ(s.console().windowTop(), 1);
  EXPECT_EQ(s.console().windowBottom(), 24);
  EXPECT_EQ(s.backend.lastFrame().at(11, 32).ch, ' ');

  // The state start-up prepared.
  EXPECT_TRUE(static_cast<bool>(s.p().errorTrap));
  EXPECT_EQ(s.p().dates.monthNames[3], "MARCH");
  EXPECT_EQ(s.p().error.errorCode, 0);
  EXPECT_EQ(s.p().error.errorLocation, 0);
}

TEST(StartProgram, LaterRunReadsTheFileAndUsesItsColours) {
  Scenario s;
  const std::string file =
      "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
      "\"Biggles\",14,1,\"(555) 555-5555\"\r\n";
  s.writeHostFile("NVPARM.OVL", file);
  atMenu(s, {"6"});
  EXPECT_EQ(s.run([&] { startProgram(s.p()); }), RunEnd::kProgramExit);
  EXPECT_EQ(s.p().parameters.pilotName, "Biggles");
  EXPECT_EQ(s.readHostFile("NVPARM.OVL"), file);  // not rewritten
  EXPECT_EQ(s.attributeAt(12, 40), attributeOf(14, 1));
  EXPECT_EQ(s.attributeAt(25, 80), attributeOf(14, 1));
}

TEST(StartProgram, ParameterFileEndingEarlyIsFatal) {
  Scenario s;
  s.writeHostFile("NVPARM.OVL", "\"C:\\NV\\\",\"C:\\NV\\FPN\\\"\r\n");
  EXPECT_EQ(s.run([&] { startProgram(s.p()); }), RunEnd::kProgramExit);
  EXPECT_EQ(s.exitStatus, 1);
  EXPECT_EQ(s.rowUtf8(12), "A FATAL error has occurred. Please RE-BOOT.");
  EXPECT_EQ(s.text(13, 1, 21), "ERR =  62  LINE  120 ");
  EXPECT_EQ(s.backend.sounds().size(), 2u);
}

TEST(StartProgram, ParameterFileThatCannotBeReadIsADiskFault) {
  // The name is there, so the file is neither created over nor waited on: the disk notice and
  // its question, N, and the program goes on with the defaults.
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"write-only",
       [](const std::filesystem::path& file) {
         std::ofstream(file) << "\"D:\\\",\"E\",\"F\",\"G\",\"Jane\",14,1,\"1\"\r\n";
         std::filesystem::permissions(file, std::filesystem::perms(0200));
       }},
      {"a FIFO", [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); }},
      {"a directory",
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    const std::filesystem::path file = s.hostPath("NVPARM.OVL");
    c.make(file);
    const auto type = std::filesystem::symlink_status(file).type();
    const auto size = type == std::filesystem::file_type::regular ? std::filesystem::file_size(file)
                                                                  : std::uintmax_t{0};
    s.backend.recordFrames(true);
    s.backend.pushKey("N");
    atMenu(s, {"6"});
    EXPECT_TRUE(testing::asUnprivileged(s.dir.path(), [&] {
      EXPECT_EQ(s.run([&] { startProgram(s.p()); }), RunEnd::kProgramExit);
      EXPECT_EQ(s.exitStatus, 0);
      EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
      EXPECT_EQ(s.p().error.errorCode, 70);
      EXPECT_EQ(s.p().error.errorLocation, location::kReadParameters);
      EXPECT_EQ(s.p().parameters.pilotName, "Pilot Name");
    }));
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
    if (type == std::filesystem::file_type::regular) {
      EXPECT_EQ(std::filesystem::file_size(file), size);  // not written over
    }
  }
}

TEST(StartProgram, LockIndicatorTexts) {
  Scenario s;
  buildLockTexts(s.p());
  const std::string block(1, '\xDB');
  struct Case {
    bool caps, num;
    std::string text;
  };
  const Case cases[] = {
      {false, false, std::string(7, '\xDB')},
      {false, true, std::string(4, '\xDB') + "NUM"},
      {true, false, "CAP" + std::string(4, '\xDB')},
      {true, true, "CAP" + block + "NUM"},
  };
  for (const Case& c : cases) {
    const std::string& text = s.p().records.locks.texts[lockTextIndex({c.caps, c.num})];
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 7u);
  }
}

TEST(EndProgram, RestoresTheWindowAndExits) {
  Scenario s;
  s.console().setTextWindow(7, 18);
  s.console().writeAt("KEEP", 12, 1, 7);
  EXPECT_EQ(s.run([&] { endProgram(s.p(), 3); }), RunEnd::kProgramExit);
  EXPECT_EQ(s.exitStatus, 3);
  EXPECT_EQ(s.console().windowTop(), 1);
  EXPECT_EQ(s.console().windowBottom(), 24);
  EXPECT_EQ(s.text(12, 1, 4), "KEEP");
  EXPECT_EQ(s.backend.lastFrame().at(12, 1).ch, 'K');
}

}  // namespace
}  // namespace acdir
