// The menu chooser: its layout, the key table, the discarded type-ahead and the running clock.
#include "screen/menu_chooser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::RunEnd;
using testing::Scenario;

// Each chooser test puts a list of items into the program's menu state, scripts some keys and runs
// the chooser until it returns or the keys run out; then it checks the choice, the beeps and the
// cells on the screen. The chooser first throws away keys that are already waiting, so keys meant
// for it are queued behind a delay. While it waits it keeps the clock in row 1 running, and the
// recorded frames show how often it woke. The last tests draw the clock alone.
const std::vector<std::string> kMainItems = {"EDIT RECORDS", "SEARCH RECORDS", "INFORMATION",
                                             "MAIN MENU",    "INSTALL",        "EXIT TO DOS"};

// The count is stored apart from the list, so both have to be set together; it decides which
// digits are valid and where the bar wraps.
void setItems(Program& p, const std::vector<std::string>& items) {
  p.menu.menuItems = items;
  p.menu.menuItemCount = static_cast<int>(items.size());
}

// Keys typed once the chooser has thrown away the type-ahead.
void typeLater(Scenario& s, std::initializer_list<std::string> keys) {
  // Without this pause the keys would be waiting when the chooser starts and would be discarded as
  // type-ahead.
  s.backend.pushDelay(milliseconds(10));
  s.backend.pushKeys(keys);
}

// The return value tells how the run ended; the chosen item is read from menuChoice. With the
// default colours the bar is the reverse, 0 on 15.
RunEnd choose(Scenario& s, int fg = 15, int bg = 0, const std::string& heading = "HEADING") {
  return s.run([&] { chooseFromMenu(s.p(), fg, bg, heading); });
}

TEST(MenuChooser, KeyTable) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    RunEnd end;
    int choice;  // the chosen item, or where the bar stands when the keys ran out
    int beeps;
    int bar = 0;  // the highlighted line when not the choice: a digit does not move the bar
  };
  using keys::extended;
  // In the first case "3" returns at once: the bar is still on item 1 and the "1" is not needed.
  // Extended code 51 is 48 + 3 and moves the bar to item 3 without choosing. Codes 55 and 48 would
  // mean items 7 and 0, which a list of six does not have, so they beep.
  const Case cases[] = {
      {"digit chooses at once", {"3", "1"}, RunEnd::kReturned, 3, 0, 1},
      {"last digit", {keys::kDown, "6"}, RunEnd::kReturned, 6, 0, 2},
      {"Enter on the first item", {keys::kEnter}, RunEnd::kReturned, 1, 0},
      {"Down then Enter", {keys::kDown, keys::kEnter}, RunEnd::kReturned, 2, 0},
      {"Up wraps to the last", {keys::kUp, keys::kEnter}, RunEnd::kReturned, 6, 0},
      {"Down wraps to the first", {keys::kUp, keys::kDown, keys::kEnter}, RunEnd::kReturned, 1, 0},
      {"H moves up", {"H", keys::kEnter}, RunEnd::kReturned, 6, 0},
      {"P moves down", {"P", "P", keys::kEnter}, RunEnd::kReturned, 3, 0},
      {"7 and 0 beep", {"7", "0", keys::kEnter}, RunEnd::kReturned, 1, 2},
      {"no commands beep",
       {keys::kEscape, "a", "Z", keys::kF1, keys::kLeft, keys::kRight, keys::kTab, keys::kEnter},
       RunEnd::kReturned,
       1,
       7},
      {"scan code 48 + d moves the bar", {extended(51)}, RunEnd::kScriptExhausted, 3, 0},
      {"scan code 49 is item 1",
       {keys::kDown, extended(49), keys::kEnter},
       RunEnd::kReturned,
       1,
       0},
      {"scan code beyond the items beeps",
       {extended(55), extended(48)},
       RunEnd::kScriptExhausted,
       1,
       2},
      {"bar moves without choosing", {keys::kDown, keys::kDown}, RunEnd::kScriptExhausted, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    Scenario s;
    setItems(s.p(), kMainItems);
    s.backend.pushDelay(milliseconds(10));
    for (const std::string& k : c.keys) s.backend.pushKey(k);
    EXPECT_EQ(choose(s), c.end);
    // When the keys ran out this equals the position of the bar, so menuChoice follows the bar
    // before anything is chosen.
    EXPECT_EQ(s.p().menu.menuChoice, c.choice);
    EXPECT_EQ(s.backend.beepCount(), c.beeps);
    // Exactly one line carries the highlight, the chosen one.
    for (int i = 1; i <= 6; ++i) {
      // Zero in the table means that the bar stands on the choice.
      int bar = c.bar ? c.bar : c.choice;
      std::uint8_t expected = i == bar ? attributeOf(0, 15) : attributeOf(15, 0);
      // Items start in row 11, so item i is in row 10 + i; column 28 is the first cell of its
      // template.
      EXPECT_EQ(s.attributeAt(10 + i, 28), expected) << c.what << " item " << i;
    }
  }
}

