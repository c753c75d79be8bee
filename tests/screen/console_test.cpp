// The console's screen rules, direct writes, keys, time and hand-over on the headless backend.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/key_codes.h"
#include "tests/support/error_of.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

// Drives a Console and checks the cells, colours, cursor, keys and virtual time that result. The
// fixture gives each test a fresh Scenario, declared before the console reference that is taken
// from it. Tests act through the console and read back through the scenario's rows and attributes
// or the backend's frames, beeps and waits. Expected failures go through errorOf, which yields the
// raised code as a number, 0 standing for success. The midnight test builds its own Scenario
// because it needs a chosen start time.
class ConsoleTest : public ::testing::Test {
 protected:
  Scenario s;
  Console& con = s.console();

  void fill(char c) {
    // Direct writes reach all 25 rows without moving the cursor or scrolling, so a test starts
    // from a full screen with the cursor untouched.
    for (int r = 1; r <= 25; ++r) con.writeAt(std::string(80, c), r, 1, 7);
  }
  static int errorOf(const std::function<void()>& f) {
    return static_cast<int>(testing::codeOf(f));
  }
};

TEST_F(ConsoleTest, PrintWrapsItemsThatDoNotFit) {
  // From column 75 only six cells remain, so the ten-character item moves down whole and the
  // cursor ends at column 1 + 10 = 11.
  con.locate(3, 75);
  con.print("ABCDEFGHIJ");
  EXPECT_EQ(s.text(3, 75, 6), "      ");
  EXPECT_EQ(s.text(4, 1, 10), "ABCDEFGHIJ");
  EXPECT_EQ(con.cursorRow(), 4);
  EXPECT_EQ(con.cursorColumn(), 11);
  // An item that fits exactly stays on the row.
  con.locate(5, 71);
  con.print("0123456789");
  EXPECT_EQ(s.text(5, 71, 10), "0123456789");
}

TEST_F(ConsoleTest, WrapPendingAfterColumn80) {
  struct Case {
    bool endLine;
    const char* next;
    int nextRow;
  };
  // 80 characters fill the row; an end of line then moves down once, not twice.
  for (const Case& c : {Case{true, "X", 3}, Case{false, "X", 3}}) {
    // Both cases share one console, so the second needs the window, screen and cursor put back.
    con.setTextWindow(1, 24);
    con.clearScreen();
    con.locate(2, 1);
    con.print(std::string(80, '-'), c.endLine);
    EXPECT_EQ(con.cursorRow(), 3);
    EXPECT_EQ(con.cursorColumn(), 1);
    con.print(c.next);
    EXPECT_EQ(s.text(c.nextRow, 1, 1), c.next);
    EXPECT_EQ(s.text(4, 1, 1), " ");
  }
}

TEST_F(ConsoleTest, ScrollingStaysInsideTheWindow) {
  fill('.');
  con.writeAt("TOP", 7, 1, 7);
  con.writeAt("LAST", 18, 1, 7);
  con.setColors(14, 1);
  con.setTextWindow(7, 18);
  con.locate(18, 1);
  // The end of line on the window's last row moves rows 8 to 18 up by one and refills row 18 with
  // blanks in the current colours.
  con.print("END", true);
  EXPECT_EQ(s.text(7, 1, 3), "...");     // row 7 ("TOP") was scrolled away
  EXPECT_EQ(s.text(17, 1, 5), "ENDT.");  // END was written over LAST, then scrolled up
  EXPECT_EQ(s.row(18), std::string(80, ' '));
  EXPECT_EQ(s.attributeAt(18, 1), attributeOf(14, 1));
  EXPECT_EQ(s.row(6), std::string(80, '.'));
  EXPECT_EQ(s.row(19), std::string(80, '.'));
  EXPECT_EQ(s.row(25), std::string(80, '.'));
  EXPECT_EQ(con.cursorRow(), 18);
}

