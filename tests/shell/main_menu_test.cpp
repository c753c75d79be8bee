// The banner and the main menu: layout, the choices and the MAIN MENU hand-over.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/key_codes.h"
#include "screen/date_heading.h"
#include "screen/drawing.h"
#include "shell/program_state.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using testing::RunEnd;
using testing::Scenario;

// Finds the first recorded frame whose row shows `text` from `column`.
const ScreenImage* frameShowing(const Scenario& s, int row, int column, const std::string& text) {
  for (const ScreenImage& f : s.backend.frames()) {
    bool match = true;
    for (std::size_t i = 0; i < text.size() && match; ++i) {
      match = f.at(row, column + static_cast<int>(i)).ch == static_cast<unsigned char>(text[i]);
    }
    if (match) return &f;
  }
  return nullptr;
}

struct MainMenuTest : ::testing::Test {
  Scenario s;
  Program& p = s.p();
  void SetUp() override { buildMonthTable(p.dates); }
  // Keys typed once the chooser has thrown away the type-ahead.
  void atMenu(std::initializer_list<std::string> keys) {
    s.backend.pushDelay(milliseconds(5));
    s.backend.pushKeys(keys);
  }
  RunEnd runMenu() {
    return s.run([&] { mainMenu(p); });
  }
};

TEST_F(MainMenuTest, BannerThenDissolve) {
  p.parameters.foreground = 14;
  p.parameters.background = 1;
  s.backend.recordFrames(true);
  showBanner(p);
  const ScreenImage* banner = frameShowing(s, 18, 28, "Cirrovantium");
  ASSERT_NE(banner, nullptr);
  auto row = [&](int r, int from, int length) {
    std::string out;
    for (int c = from; c < from + length; ++c) out += static_cast<char>(banner->at(r, c).ch);
    return out;
  };
  const std::string big = "  " + repeated(6, '\xDB') + "   " + repeated(6, '\xDB') + "    " +
                          repeated(7, '\xDB') + "  " + repeated(5, '\xDB') + "  " +
                          repeated(6, '\xDB') + " ";
  const std::string low = "  " + repeated(6, '\xDB') + repeated(13, ' ') + repeated(7, '\xDB') +
                          "  " + repeated(5, '\xDB') + "  " + repeated(6, '\xDB') + " ";
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(row(r, 18, 44), big) << r;
  for (int r = 15; r <= 16; ++r) EXPECT_EQ(row(r, 18, 44), low) << r;
  EXPECT_EQ(row(17, 18, 44), "  \xDA" + repeated(39, '\xC4') + "\xBF ");
  EXPECT_EQ(row(18, 18, 44), "  \xB3       Cirrovantium      Series 8      \xB3 ");
  EXPECT_EQ(row(19, 18, 44), "  \xC0" + repeated(39, '\xC4') + "\xD9 ");
  EXPECT_EQ(banner->at(10, 20).attribute, attributeOf(14, 1));
  EXPECT_EQ(row(10, 1, 17), repeated(17, ' '));
  EXPECT_EQ(row(10, 62, 19), repeated(19, ' '));

  // After a second the whole screen, row 25 too, dissolves into the user's colours.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(s.rowUtf8(r), "") << r;
    EXPECT_EQ(s.attributeAt(r, 40), attributeOf(14, 1)) << r;
  }
  EXPECT_GE(s.backend.monotonic(), ticksToDuration(18) + milliseconds(400));
}