TEST(MenuChooser, DigitsBeyondASmallListBeep) {
  Scenario s;
  setItems(s.p(), {"PRINTER", "SCREEN", "MAIN MENU"});
  // With three items "4" and "9" are out of range and beep, and "2" is then chosen.
  typeLater(s, {"4", "9", "2"});
  EXPECT_EQ(choose(s), RunEnd::kReturned);
  EXPECT_EQ(s.p().menu.menuChoice, 2);
  EXPECT_EQ(s.backend.beepCount(), 2);
}

TEST(MenuChooser, SixteenTypedAheadKeysAreDiscarded) {
  Scenario s;
  setItems(s.p(), kMainItems);
  // No delay is queued, so all the keys are waiting at the start. A single "5" left over would
  // choose item 5 at once; the "2" is the seventeenth key and is kept.
  for (int i = 0; i < 16; ++i) s.backend.pushKey("5");
  s.backend.pushKey("2");
  EXPECT_EQ(choose(s), RunEnd::kReturned);
  EXPECT_EQ(s.p().menu.menuChoice, 2);
}

TEST(MenuChooser, MainMenuLayout) {
  Scenario s;
  setItems(s.p(), kMainItems);
  // These colours differ from the chooser's 14 on 1, so cells it did not draw can be recognized by
  // their attribute.
  s.console().setColors(7, 0);
  // No keys are scripted, so the run stops with the complete menu on the screen and the bar on
  // item 1.
  EXPECT_EQ(choose(s, 14, 1, "DECEMBER  22, 2026"), RunEnd::kScriptExhausted);
  std::uint8_t normal = attributeOf(14, 1);
  std::uint8_t bar = attributeOf(1, 14);

  EXPECT_EQ(s.text(1, 60, 18), "DECEMBER  22, 2026");
  EXPECT_EQ(s.attributeAt(1, 60), normal);
  EXPECT_EQ(s.text(1, 4, 11), " 10:30:00AM");
  // The hint is 29 characters long and centred: (80 - 29) / 2 gives column 25, and it ends in
  // column 53.
  EXPECT_EQ(s.text(9, 25, 29), "Use \x18 \x19 to select \x11\xC4\xC4\xD9 Choose");
  EXPECT_EQ(s.text(9, 24, 1), " ");
  EXPECT_EQ(s.text(9, 54, 1), " ");

  // The template: two number positions, two spaces, a text field of 15 characters; 19 in all,
  // from column 28.
  const char* lines[] = {" 1  EDIT RECORDS   ", " 2  SEARCH RECORDS ", " 3  INFORMATION    ",
                         " 4  MAIN MENU      ", " 5  INSTALL        ", " 6  EXIT TO DOS    "};
  for (int i = 0; i < 6; ++i) {
    // The longest item, "SEARCH RECORDS", has 14 characters and the text field 15, so each line
    // ends in at least one blank.
    EXPECT_EQ(s.text(11 + i, 28, 19), lines[i]) << i + 1;
    EXPECT_EQ(s.attributeAt(11 + i, 28), i == 0 ? bar : normal) << i + 1;
    EXPECT_EQ(s.attributeAt(11 + i, 46), i == 0 ? bar : normal) << i + 1;
  }
  EXPECT_EQ(s.attributeAt(11, 47), attributeOf(7, 0));  // the bar ends with the template

  std::string footer(kMenuFooter);
  int column = (80 - static_cast<int>(footer.size())) / 2;
  EXPECT_EQ(s.text(25, column, static_cast<int>(footer.size())), footer);
  // Searching backwards from position 0 can match at the start alone, so this checks the beginning
  // of the footer.
  EXPECT_EQ(footer.rfind("NV Series 9 - ", 0), 0u);
  EXPECT_EQ(s.attributeAt(25, column), normal);
  // The chooser leaves the normal colours set and the cursor below the clock line.
  EXPECT_EQ(s.console().foreground(), 14);
  EXPECT_EQ(s.console().background(), 1);
  EXPECT_EQ(s.console().cursorRow(), 2);
}

