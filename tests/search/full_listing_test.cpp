// The full listing: letter by letter and sorted by name within a letter, the list area's
// scrolling, the pause, resume and abandon, the statistics window, and entries that name no
// record or records that cannot be read.
#include "search/full_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "search/listing.h"
#include "search/search_state.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using std::chrono::seconds;
using testing::int16s;
using testing::RunEnd;
using testing::SearchScenario;

// Five aircraft besides the sample (record 2, SKYHAWK N1190F, under S).
void addFleet(SearchScenario& s) {
  s.add(3, {.name = "PIPER CUB", .manufacturer = "PIPER"});
  s.add(4, {.name = "CESSNA 150A"});
  s.add(5, {.name = "CESSNA 150"});
  s.add(6, {.name = "BEECH BARON", .engines = "2", .manufacturer = "BEECH"});
  s.add(7, {.name = "cessna 152"});  // filed under C all the same
}

// The record numbers in columns 1 to 5 of rows from..to (0 for blanks); the statistics window
// leaves columns 1 to 16 of the list area in sight.
std::vector<int> numbersOnRows(const SearchScenario& s, int from, int to) {
  std::vector<int> out;
  for (int r = from; r <= to; ++r) {
    const std::string cells = s.text(r, 1, 5);
    out.push_back(cells == "     " ? 0 : std::stoi(cells));
  }
  return out;
}

// Rows 10 to 13 of the statistics window, from column 27.
std::vector<std::string> statistics(const SearchScenario& s) {
  return {s.text(10, 27, 33), s.text(11, 27, 23), s.text(12, 27, 22), s.text(13, 27, 22)};
}

struct FullListingTest : ::testing::Test {
  SearchScenario s;
  Program& p = s.p();
  void SetUp() override { addFleet(s); }
};

TEST_F(FullListingTest, LetterByLetterSortedWithoutRegardToCaseThenTheStatistics) {
  s.type({keys::kF1});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);  // waiting at the statistics window
  // B; then C sorted: the padded CESSNA 150 before CESSNA 150A, lower case as upper case; P; S.
  // The newest line stands on row 17; row 18 is blank.
  EXPECT_EQ(numbersOnRows(s, 7, 18), (std::vector<int>{0, 0, 0, 0, 0, 6, 5, 4, 7, 3, 2, 0}));
  EXPECT_EQ(s.text(17, 1, 16), "    2 SKYHAWK N1");
  EXPECT_EQ(s.row(18), repeated(80, ' '));

  EXPECT_EQ(s.text(8, 19, 43), "\xDA[ Sorting Information ]" + repeated(18, '\xC4') + "\xBF");
  EXPECT_EQ(s.attributeAt(9, 17), 15);  // the shadow in attribute 15
  EXPECT_EQ(statistics(s), (std::vector<std::string>{
                               "Searching LISTING ALL            ", "Elapsed Time = 00:00:00",
                               "Matched Records =  6  ", "Total Searched  =  6  "}));
  EXPECT_EQ(s.text(14, 27, 26), "Represents  100 % of Total");
  EXPECT_EQ(s.text(16, 28, 23), "[ Any Key to Continue ]");
}

TEST_F(FullListingTest, AnyKeyPausesAfterAListedRecordAndAnotherResumes) {
  s.type({keys::kF1, " "});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);  // paused after the first record
  EXPECT_EQ(s.text(17, 1, 64), "    6 " + std::string("BEECH BARON") + repeated(9, ' ') + " " +
                                   "2 " + repeated(5, ' ') + "BEECH" + repeated(10, ' ') + "  " +
                                   "1978" + repeated(4, ' ') + "120  ");
  EXPECT_EQ(s.attributeAt(17, 10), 0x07);
  EXPECT_EQ(numbersOnRows(s, 7, 16), std::vector<int>(10, 0));
  EXPECT_EQ(s.text(21, 10, 62), "Press the SPACE BAR to stop the listing. Press again to start.");
  EXPECT_EQ(s.text(20, 35, 9), " OPTIONS ");
  EXPECT_EQ(s.text(22, 10, 62), " After pressing PAUSE (Space Bar) you can ESCape to the menu. ");

  // Escape while running only pauses; any key but Escape resumes; the time paused counts.
  for (const std::string& pauseKey : {std::string(" "), keys::kEscape, std::string("Q")}) {
    SCOPED_TRACE(static_cast<int>(pauseKey[0]));
    SearchScenario t;
    addFleet(t);
    t.type({keys::kF1, pauseKey});
    t.backend.pushDelay(seconds(65));
    t.type({"x"});
    EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
    EXPECT_EQ(statistics(t)[1], "Elapsed Time = 00:01:05");
    EXPECT_EQ(statistics(t)[2], "Matched Records =  6  ");
  }
}

