// The search menu: its screen, the printer texts on first entry and after an action, every
// other key buzzing without a change, Escape, and the redraw after an abandoned search.
#include "search/search_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "search/search_state.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::SearchScenario;

// Runs the search menu on scripted keys over the installed sample database and checks the screen
// it leaves. Without Escape a run ends in kScriptExhausted at the menu's next wait, with the
// screen and state as they stood then. Tests that compare two visits use a second scenario, so
// that nothing from the first carries over.
struct SearchMenuTest : ::testing::Test {
  SearchScenario s;
  Program& p = s.p();
  // The whole screen as cells and attributes, to prove that nothing changed.
  std::string picture() const {
    std::string out;
    // A row gives 80 characters and then two hex digits per cell, 240 in all, so a change of
    // colour alone also makes two pictures differ.
    for (int r = 1; r <= 25; ++r) out += s.row(r) + s.attributeRow(r);
    return out;
  }
};

TEST_F(SearchMenuTest, ScreenOnFirstEntry) {
  p.parameters.foreground = 14;
  p.parameters.background = 1;
  const std::uint8_t user = attributeOf(14, 1);
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.row(1), "\xC9" + repeated(77, '\xCD') + "\xBB ");
  const std::string side = "\xBA";
  // The pieces add up to 80 cells: the arrow at column 20, the P text at 42 to 62, OFF at 76 to
  // 78, the side at 79 and a blank at 80. Other tests read the printer texts at these columns.
  EXPECT_EQ(s.row(2), side + " SEARCH RECORDS " + "  " + "\x19" + " " + " CHOOSE KEY BELOW " +
                          "  " + "Press P to Toggle On " + "  " + " PRINTER " + "  " + "OFF" +
                          side + " ");
  EXPECT_EQ(s.attributeAt(2, 20), attributeOf(31, 1));
  EXPECT_EQ(s.attributeAt(2, 42), user);
  EXPECT_EQ(s.row(3), "\xC8" + repeated(77, '\xCD') + "\xBC ");
  EXPECT_EQ(s.row(4), "   #   AIRCRAFT" + repeated(9, ' ') + "ENGINES" + "   " +
                          "MANUFACTURER   YEAR    SMOH        " + repeated(11, ' '));
  EXPECT_EQ(s.row(5), repeated(79, '\xDC') + " ");
  EXPECT_EQ(s.attributeAt(5, 1), user);
  for (int r = 7; r <= 18; ++r) {
    EXPECT_EQ(s.row(r), repeated(80, ' ')) << r;
    // These rows stay light grey on black, attribute 07, although the user colours are 14 on 1.
    EXPECT_EQ(s.attributeRow(r), [] {
      std::string a;
      for (int c = 0; c < 80; ++c) a += "07";
      return a;
    }()) << r;
  }
  EXPECT_EQ(s.row(19), "\xC9" + repeated(77, '\xCD') + "\xBB ");
  // The side, 25 blanks and the first two characters of the F1 item make 28, which puts the item's
  // own leading blank at column 27.
  EXPECT_EQ(s.text(20, 1, 28), side + repeated(25, ' ') + " F");
  EXPECT_EQ(s.text(20, 27, 25), " F1 = LIST ALPHABETICALLY");
  EXPECT_EQ(s.text(21, 27, 26), " F2 = LIST BY MANUFACTURER");
  EXPECT_EQ(s.text(22, 27, 25), " F3 = LIST BY # ENGINES  ");
  EXPECT_EQ(s.text(24, 29, 22), " Press ESCape To Exit ");
  EXPECT_EQ(s.text(23, 79, 1), "\xBA");
  EXPECT_EQ(s.row(25), "\xC8" + repeated(77, '\xCD') + "\xBC ");
  EXPECT_EQ(s.attributeAt(25, 1), user);
  EXPECT_EQ(s.attributeAt(24, 29), user);
}