TEST_F(ConsoleTest, ClearScreenBlanksWindowAndRow25) {
  fill('.');
  con.setColors(15, 1);
  con.setTextWindow(7, 18);
  con.clearScreen();
  for (int r = 1; r <= 25; ++r) {
    bool blank = (r >= 7 && r <= 18) || r == 25;
    EXPECT_EQ(s.row(r), std::string(80, blank ? ' ' : '.')) << r;
  }
  // The fill used attribute 7, so this shows that clearing repaints the colour as well as the
  // character, even outside the window.
  EXPECT_EQ(s.attributeAt(25, 80), attributeOf(15, 1));
  EXPECT_EQ(con.cursorRow(), 7);
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(ConsoleTest, LocateAndWindowLimits) {
  con.setTextWindow(7, 18);
  EXPECT_EQ(errorOf([&] { con.locate(20, 1); }), 5);
  EXPECT_EQ(errorOf([&] { con.locate(6, 1); }), 5);
  // Row 25 can be reached although the window ends at 18, while rows 6 and 20 raise error 5.
  EXPECT_EQ(errorOf([&] { con.locate(25, 1); }), 0);
  EXPECT_EQ(errorOf([&] { con.locate(10, 81); }), 5);
  EXPECT_EQ(errorOf([&] { con.locate(10, 0); }), 5);
  EXPECT_EQ(errorOf([&] { con.setTextWindow(10, 9); }), 5);
  EXPECT_EQ(errorOf([&] { con.setTextWindow(0, 9); }), 5);
  EXPECT_EQ(errorOf([&] { con.setTextWindow(1, 26); }), 5);
  // Row 5 lies outside 7 to 18, so the window has to be widened before the next locate.
  con.setTextWindow(1, 24);
  con.locate(5, 9);
  // An omitted row or column keeps its value: (5, 9) becomes (5, 20), then (8, 20).
  con.locate(std::nullopt, 20);
  EXPECT_EQ(con.cursorRow(), 5);
  con.locate(8);
  EXPECT_EQ(con.cursorColumn(), 20);
}

TEST_F(ConsoleTest, NumbersBeepAndItems) {
  con.locate(1, 1);
  // The number gets a blank in front and one behind, so 12 takes columns 1 to 4.
  con.printNumber(12);
  EXPECT_EQ(con.cursorColumn(), 5);
  EXPECT_EQ(s.text(1, 1, 4), " 12 ");
  // The bell character sounds a beep and takes no cell, which leaves A and B side by side.
  con.print("A\aB");
  EXPECT_EQ(s.text(1, 5, 2), "AB");
  EXPECT_EQ(s.backend.beepCount(), 1);
  con.locate(2, 5);
  con.tab(10);
  con.print("T");
  EXPECT_EQ(s.text(2, 10, 1), "T");
  con.tab(3);  // already beyond: next row
  con.print("U");
  EXPECT_EQ(s.text(3, 3, 1), "U");
  // U left the cursor at column 4; three blanks take 4 to 6 and V lands in 7.
  con.spaces(3);
  con.print("V");
  EXPECT_EQ(s.text(3, 7, 1), "V");
  con.locate(5, 75);
  // Six blanks fill columns 75 to 80 and the other four start row 6, so W follows at column 5.
  con.spaces(10);  // blanks run on past column 80; the item is not moved down first
  con.print("W");
  EXPECT_EQ(s.text(6, 5, 1), "W");
  con.locate(4, 1);
  // The string field is as wide as its two backslashes and the blank between them, three cells, so
  // ABCDE is cut to ABC. The number is set right in two cells.
  con.printUsing("##  \\ \\", {5.0, std::string("ABCDE")});
  EXPECT_EQ(s.text(4, 1, 8), " 5  ABC ");
}

TEST_F(ConsoleTest, Row25OutsideTheWindowNeverScrolls) {
  fill('.');
  con.setColors(7, 0);
  con.locate(25, 1);
  // The blanks fill the row exactly. The X that follows goes back to column 1 of row 25, where a
  // scroll would have disturbed the dots above.
  con.print(std::string(80, ' '));
  con.print("X");
  EXPECT_EQ(s.text(25, 1, 2), "X ");
  EXPECT_EQ(s.row(24), std::string(80, '.'));
  EXPECT_EQ(s.row(1), std::string(80, '.'));
}

TEST_F(ConsoleTest, DirectWritesDoNotMoveTheCursor) {
  con.locate(5, 5);
  con.writeAt("ABCD", 3, 79, 0x1E);
  EXPECT_EQ(s.text(3, 79, 2), "AB");
  EXPECT_EQ(s.text(4, 1, 2), "CD");
  EXPECT_EQ(s.attributeAt(4, 2), 0x1E);
  con.writeAt("\x07\x0d\xdb", 10, 1, 7);  // every byte is a glyph here
  EXPECT_EQ(s.text(10, 1, 3), "\x07\x0d\xdb");
  EXPECT_EQ(s.backend.beepCount(), 0);
  // The two corners bound a rectangle, not a run of cells: (4, 1) comes between them in reading
  // order but keeps 0x1E. The characters stay as they were.
  con.paintAttribute(3, 79, 4, 80, 0x70);
  EXPECT_EQ(s.attributeAt(3, 80), 0x70);
  EXPECT_EQ(s.attributeAt(4, 1), 0x1E);
  EXPECT_EQ(s.text(3, 79, 2), "AB");
  // Past the last cell nothing is written (the cursor is not overwritten either); a start
  // beyond column 80 runs on into the next row.
  con.writeAt("XYZ", 25, 79, 7);
  con.writeAt("Q", 25, 81, 7);
  EXPECT_EQ(s.text(25, 79, 2), "XY");
  con.writeAt("EF", 6, 81, 7);
  EXPECT_EQ(s.text(7, 1, 2), "EF");
  EXPECT_EQ(con.cursorRow(), 5);
  EXPECT_EQ(con.cursorColumn(), 5);
}

TEST_F(ConsoleTest, DissolveClearClosesInFromBothEdgesOfEachBand) {
  fill('#');
  con.locate(3, 3);
  s.backend.recordFrames(true);
  auto start = s.backend.monotonic();
  con.dissolveClear(attributeOf(15, 1));
  const auto& frames = s.backend.frames();
  ASSERT_GE(frames.size(), 30u);
  // After the first frame only column 1 of each band has gone in the first rows.
  const ScreenImage& first = frames.front();
  // Bands are eight columns wide, so column 9 opens the second one. Column 8, the right edge of
  // the first, is still filled because the left edge goes first.
  EXPECT_EQ(first.at(1, 1).ch, ' ');
  EXPECT_EQ(first.at(1, 9).ch, ' ');
  EXPECT_EQ(first.at(1, 2).ch, '#');
  EXPECT_EQ(first.at(1, 8).ch, '#');
  // Halfway (after four passes) columns 1, 2, 7, 8 of every band are blank, 3 to 6 not.
  const ScreenImage& half = frames[frames.size() / 2];
  // Columns 73 and 80 are the two edges of the last band.
  EXPECT_EQ(half.at(25, 73).ch, ' ');
  EXPECT_EQ(half.at(25, 80).ch, ' ');
  EXPECT_EQ(half.at(1, 4).ch, '#');
  for (const Cell& c : s.backend.lastFrame().cells) EXPECT_EQ(c, (Cell{' ', 0x1F}));
  auto took = s.backend.monotonic() - start;
  // The time comes from the backend's virtual clock, so these bounds test the pacing of the passes
  // and not the speed of the machine.
  EXPECT_GT(took, std::chrono::milliseconds(400));
  EXPECT_LT(took, std::chrono::milliseconds(700));
  EXPECT_EQ(con.cursorRow(), 3);
}

TEST_F(ConsoleTest, KeysAreDeliveredAsKeyCodeTexts) {
  s.backend.pushKeys({keys::kF3, keys::kUp});
  EXPECT_EQ(con.pollKey(), "\xCB");
  std::string up = con.pollKey();
  // An extended key is two bytes, a zero and then its code. The size is checked first because the
  // zero would end a plain C string at once.
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0], '\0');
  EXPECT_EQ(up[1], 72);
  EXPECT_EQ(con.pollKey(), "");
}

