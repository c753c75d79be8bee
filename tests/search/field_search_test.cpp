// The manufacturer and engine-class searches: the whole-value comparison, letter case, a
// trailing blank, the one-character buzz, an empty entry, engine class 12, blanks only, the
// unsorted letter-by-letter order, and the pause at the first record.
#include "search/field_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "search/search_state.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::SearchScenario;

struct FieldSearchTest : ::testing::Test {
  SearchScenario s;
  Program& p = s.p();

  void SetUp() override {
    s.add(3, {.name = "CESSNA 150"});
    s.add(4, {.name = "CITATION II", .engines = "2", .manufacturer = "CESSNA AIRCRAFT"});
    s.add(5, {.name = "BARON", .engines = "2", .manufacturer = "BEECH"});
    s.add(6, {.name = "MULTI", .engines = "12", .manufacturer = "ACME"});
    s.add(7, {.name = "CARAVAN"});  // after CESSNA 150 in C.IDX, though it sorts before it
  }

  // Runs `key`, types `text` and Enter at the prompt, and stops at the statistics window.
  RunEnd search(const std::string& key, const std::string& text) {
    s.type({key});
    s.backend.pushText(text);
    s.type({keys::kEnter});
    return s.runMenu();
  }
  // The record numbers listed, from the lines left above the statistics window's shadow.
  std::vector<int> listed(int count) const {
    std::vector<int> out;
    for (int r = 18 - count; r <= 17; ++r) out.push_back(std::stoi(s.text(r, 1, 5)));
    return out;
  }
  std::string searching() const { return s.text(10, 27, 30); }
  std::string matched() const { return s.text(12, 27, 21); }
  std::string searched() const { return s.text(13, 27, 21); }
};

TEST_F(FieldSearchTest, ManufacturerIsAWholeValueComparisonInLetterFileOrder) {
  EXPECT_EQ(search(keys::kF2, "cessna"), RunEnd::kScriptExhausted);
  EXPECT_EQ(listed(3), (std::vector<int>{3, 7, 2}));  // C in file order, then S
  EXPECT_EQ(s.text(14, 1, 5), "     ");               // nothing above them
  EXPECT_EQ(searching(), "Searching MANUFACTURER  CESSNA");
  EXPECT_EQ(matched(), "Matched Records =  3 ");
  EXPECT_EQ(searched(), "Total Searched  =  6 ");
  EXPECT_EQ(s.text(14, 27, 25), "Represents  50 % of Total");
  // The title over the printer prompt, and the status line inside the lower frame.
  EXPECT_EQ(s.text(2, 42, 22), "     MANUFACTURER     ");
  EXPECT_EQ(s.text(24, 26, 28), " Searching MFGRS For  CESSNA");
}

TEST_F(FieldSearchTest, ATrailingBlankFindsNothing) {
  EXPECT_EQ(search(keys::kF2, "CESSNA "), RunEnd::kScriptExhausted);
  EXPECT_EQ(matched(), "Matched Records =  0 ");
  EXPECT_EQ(searched(), "Total Searched  =  6 ");
  EXPECT_EQ(s.text(14, 24, 32), "Represents less than 1% of Total");
  EXPECT_EQ(s.text(17, 1, 5), "     ");
}

TEST_F(FieldSearchTest, OneCharacterBuzzesAndAsksAgainAnEmptyEntryReturns) {
  s.type({keys::kF2, "C", keys::kEnter});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  int buzzes = 0;
  for (const auto& e : s.backend.sounds()) buzzes += !e.isBeep && e.hertz == 100 && e.ticks == 1;
  EXPECT_EQ(buzzes, 1);
  EXPECT_EQ(s.text(22, 10, 22), "Enter NAME to search \x10");  // asked again, the marker after it
  EXPECT_EQ(s.text(22, 32, 10), repeated(10, ' '));

  // Enter on an empty entry (or Escape) goes back to the menu without a listing.
  for (const std::string& leave : {keys::kEnter, keys::kEscape}) {
    SearchScenario t;
    t.type({keys::kF2, leave});
    t.backend.recordFrames(true);
    EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
    EXPECT_FALSE(t.shownOnRowInSomeFrame(16, "[ Any Key to Continue ]"));
    EXPECT_EQ(t.text(20, 27, 25), " F1 = LIST ALPHABETICALLY");
    EXPECT_EQ(t.p().lineEntry.typedText, "");
  }
}

TEST_F(FieldSearchTest, EngineClassComparesTheFirstCharacterOnly) {
  s.backend.recordFrames(true);
  EXPECT_EQ(search(keys::kF3, "12"), RunEnd::kScriptExhausted);
  EXPECT_EQ(listed(4), (std::vector<int>{3, 7, 6, 2}));  // 1, 1, 12, 1
  EXPECT_EQ(searching(), "Searching ENGINE CLASS  1     ");
  EXPECT_EQ(p.lineEntry.typedText, "1");
  EXPECT_EQ(s.text(2, 42, 22), "    BY ENGINE CLASS   ");
  EXPECT_TRUE(s.shownInSomeFrame(22, 10, "Enter number engines to search  12\x10"));
}

TEST_F(FieldSearchTest, EngineClassOfBlanksOnlyMatchesNothingButCountsEverything) {
  EXPECT_EQ(search(keys::kF3, "   "), RunEnd::kScriptExhausted);
  EXPECT_EQ(matched(), "Matched Records =  0 ");
  EXPECT_EQ(searched(), "Total Searched  =  6 ");
  EXPECT_EQ(searching(), "Searching ENGINE CLASS        ");
}

TEST_F(FieldSearchTest, AKeyPausesBeforeTheFirstTestedRecordAndEscapeSearchesNothing) {
  s.type({keys::kF3, "2", keys::kEnter, " ", keys::kEscape});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(matched(), "Matched Records =  0 ");
  EXPECT_EQ(searched(), "Total Searched  =  0 ");
  EXPECT_EQ(s.text(14, 28, 24), "No records were searched");
}

TEST_F(FieldSearchTest, SearchModeZeroListsNothing) {
  p.search.searchMode = 0;
  p.lineEntry.typedText = "CESSNA";
  s.typeLater({"x"});
  EXPECT_EQ(s.run([&] { scanAllRecords(p); }), RunEnd::kReturned);
  EXPECT_EQ(matched(), "Matched Records =  0 ");
  EXPECT_EQ(searched(), "Total Searched  =  6 ");
  EXPECT_EQ(s.text(17, 1, 16), repeated(16, ' '));
}

}  // namespace
}  // namespace acdir
