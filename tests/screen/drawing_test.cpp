// centerText, drawFrame and openWindow on the headless console: positions, glyph codes,
// attributes, the growth steps counted from the frame log, shadows and titles.
#include "screen/drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_code.h"
#include "screen/bwindow.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::Scenario;

// Text, frames and windows are drawn on a headless console, then read back as cells, attributes,
// cursor position and recorded frames. Expected strings hold screen character bytes such as 0xC9
// for a corner. Loops build a fresh Scenario for each case, so nothing drawn by one case shows in
// the next. drawFrame takes the rows and columns of the frame itself, while openWindow takes those
// of the inside and puts its frame one cell further out. Several window cases first fill the
// screen with dots, which tells an untouched cell from one that was blanked.
TEST(CenterText, StartsAtHalfTheFreeColumnsRoundedDown) {
  struct Case {
    int length;
    int column;
  };
  // The column is (80 - length) / 2 in whole numbers. A length of 38 gives 42 / 2 = 21, which
  // leaves 20 free columns on the left and 22 on the right; 11 gives 69 / 2 = 34.
  for (Case c : {Case{38, 21}, Case{11, 34}, Case{10, 35}, Case{78, 1}, Case{0, 40}}) {
    Scenario s;
    std::string text = repeated(c.length, 'x');
    centerText(s.console(), 12, text);
    EXPECT_EQ(s.text(12, c.column, c.length), text) << c.length;
    // Text of 78 characters starts in column 1, where there is no cell to its left to look at.
    if (c.column > 1) {
      EXPECT_EQ(s.text(12, c.column - 1, 1), " ") << c.length;
    }
    // The line is not ended: the cursor stands just after the text.
    EXPECT_EQ(s.console().cursorRow(), 12);
    // For the empty text this is column 40 itself: nothing is written, but the cursor is still
    // placed.
    EXPECT_EQ(s.console().cursorColumn(), c.column + c.length);
  }
}