TEST(MenuChooser, ItemColumnRoundsHalvesToEven) {
  struct Case {
    int templateLength;
    int column;
  };
  // The values fit 38 minus half the length, with halves going to the even column: 19 gives 28.5
  // and so 28, while 17 gives 29.5 and so 30. Lengths 7 and 9 (34.5 and 33.5) both give 34.
  for (Case c :
       {Case{19, 28}, Case{16, 30}, Case{7, 34}, Case{9, 34}, Case{17, 30}, Case{18, 29}}) {
    EXPECT_EQ(menuItemColumn(c.templateLength), c.column) << c.templateLength;
  }
  // The report choice's items, longest 11: the template is 16 long, items from column 30.
  Scenario s;
  setItems(s.p(), {"PRINTER", "SCREEN ONLY", "MAIN MENU"});
  choose(s);
  EXPECT_EQ(s.text(12, 30, 16), " 2  SCREEN ONLY ");
}

TEST(MenuChooser, ClockTicksWhileWaitingWithoutSpinning) {
  Scenario s;
  setItems(s.p(), kMainItems);
  s.backend.recordFrames(true);
  // The extra half second puts the key between two ticks: 10:31:00 has been drawn and 10:31:01 is
  // not yet due.
  s.backend.pushDelay(milliseconds(60500));
  s.backend.pushKey("1");
  EXPECT_EQ(choose(s), RunEnd::kReturned);
  EXPECT_EQ(s.text(1, 4, 11), " 10:31:00AM");
  std::set<std::string> shown;
  for (const ScreenImage& f : s.backend.frames()) {
    std::string clock;
    for (int c = 4; c <= 14; ++c) clock += static_cast<char>(f.at(1, c).ch);
    // Frames from before the clock was drawn have no colon there and are left out. The set drops
    // repeats, so 10:30:00 to 10:31:00 makes 61 texts.
    if (clock.find(':') != std::string::npos) shown.insert(clock);
  }
  // Every second of the minute was shown, and the wait woke about once a second (each wake-up
  // presents at most two frames: the old clock as the write starts, then the new one).
  EXPECT_EQ(shown.size(), 61u);
  EXPECT_LT(s.backend.frames().size(), 200u);
}

TEST(MenuChooser, ClockStaysOnTheSecondThroughALongWait) {
  Scenario s;
  setItems(s.p(), kMainItems);
  // Seven and a half hours from 10:30:00 is 6:00:00PM, and the key comes 0.3 seconds after that
  // tick. If each wait of about a second ended slightly late, the delays would add up over some
  // 27,000 waits and an earlier time would be showing.
  s.backend.pushDelay(std::chrono::minutes(450) + milliseconds(300));
  s.backend.pushKey("1");
  EXPECT_EQ(choose(s), RunEnd::kReturned);
  EXPECT_EQ(s.text(1, 4, 11), " 6:00:00PM ");
}

TEST(ShowClock, TwelveHourForm) {
  struct Case {
    LocalDateTime at;
    const char* text;
  };
  // Hour 0 stays 0 with AM, 12 stays 12 with PM, and 13 becomes 1. A one-digit hour is followed by
  // a blank at the end, so each text fills 11 cells.
  const Case cases[] = {
      {{2026, 1, 1, 13, 5, 9}, " 1:05:09PM "},   {{2026, 1, 1, 12, 30, 0}, " 12:30:00PM"},
      {{2026, 1, 1, 0, 15, 0}, " 0:15:00AM "},   {{2026, 1, 1, 11, 59, 59}, " 11:59:59AM"},
      {{2026, 1, 1, 23, 59, 59}, " 11:59:59PM"},
  };
  for (const Case& c : cases) {
    Scenario s(c.at);
    showClock(s.console());
    EXPECT_EQ(s.text(1, 4, 11), c.text);
    EXPECT_EQ(s.text(1, 3, 1), " ");
    EXPECT_EQ(s.console().cursorRow(), 2);
    EXPECT_EQ(s.console().cursorColumn(), 1);
  }
}

TEST(ShowClock, OneDigitHourLeavesNoStaleLetter) {
  Scenario s(LocalDateTime{2026, 1, 1, 12, 59, 59});
  showClock(s.console());
  EXPECT_EQ(s.text(1, 4, 11), " 12:59:59PM");
  s.backend.advance(seconds(1));
  showClock(s.console());
  // The new text is one character shorter, so without its closing blank the old "M" would remain
  // in column 14.
  EXPECT_EQ(s.text(1, 4, 11), " 1:00:00PM ");
}

}  // namespace
}  // namespace acdir