TEST_F(ConsoleTest, WaitKeyFromTakesOnlyAllowedKeys) {
  // Only the final y matches, and it comes back in upper case. The keys before it are consumed,
  // not left for a later read.
  s.backend.pushKeys({"x", keys::kUp, keys::kLeft, keys::kF1, keys::kF10, "y"});
  EXPECT_EQ(con.waitKeyFrom("YN"), 'Y');
  EXPECT_EQ(s.backend.pendingKeys(), 0u);
  s.backend.pushKeys({keys::kDown, "\r"});
  // Enter is accepted even with an empty set of allowed keys, while the Down before it is dropped.
  EXPECT_EQ(con.waitKeyFrom(""), '\r');
}

TEST_F(ConsoleTest, WaitsPresentTheScreenFirst) {
  int before = s.backend.frameCount();
  con.print("HELLO");
  s.backend.pushKey("a");
  EXPECT_EQ(con.waitKey(), "a");
  EXPECT_GT(s.backend.frameCount(), before);
  EXPECT_EQ(s.backend.lastFrame().at(1, 1).ch, 'H');
  // A script that runs out ends the scenario instead of hanging.
  EXPECT_EQ(s.run([&] { con.waitKey(); }), RunEnd::kScriptExhausted);
  // The timed wait must end the same way, although its second could simply run out.
  EXPECT_EQ(s.run([&] { con.waitKeyFor(std::chrono::seconds(1)); }), RunEnd::kScriptExhausted);
}