TEST(CenterText, TooLongATextIsAnIllegalFunctionCall) {
  Scenario s;
  try {
    // With 79 characters the halving gives (80 - 79) / 2 = 0, which is not a screen column, so the
    // call has to throw instead of drawing. FAIL is reached when it returns normally.
    centerText(s.console(), 12, repeated(79, 'x'));
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

TEST(DrawFrame, DoubleLinesInTheCurrentColours) {
  Scenario s;
  s.console().setColors(14, 1);
  drawFrame(s.console(), 2, 1, 16, 79);
  // The corner is a char and the middle a string, so the pieces join as one string of 1 + 77 + 1 =
  // 79 cells.
  EXPECT_EQ(s.text(2, 1, 79), '\xC9' + repeated(77, '\xCD') + "\xBB");
  for (int r = 3; r <= 15; ++r) {
    EXPECT_EQ(s.text(r, 1, 1), "\xBA") << r;
    EXPECT_EQ(s.text(r, 2, 77), repeated(77, ' ')) << r;  // the inside is untouched
    EXPECT_EQ(s.text(r, 79, 1), "\xBA") << r;
  }
  EXPECT_EQ(s.text(16, 1, 79), '\xC8' + repeated(77, '\xCD') + "\xBC");
  EXPECT_EQ(s.attributeAt(2, 1), attributeOf(14, 1));
  EXPECT_EQ(s.attributeAt(9, 79), attributeOf(14, 1));
  // The rows directly above and below the frame are still blank, so the frame takes up rows 2 to
  // 16 and no more.
  EXPECT_EQ(s.text(1, 1, 80), repeated(80, ' '));
  EXPECT_EQ(s.text(17, 1, 80), repeated(80, ' '));
}

TEST(OpenWindow, EveryStyleDrawsItsLinesAroundABlankInside) {
  struct Case {
    int style;
    std::string top, side, bottom;  // corner, line character, corner / side / corner, line, corner
  };
  // Styles 5 and 0 expect spaces where the dots were: a frame without lines still blanks the ring
  // of cells around the inside.
  const Case cases[] = {
      {1, "\xDA\xC4\xBF", "\xB3", "\xC0\xC4\xD9"},
      {2, "\xC9\xCD\xBB", "\xBA", "\xC8\xCD\xBC"},
      {3, "\xD6\xC4\xB7", "\xBA", "\xD3\xC4\xBD"},
      {4, "\xD5\xCD\xB8", "\xB3", "\xD4\xCD\xBE"},
      {5, "   ", " ", "   "},
      {0, "   ", " ", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.style);
    Scenario s;
    for (int r = 1; r <= 25; ++r) s.console().writeAt(repeated(80, '.'), r, 1, 7);
    // The cursor is parked outside the window, so that the check at the end can tell whether
    // drawing moved it.
    s.console().locate(3, 3);
    // Designated initializers have to follow the order in which the fields are declared; fields
    // left out take their defaults. The inside here is rows 5 to 7 and columns 10 to 20, so the
    // frame occupies rows 4 to 8 and columns 9 to 21.
    openWindow(s.console(), {.top = 5,
                             .left = 10,
                             .bottom = 7,
                             .right = 20,
                             .style = static_cast<FrameStyle>(c.style),
                             .foreground = 14,
                             .background = 1});
    // Character 1 of the pattern is stretched over the 11 inside columns, which with the two
    // corners makes 13 cells.
    std::string top = c.top.substr(0, 1) + repeated(11, c.top[1]) + c.top.substr(2, 1);
    std::string bottom = c.bottom.substr(0, 1) + repeated(11, c.bottom[1]) + c.bottom.substr(2, 1);
    EXPECT_EQ(s.text(4, 9, 13), top);
    for (int r = 5; r <= 7; ++r) {
      EXPECT_EQ(s.text(r, 9, 13), c.side + repeated(11, ' ') + c.side) << c.style << " row " << r;
    }
    EXPECT_EQ(s.text(8, 9, 13), bottom);
    // Nothing outside the frame is touched.
    EXPECT_EQ(s.text(4, 8, 1), ".");
    EXPECT_EQ(s.text(4, 22, 1), ".");
    EXPECT_EQ(s.text(9, 9, 13), repeated(13, '.'));
    EXPECT_EQ(s.attributeAt(4, 9), attributeOf(14, 1));
    // A cell of the inside is checked too: the window's colours fill it as well as the frame.
    EXPECT_EQ(s.attributeAt(6, 15), attributeOf(14, 1));
    // The cursor neither moves nor shows.
    EXPECT_EQ(s.console().cursorRow(), 3);
    EXPECT_EQ(s.console().cursorColumn(), 3);
    EXPECT_FALSE(s.console().image().cursor.visible);
  }
}

TEST(OpenWindow, GrowsFromTheCentreOneFrameAStep) {
  struct Case {
    int top, left, bottom, right;
    int steps;
    int firstTop, firstLeft, firstBottom, firstRight;  // inside of the first drawn step
    int rowsFullAfter;                                 // steps until the rows are complete
  };
  // The report choice's window and the information notice's.
  for (Case c :
       {Case{8, 10, 16, 70, 10, 11, 37, 13, 43, 4}, Case{8, 8, 15, 72, 11, 11, 37, 12, 43, 4}}) {
    Scenario s;
    // Recording starts just before the call, so the frames counted below belong to the opening.
    s.backend.recordFrames(true);
    auto started = s.backend.monotonic();
    // No style is given, and the corners looked for below are those of the double frame, the
    // default.
    openWindow(s.console(), {.top = c.top,
                             .left = c.left,
                             .bottom = c.bottom,
                             .right = c.right,
                             .foreground = 15,
                             .background = 0,
                             .growth = Growth::kFromCentre});
    const auto& frames = s.backend.frames();
    // This must stop the test on a mismatch, because the loop below indexes the frames by the
    // expected number of steps.
    ASSERT_EQ(static_cast<int>(frames.size()), c.steps);

    const ScreenImage& first = frames.front();
    EXPECT_EQ(first.at(c.firstTop - 1, c.firstLeft - 1).ch, 0xC9);
    EXPECT_EQ(first.at(c.firstTop - 1, c.firstRight + 1).ch, 0xBB);
    EXPECT_EQ(first.at(c.firstBottom + 1, c.firstLeft - 1).ch, 0xC8);
    // The cells just left of and just above the first corner are blank, so the first step is no
    // larger than expected.
    EXPECT_EQ(first.at(c.firstTop - 1, c.firstLeft - 2).ch, ' ');
    EXPECT_EQ(first.at(c.firstTop - 2, c.firstLeft - 1).ch, ' ');

    // Rows grow one a step on each side, columns three.
    int rowsDone = 0;
    for (int i = 0; i < c.steps; ++i) {
      // Column 40 lies within the inside from the first step on (37 to 43), so a horizontal line
      // shows there as soon as the frame reaches its final row.
      bool rowsFull =
          frames[i].at(c.top - 1, 40).ch == 0xCD && frames[i].at(c.bottom + 1, 40).ch == 0xCD;
      // Zero means not reached yet; the first complete step is kept and later ones do not
      // overwrite it.
      if (rowsFull && rowsDone == 0) rowsDone = i + 1;
      // The final corner cell is filled once both directions are complete. Rows finish first, so
      // it marks the last step.
      bool columnsFull = frames[i].at(c.top - 1, c.left - 1).ch == 0xC9;
      EXPECT_EQ(columnsFull, i == c.steps - 1) << "step " << i + 1;
    }
    // The top goes 11, 10, 9, 8 and is complete at step 4, while the columns go on growing.
    EXPECT_EQ(rowsDone, c.rowsFullAfter);
    // Each step is its own paced frame: the whole opening takes about a tenth of a second.
    auto took = s.backend.monotonic() - started;
    // Ten steps have nine gaps of at least 8 ms, so 72 ms; eleven steps need 80 ms.
    EXPECT_GE(took, std::chrono::milliseconds(8 * (c.steps - 1)));
    EXPECT_LE(took, std::chrono::milliseconds(150));
  }
}

TEST(OpenWindow, TitleBetweenBracketsAndItsOwnColour) {
  Scenario s;
  openWindow(s.console(), {.top = 8,
                           .left = 8,
                           .bottom = 15,
                           .right = 72,
                           .foreground = 15,
                           .background = 1,
                           .shadow = Shadow::black(),
                           .titleForeground = 14,
                           .title = " INSTALL "});
  // The frame spans columns 7 to 73, 67 cells: a corner, 11 for the bracketed title, 54 line
  // characters and a corner. The title's own spaces are part of its 9 characters.
  EXPECT_EQ(s.text(7, 7, 67), "\xC9[ INSTALL ]" + repeated(54, '\xCD') + "\xBB");
  EXPECT_EQ(s.attributeAt(7, 8), attributeOf(15, 1));  // "[" keeps the frame's colours
  for (int c = 9; c <= 17; ++c) EXPECT_EQ(s.attributeAt(7, c), attributeOf(14, 1)) << c;
  EXPECT_EQ(s.attributeAt(7, 18), attributeOf(15, 1));  // "]"
}

TEST(OpenWindow, TitleShownOnlyWhenItFitsInWidthLessThree) {
  // Inside 10 columns wide: a title of 7 characters fits, one of 8 does not.
  struct Case {
    std::string title;
    bool shown;
  };
  // Seven characters and two brackets fill 9 of the 10 columns and leave one line character. Eight
  // would fill all 10 exactly, yet the title is dropped whole, not cut, and the plain line is
  // drawn.
  for (const Case& c : {Case{"ABCDEFG", true}, Case{"ABCDEFGH", false}}) {
    Scenario s;
    openWindow(s.console(), {.top = 5,
                             .left = 11,
                             .bottom = 6,
                             .right = 20,
                             .style = FrameStyle::kSingle,
                             .foreground = 7,
                             .background = 0,
                             .title = c.title});
    std::string top = s.text(4, 10, 12);
    if (c.shown) {
      EXPECT_EQ(top, "\xDA[" + c.title + "]\xC4\xBF");
    } else {
      EXPECT_EQ(top, '\xDA' + repeated(10, '\xC4') + "\xBF");
    }
  }
}

TEST(OpenWindow, GrowingTitleAppearsOnceTheWindowIsWideEnough) {
  Scenario s;
  s.backend.recordFrames(true);
  openWindow(s.console(), {.top = 8,
                           .left = 10,
                           .bottom = 16,
                           .right = 70,
                           .foreground = 15,
                           .background = 0,
                           .growth = Growth::kFromCentre,
                           .shadow = Shadow::black(),
                           .titleForeground = 15,
                           .title = " Report Choice "});
  const auto& frames = s.backend.frames();
  ASSERT_EQ(frames.size(), 10u);
  // 15 characters need an inside of 18 columns: the third step (inside 31 to 49) is the first.
  for (int i = 0; i < 10; ++i) {
    // The bracket takes the first inside column, right after the corner. At i = 2 this is 37 - 6 =
    // 31, and the inside is 19 wide; one step earlier it was 13, too narrow for the title.
    int curLeft = 37 - 3 * i;
    // The top stops at its final row 8 from the fourth step on.
    int curTop = std::max(8, 11 - i);
    bool shown = frames[i].at(curTop - 1, curLeft).ch == '[';
    EXPECT_EQ(shown, i >= 2) << "step " << i + 1;
  }
  EXPECT_EQ(s.text(7, 9, 18), "\xC9[ Report Choice ]");
}

TEST(OpenWindow, ShadowLeftOfAndBelowTheFrame) {
  struct Case {
    Shadow shadow;
    std::uint8_t attribute;
  };
  for (Case c : {Case{Shadow::black(), 0}, Case{Shadow::inAttribute(15), 15}}) {
    Scenario s;
    for (int r = 1; r <= 25; ++r) s.console().writeAt(repeated(80, '.'), r, 1, 7);
    // The main menu's choices window: frame rows 7 to 19, columns 9 to 71.
    openWindow(s.console(), {.top = 8,
                             .left = 10,
                             .bottom = 18,
                             .right = 70,
                             .foreground = 15,
                             .background = 0,
                             .shadow = c.shadow});
    // The side band is two columns wide, 7 and 8, and runs down past the bottom frame row 19 to
    // meet the band in row 20. Its glyph replaces the dots, so the text underneath is lost.
    for (int r = 8; r <= 19; ++r) {
      EXPECT_EQ(s.text(r, 7, 2), "\xB0\xB0") << r;
      EXPECT_EQ(s.attributeAt(r, 7), c.attribute);
      EXPECT_EQ(s.attributeAt(r, 8), c.attribute);
    }
    EXPECT_EQ(s.text(7, 7, 2), "..");  // the band starts at the first inside row
    // The lower band covers columns 7 to 69, which is 63 cells, while the frame goes on to column
    // 71.
    EXPECT_EQ(s.text(20, 7, 63), repeated(63, '\xB0'));
    EXPECT_EQ(s.attributeAt(20, 69), c.attribute);
    EXPECT_EQ(s.text(20, 70, 1), ".");  // two columns short of the frame's right edge
    EXPECT_EQ(s.text(20, 6, 1), ".");
    EXPECT_EQ(s.text(21, 7, 1), ".");
  }
}

TEST(OpenWindow, NoShadowLeavesTheSurroundings) {
  Scenario s;
  for (int r = 1; r <= 25; ++r) s.console().writeAt(repeated(80, '.'), r, 1, 7);
  openWindow(s.console(),
             {.top = 4, .left = 10, .bottom = 5, .right = 70, .foreground = 15, .background = 0});
  EXPECT_EQ(s.text(3, 9, 63), '\xC9' + repeated(61, '\xCD') + "\xBB");
  EXPECT_EQ(s.text(6, 9, 63), '\xC8' + repeated(61, '\xCD') + "\xBC");
  EXPECT_EQ(s.text(4, 7, 2), "..");
  // Row 7, just under the frame, keeps its dots where a lower band would have been drawn.
  EXPECT_EQ(s.text(7, 7, 65), repeated(65, '.'));
}

TEST(WaitAnyKey, TakesAnyKeyAndDiscardsIt) {
  // The two-byte key is built with an explicit length, since its first byte is zero and would end
  // an ordinary literal.
  for (const std::string& key : {std::string("\x1b"), std::string("\r"), std::string(1, '\xC9'),
                                 std::string("\0H", 2), std::string("a")}) {
    Scenario s;
    s.backend.pushKeys({key, "z"});
    waitAnyKey(s.console());
    // The "z" is still waiting, so exactly one key was taken; a two-byte key counts as one.
    EXPECT_EQ(s.backend.pendingKeys(), 1u);
  }
}

}  // namespace
}  // namespace acdir