TEST_F(FullListingTest, EscapeWhilePausedEndsTheListingWithItsStatistics) {
  s.type({keys::kF1, " ", keys::kEscape});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(numbersOnRows(s, 7, 18), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0}));
  EXPECT_EQ(statistics(s)[2], "Matched Records =  1  ");
  EXPECT_EQ(statistics(s)[3], "Total Searched  =  1  ");
  EXPECT_EQ(s.text(14, 27, 26), "Represents  100 % of Total");
  EXPECT_FALSE(p.search.stopRequested);

  // Any key closes the window; the menu is back with an empty list area and its key list.
  SearchScenario t;
  addFleet(t);
  t.type({keys::kF1, " ", keys::kEscape});
  t.typeLater({"x"});
  EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
  for (int r = 7; r <= 18; ++r) EXPECT_EQ(t.row(r), repeated(80, ' ')) << r;
  EXPECT_EQ(t.text(20, 27, 25), " F1 = LIST ALPHABETICALLY");
  EXPECT_EQ(t.p().search.searchedCount, 0);
  EXPECT_EQ(t.p().search.matchedCount, 0);
}

TEST_F(FullListingTest, EntriesThatNameNoRecordAreLeftOutOfTheListAndTheCounts) {
  // P: the real entry, then a free slot, 0, a number beyond 9999 and a negative one.
  s.writeDataFile("P.IDX", int16s({6, 3, 777, 0, 20000, -5}));
  // B: a stale entry after a lastEntry of 0; Q: no file at all.
  s.writeDataFile("B.IDX", int16s({0, 6}));
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/Q.IDX"));
  s.type({keys::kF1});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(numbersOnRows(s, 12, 18), (std::vector<int>{0, 5, 4, 7, 3, 2, 0}));
  EXPECT_EQ(statistics(s)[3], "Total Searched  =  5  ");
  // The missing letter file is left behind empty.
  EXPECT_EQ(s.dataFile("Q.IDX"), "");
}

TEST(FullListing, NothingSearchedInAnEmptyDirectory) {
  SearchScenario s;
  s.writeDataFile("S.IDX", int16s({1}));
  s.type({keys::kF1});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(12, 27, 22), "Matched Records =  0  ");
  EXPECT_EQ(s.text(13, 27, 22), "Total Searched  =  0  ");
  EXPECT_EQ(s.text(14, 28, 24), "No records were searched");
  EXPECT_EQ(s.text(14, 21, 7), repeated(7, ' '));
}

TEST(FullListing, AMissingDataFileIsReportedOnceAndNothingIsSearched) {
  SearchScenario s;
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"));
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/Q.IDX"));
  s.backend.recordFrames(true);
  s.type({keys::kF1});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownInSomeFrame(12, 19, "Your AIRCRAFT directory PATH is incorrect."));
  int notices = 0;
  for (const auto& e : s.backend.sounds()) notices += !e.isBeep && e.hertz == 50;
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(s.text(14, 28, 24), "No records were searched");
  EXPECT_FALSE(s.hasDataFile("Q.IDX"));  // no letter file was opened
}

TEST_F(FullListingTest, AFileThatCannotBeReadEndsTheListingAfterTheTrapsNotices) {
  // The listing reads each file once, at its start. A fault there shows the disk notices
  // (answered N) where the listing first needs the file, then the statistics with what was
  // listed before it: B's record before C.IDX, nothing before AIRCRAFT.DAT.
  struct Case {
    std::string failing;  // the open that fails
    int listed;
  };
  for (const Case& c :
       {Case{"open C:\\NV\\AIRCRAFT\\C.IDX", 1}, Case{"open C:\\NV\\AIRCRAFT\\AIRCRAFT.DAT", 0}}) {
    SCOPED_TRACE(c.failing);
    SearchScenario t;
    addFleet(t);
    t.faults.clearLog();
    t.type({keys::kF1});
    t.typeLater({"x"});
    EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
    const std::vector<std::string> log = t.faults.log();
    const auto at = std::find(log.begin(), log.end(), c.failing);
    ASSERT_NE(at, log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), c.failing), 1);  // read once

    t.faults.failOperation(static_cast<int>(at - log.begin()) + 1, ErrorCode::kDiskNotReady);
    t.backend.recordFrames(true);
    t.type({keys::kF1});
    t.typeLater({"N"});
    EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
    EXPECT_TRUE(t.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
    const std::string count = "=  " + std::to_string(c.listed) + "  ";
    EXPECT_EQ(t.text(12, 27, 22), "Matched Records " + count);
    EXPECT_EQ(t.text(13, 27, 22), "Total Searched  " + count);
  }
}

TEST_F(FullListingTest, APausedListingHoldsNoFileOpen) {
  const int before = testing::openDescriptors();
  s.type({keys::kF1, " "});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);  // paused after the first record
  EXPECT_EQ(s.text(17, 1, 6), "    6 ");
  EXPECT_EQ(testing::openDescriptors(), before);
}

TEST(FullListing, PresentsNoFrameOfItsOwnPerListedLine) {
  // With the clock standing still the console presents only at waits and window growth, never
  // per line: listing 60 records presents as many frames as listing none.
  auto framesOfListing = [](int records) {
    SearchScenario s;
    s.writeDataFile("S.IDX", int16s({1}));
    for (int i = 0; i < records; ++i) s.add(10 + i, {.name = "PIPER " + std::to_string(i)});
    s.type({keys::kF1});
    const int before = s.backend.frameCount();
    EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
    return s.backend.frameCount() - before;
  };
  EXPECT_EQ(framesOfListing(60), framesOfListing(0));
}

}  // namespace
}  // namespace acdir