TEST_F(SearchMenuTest, PToggleRewritesThePrinterTextsWithTheirLeadingBlank) {
  s.type({"P"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  // On first entry the text starts at column 42 itself. After an action a blank stands there and
  // the text moves to 43, hence 22 characters here instead of 21.
  EXPECT_EQ(s.text(2, 42, 22), " Press P to Toggle Off");
  EXPECT_EQ(s.text(2, 76, 3), "ON ");
  EXPECT_EQ(p.search.printerOn, 1);

  // printerOn is still 1, because the first visit ended for want of keys and not by Escape, which
  // would have cleared it. Entering the menu leaves it alone, so one p switches printing off; had
  // entry reset it, p would have switched it on.
  s.type({"p"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);  // a fresh visit: first-entry texts ...
  EXPECT_EQ(s.text(2, 76, 3), "OFF");                // ... and p switched printing off again
  EXPECT_EQ(s.text(2, 42, 22), " Press P to Toggle On ");
  EXPECT_EQ(p.search.printerOn, 0);
}

TEST_F(SearchMenuTest, PWithAPrinterNotReadyStaysOff) {
  s.backend.setPrinterStatus(0x10);
  s.backend.recordFrames(true);
  s.type({"P"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownInSomeFrame(12, 27, "Your Printer is not ready"));
  // The leading blank shows that a refused P is followed by the same rewriting of the texts as a
  // successful one.
  EXPECT_EQ(s.text(2, 42, 22), " Press P to Toggle On ");
  EXPECT_EQ(s.text(2, 76, 3), "OFF");
  EXPECT_EQ(s.text(12, 20, 40), repeated(40, ' '));
}

TEST_F(SearchMenuTest, EveryOtherKeyOnlyBuzzes) {
  // The fixture's own scenario gets no key and serves as the reference; the keys go to t.
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  const std::string firstEntry = picture();

  SearchScenario t;
  const std::string others[] = {keys::function(4),
                                keys::function(5),
                                keys::function(9),
                                keys::kF10,
                                keys::kUp,
                                keys::kDel,
                                "x",
                                "Q",
                                " ",
                                keys::kEnter,
                                "1"};
  for (const std::string& key : others) t.type({key});
  EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
  std::string after;
  for (int r = 1; r <= 25; ++r) after += t.row(r) + t.attributeRow(r);
  EXPECT_EQ(after, firstEntry);
  int buzzes = 0;
  int clicks = 0;
  for (const auto& e : t.backend.sounds()) {
    // Buzz and click share the pitch of 100 Hz, so their length alone tells them apart: 1 tick
    // against 0.03.
    buzzes += !e.isBeep && e.hertz == 100 && e.ticks == 1;
    clicks += !e.isBeep && e.hertz == 100 && e.ticks == 0.03;
  }
  // One for each of the 11 keys in the list; the clicks come to one more because the last wait,
  // which finds no key, clicks too.
  EXPECT_EQ(buzzes, 11);
  EXPECT_EQ(clicks, 12);  // the click before every wait
  EXPECT_EQ(t.p().search.printerOn, 0);
}

TEST_F(SearchMenuTest, EscapeClearsTheScreenAndSwitchesPrintingOff) {
  p.search.printerOn = 1;
  p.search.totalsPending = 1;
  s.type({keys::kEscape});
  EXPECT_EQ(s.runMenu(), RunEnd::kReturned);
  EXPECT_EQ(p.search.printerOn, 0);
  EXPECT_EQ(p.search.totalsPending, 0);
  // rowUtf8 gives an empty string for a blank row, where row would give its 80 blanks.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.rowUtf8(r), "") << r;
}

TEST_F(SearchMenuTest, AnAbandonedSearchRedrawsTheMenuAsACompletedListingDoes) {
  // F1 on the sample database, then any key at the statistics window.
  s.type({keys::kF1});
  s.typeLater({"x"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  const std::string afterListing = picture();
  EXPECT_EQ(s.text(2, 42, 22), " Press P to Toggle On ");

  // Escape comes straight after the key that starts the search, before anything is typed for it.
  for (const std::string& key : {keys::kF2, keys::kF3}) {
    SearchScenario t;
    t.type({key, keys::kEscape});
    EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
    // This string hides the fixture's picture(), which reads s and not t, so the rows are gathered
    // here in the same order.
    std::string picture;
    for (int r = 1; r <= 25; ++r) picture += t.row(r) + t.attributeRow(r);
    EXPECT_EQ(picture, afterListing);
  }
}

TEST_F(SearchMenuTest, Row24IsBlankedBeforeTheKeyListReturns) {
  s.type({keys::kF2});
  // Fifteen characters, the full width of the manufacturer field; typed in lower case and shown in
  // capitals.
  s.backend.pushText("pipers and sons");
  s.type({keys::kEnter});
  s.typeLater({"x"});
  s.backend.recordFrames(true);
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(24, " Searching MFGRS For  PIPERS AND SONS"));
  // The search text is 37 characters long and the exit text 22, so without the blanking some of
  // the former would remain beside the latter.
  EXPECT_EQ(s.row(24),
            "\xBA" + repeated(27, ' ') + " Press ESCape To Exit " + repeated(28, ' ') + "\xBA ");
}

TEST_F(SearchMenuTest, AfterEachActionTheWorkingFieldsAndCountersAreReset) {
  WorkingRecord& w = p.workingRecord;
  for (auto& v : w.values) v = "OLD";
  p.search.pageNumber = 7;
  p.search.linesOnPage = 3;
  p.search.stopRequested = true;
  p.lineEntry.typedText = "OLD";
  // No key is typed, so the reset checked below has happened before the menu's first wait.
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(fieldValue(w.values, n), "") << n;
  // Fields 17 to 20 must keep their values; a reset that cleared the whole record would fail here.
  for (int n = 17; n <= 20; ++n) EXPECT_EQ(fieldValue(w.values, n), "OLD") << n;
  EXPECT_EQ(p.search.pageNumber, 0);
  EXPECT_EQ(p.search.linesOnPage, 0);
  EXPECT_FALSE(p.search.stopRequested);
  EXPECT_EQ(p.lineEntry.typedText, "");
}

}  // namespace
}  // namespace acdir