TEST(ConsoleClock, TimeDateAndWaitsAcrossMidnight) {
  Scenario s(LocalDateTime{2026, 12, 31, 23, 59, 59});
  Console& con = s.console();
  EXPECT_EQ(con.clockTime(), "23:59:59");
  EXPECT_EQ(con.clockDate(), "12-31-2026");
  auto start = s.backend.monotonic();
  con.waitSeconds(2);
  auto waited = s.backend.monotonic() - start;
  // The wait is counted in whole clock ticks, 18 to the second. The 36 ticks last slightly less
  // than two seconds, so the clock reads 00:00:00 and not 00:00:01.
  EXPECT_EQ(waited, ticksToDuration(36));
  EXPECT_EQ(con.clockTime(), "00:00:00");
  EXPECT_EQ(con.clockDate(), "01-01-2027");
  con.waitSeconds(0);
  EXPECT_EQ(s.backend.monotonic() - start, waited);
  con.sound(200, 3);
  ASSERT_EQ(s.backend.sounds().size(), 1u);
  EXPECT_EQ(s.backend.sounds()[0].hertz, 200);
  // A sound holds the program for its own length, here three ticks on top of the earlier wait.
  EXPECT_EQ(s.backend.monotonic() - start, waited + ticksToDuration(3));
}

TEST_F(ConsoleTest, CursorShapeRules) {
  con.setCursor(true, 6, 7);
  // With only a first line given, the last line follows it, giving 13 and 13 instead of 13 and 7.
  // The omitted visibility is kept.
  con.setCursor(std::nullopt, 13);
  EXPECT_EQ(con.image().cursor.firstLine, 13);
  EXPECT_EQ(con.image().cursor.lastLine, 13);
  EXPECT_TRUE(con.image().cursor.visible);
  con.setCursor(false);
  EXPECT_FALSE(con.image().cursor.visible);
  // Hiding the cursor leaves its shape alone.
  EXPECT_EQ(con.image().cursor.firstLine, 13);
}

TEST_F(ConsoleTest, RunProgramHandsOverOrRaisesFileNotFound) {
  EXPECT_EQ(errorOf([&] { con.runProgram("C:\\NV\\NV.EXE"); }), 53);
  EXPECT_EQ(errorOf([&] { con.runProgram("Q:\\NV.EXE"); }), 53);
  s.writeHostFile("NV/NV.EXE", "#!/bin/sh\n");
  // The lower-case path must find the upper-case host file, since the lookup ignores case.
  EXPECT_EQ(s.run([&] { con.runProgram("C:\\nv\\nv.exe"); }), RunEnd::kHandedOver);
  EXPECT_EQ(s.backend.suspends(), 1);
  s.backend.setLaunchSucceeds(false);
  // The file still exists, so this 53 comes from the failed launch. The display is then resumed,
  // which the successful hand-over did not do, so the count is 1.
  EXPECT_EQ(errorOf([&] { con.runProgram("C:\\NV\\NV.EXE"); }), 53);
  EXPECT_EQ(s.backend.resumes(), 1);
}

}  // namespace
}  // namespace acdir