TEST_F(MainMenuTest, Layout) {
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(1, 4, 11), " 10:30:00AM");
  EXPECT_EQ(s.text(1, 34, 12), "Cirrovantium");
  EXPECT_EQ(s.text(1, 60, 18), "DECEMBER  22, 2026");
  // The heading box: a double frame on rows 3 to 6, columns 9 to 71, no shadow.
  EXPECT_EQ(s.text(3, 9, 63), "\xC9" + repeated(61, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(6, 9, 63), "\xC8" + repeated(61, '\xCD') + "\xBC");
  EXPECT_EQ(s.text(4, 31, 18), "AIRCRAFT DIRECTORY");
  EXPECT_EQ(s.text(5, 34, 12), "\"Pilot Name\"");
  EXPECT_EQ(s.text(4, 7, 2), "  ");
  // The choices box: rows 7 to 19 with a black shadow in columns 7 and 8 and on row 20.
  EXPECT_EQ(s.text(7, 9, 63), "\xC9" + repeated(61, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(19, 9, 63), "\xC8" + repeated(61, '\xCD') + "\xBC");
  EXPECT_EQ(s.text(8, 7, 3), "\xB0\xB0\xBA");
  EXPECT_EQ(s.text(20, 7, 63), repeated(63, '\xB0'));
  EXPECT_EQ(s.attributeAt(20, 7), 0);
  EXPECT_EQ(s.text(9, 25, 29), "Use \x18 \x19 to select \x11\xC4\xC4\xD9 Choose");
  EXPECT_EQ(s.text(11, 28, 19), " 1  EDIT RECORDS   ");
  EXPECT_EQ(s.text(16, 28, 19), " 6  EXIT TO DOS    ");
  EXPECT_EQ(s.attributeAt(11, 28), attributeOf(0, 15));
  EXPECT_EQ(s.attributeAt(12, 28), attributeOf(15, 0));
  EXPECT_EQ(s.rowUtf8(25).find("NV Series 9 - "), s.rowUtf8(25).find_first_not_of(' '));
}

TEST_F(MainMenuTest, LongPilotNameStaysCentred) {
  p.parameters.pilotName = "Captain Jonathan Q. Livingston";
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(5, 24, 32), "\"Captain Jonathan Q. Livingston\"");
}

TEST_F(MainMenuTest, PilotNameTooLongForTheRowIsShownCut) {
  // 76 characters and their quotes fill 78 columns; longer names are cut to 78 columns.
  for (int length : {76, 77, 100, 100000}) {
    SCOPED_TRACE(length);
    Scenario t;
    buildMonthTable(t.p().dates);
    std::string name;
    for (int i = 0; i < length; ++i) name += static_cast<char>('A' + i % 26);
    t.p().parameters.pilotName = name;
    t.backend.pushDelay(milliseconds(5));
    t.backend.pushKeys({"6"});
    EXPECT_EQ(t.run([&] { mainMenu(t.p()); }), RunEnd::kReturned);
    EXPECT_EQ(t.p().error.errorCode, 0);
    EXPECT_EQ(t.p().parameters.pilotName, name);  // kept whole
  }
  p.parameters.pilotName = std::string(77, 'N');
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(5, 1, 80), "\"" + std::string(77, 'N') + "  ");
}

TEST_F(MainMenuTest, ExitToDosLeavesAtOnce) {
  atMenu({"6"});
  EXPECT_EQ(runMenu(), RunEnd::kReturned);
  EXPECT_EQ(s.backend.pendingKeys(), 0u);
}

TEST_F(MainMenuTest, ChoicesThatReturnRebuildTheMenuWithTheBarOnItem1) {
  for (const std::string& choice : {std::string("1")}) {
    Scenario t;
    buildMonthTable(t.p().dates);
    t.backend.pushDelay(milliseconds(5));
    t.backend.recordFrames(true);
    t.backend.pushKeys({keys::kDown, keys::kDown, choice});
    if (choice == "1") t.backend.pushKey(keys::kEscape);  // out of the record screen
    EXPECT_EQ(t.run([&] { mainMenu(t.p()); }), RunEnd::kScriptExhausted) << choice;
    if (choice == "1") {
      EXPECT_TRUE(t.shownInSomeFrame(1, 42, "AIRCRAFT RECORDS"));
    }
    EXPECT_EQ(t.text(11, 28, 19), " 1  EDIT RECORDS   ");
    EXPECT_EQ(t.attributeAt(11, 28), attributeOf(0, 15)) << choice;
    EXPECT_EQ(t.attributeAt(13, 28), attributeOf(15, 0)) << choice;
  }
}

TEST_F(MainMenuTest, SearchRecordsOffersTheReportChoiceAndMainMenuComesBack) {
  atMenu({"2"});
  s.typeAfterChooser({"3"});  // MAIN MENU in the report choice
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(11, 28, 19), " 1  EDIT RECORDS   ");
  EXPECT_EQ(s.attributeAt(11, 28), attributeOf(0, 15));
  EXPECT_EQ(s.backend.pendingKeys(), 0u);
}

TEST_F(MainMenuTest, InformationAndBack) {
  s.backend.recordFrames(true);
  atMenu({"3"});
  s.backend.pushDelay(milliseconds(200));
  s.backend.pushKey(keys::kEscape);
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_NE(frameShowing(s, 18, 33, "Press any key"), nullptr);
  // Back at the menu, drawn afresh.
  EXPECT_EQ(s.text(11, 28, 19), " 1  EDIT RECORDS   ");
  EXPECT_EQ(s.text(18, 33, 13), repeated(13, ' '));
}

TEST_F(MainMenuTest, MainMenuWithoutNvExeShowsFileNotFoundForASecond) {
  s.backend.recordFrames(true);
  atMenu({"4"});
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  const ScreenImage* notice = frameShowing(s, 24, 32, "File not found.");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(s.backend.launched().empty());
  // The program goes on: the menu is back and the error state is clear.
  EXPECT_EQ(s.text(11, 28, 19), " 1  EDIT RECORDS   ");
  EXPECT_EQ(s.text(24, 32, 15), repeated(15, ' '));
  EXPECT_EQ(p.error.errorCode, 0);
  EXPECT_EQ(p.error.errorLocation, 0);
  EXPECT_GE(s.backend.monotonic(), ticksToDuration(18));
}

TEST_F(MainMenuTest, MainMenuHandsOverToNvExeInTheSuiteDirectory) {
  s.writeHostFile("NV/NV.EXE", "#!/bin/sh\n");
  atMenu({"4"});
  EXPECT_EQ(runMenu(), RunEnd::kHandedOver);
  EXPECT_EQ(std::filesystem::path(s.handedOverTo), s.hostPath("NV/NV.EXE"));
  EXPECT_EQ(s.backend.suspends(), 1);
  // The screen was cleared before the hand-over.
  EXPECT_EQ(s.backend.lastFrame().at(11, 32).ch, ' ');
}

TEST_F(MainMenuTest, AHandOverThatFailsComesBackToTheMenu) {
  s.writeHostFile("NV/NV.EXE", "not a program");
  s.backend.setLaunchSucceeds(false);
  s.backend.recordFrames(true);
  atMenu({"4"});
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.backend.launched().size(), 1u);
  EXPECT_EQ(s.backend.resumes(), 1);
  EXPECT_NE(frameShowing(s, 24, 32, "File not found."), nullptr);
  EXPECT_EQ(s.text(11, 28, 19), " 1  EDIT RECORDS   ");
}

TEST_F(MainMenuTest, SuiteDirectoryOnAMissingDriveIsFileNotFound) {
  p.parameters.suiteDirectory = "Q:\\NOWHERE\\";
  s.backend.recordFrames(true);
  atMenu({"4"});
  EXPECT_EQ(runMenu(), RunEnd::kScriptExhausted);
  EXPECT_NE(frameShowing(s, 24, 32, "File not found."), nullptr);
}

// The example of a screen scenario in doc/developers.md: a screen entered from the main menu and
// left.
TEST(ScreenFromTheMenu, InformationAndBack) {
  Scenario s;  // headless, in a temporary directory, with the error trap installed
  buildMonthTable(s.p().dates);
  s.backend.recordFrames(true);
  s.typeAfterChooser({"3"});         // INFORMATION
  s.backend.pushKey(keys::kEscape);  // any key leaves it
  s.typeAfterChooser({"6"});         // EXIT TO DOS
  EXPECT_EQ(s.run([&] { mainMenu(s.p()); }), RunEnd::kReturned);
  EXPECT_TRUE(s.shownInSomeFrame(18, 33, "Press any key"));
  EXPECT_TRUE(s.shownOnRowInSomeFrame(11, "EDIT RECORDS"));
  EXPECT_EQ(s.backend.pendingKeys(), 0u);
}

}  // namespace
}  // namespace acdir
