// The real program on a pseudo-terminal behind libvterm, listing a small directory through
// SEARCH RECORDS and SHEET PAPER onto a printer file (dosdevices/lpt1), then checking the file's
// page block byte for byte and the screens a user saw on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/letter_index.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/data_scenario.h"
#include "tests/support/fleet_database.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using e2e::VtermHarness;
using testing::DataScenario;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string todaysDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%m-%d-%Y", &local);
  return buffer;
}

// The pause rule on a real terminal, where the listing asks the terminal for a key once a frame
// rather than once a record: a space typed while 9,998 records scroll past pauses the listing
// (nothing moves until the next key), and Escape then ends it with part of the records listed.
TEST(AcdirSearchEndToEnd, AKeyTypedDuringAListingPausesItAndEscapeEndsIt) {
  testing::TempDir dir;
  testing::writeFleetDatabase(dir.path() / "NV" / "AIRCRAFT", testing::kFleetRecords);
  testing::writeFleetParameters(dir.path());
  VtermHarness::Options o;
  o.argv = {ACDIR_BINARY};
  o.workingDirectory = dir.path().string();
  VtermHarness h(o);
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 6s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("2");
  ASSERT_TRUE(h.waitForText(" 3  MAIN MENU", 3s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("1");  // SCREEN ONLY
  ASSERT_TRUE(h.waitForText("F1 = LIST ALPHABETICALLY", 3s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  h.sendBytes(" ");
  h.waitQuiet(300ms, 10s);
  const std::string paused = h.screenText();
  EXPECT_EQ(paused.find("[ Any Key to Continue ]"), std::string::npos) << paused;
  EXPECT_NE(h.row(17).find_first_not_of(' '), std::string::npos) << paused;  // lines listed
  h.waitQuiet(300ms, 2s);
  EXPECT_EQ(h.screenText(), paused);
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitForText("[ Any Key to Continue ]", 5s)) << h.screenText();
  const std::string statistics = h.screenText();
  const std::size_t at = statistics.find("Matched Records = ");
  ASSERT_NE(at, std::string::npos) << statistics;
  const int matched = std::stoi(statistics.substr(at + 18, 7));
  EXPECT_GT(matched, 0);
  EXPECT_LT(matched, testing::kFleetRecords);
  h.sendBytes("x");
  ASSERT_TRUE(h.waitForText("F1 = LIST ALPHABETICALLY", 3s)) << h.screenText();
}

TEST(AcdirSearchEndToEnd, SheetPaperPrintsAListingToThePrinterFile) {
  // A database made through the data layer: the sample aircraft (2) and two more.
  DataScenario db;
  ASSERT_EQ(db.install(), testing::RunEnd::kReturned);
  db.store(3, {.name = "BARON N58TB", .engines = "2"});
  db.store(1234, {.name = "CESSNA 150", .engines = "1"});
  std::filesystem::create_directories(db.hostPath("dosdevices"));
  db.writeHostFile("dosdevices/lpt1", "");

  VtermHarness::Options o;
  o.argv = {ACDIR_BINARY};
  o.workingDirectory = db.dir.path().string();
  VtermHarness h(o);
  ASSERT_TRUE(h.waitForText("Use ↑ ↓ to select ◄──┘ Choose", 6s)) << h.screenText();
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 2s));
  h.sendBytes("2");
  ASSERT_TRUE(h.waitForText("SEARCH SCREEN REPORT PREPARATION", 3s)) << h.screenText();
  ASSERT_TRUE(h.waitForText(" 3  MAIN MENU", 2s));
  h.waitQuiet(200ms);
  h.sendBytes("2");  // SHEET PAPER
  ASSERT_TRUE(h.waitForText("F1 = LIST ALPHABETICALLY", 3s)) << h.screenText();
  ASSERT_TRUE(h.waitForText("PRINTER   ON ", 2s)) << h.screenText();
  h.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  ASSERT_TRUE(h.waitForText("[ Any Key to Continue ]", 5s)) << h.screenText();
  EXPECT_NE(h.screenText().find("Matched Records =  3"), std::string::npos) << h.screenText();
  EXPECT_NE(h.screenText().find("Represents  100 % of Total"), std::string::npos);
  // The list lines left of the window's shadow: B, C, S in that order, the newest on row 17.
  EXPECT_EQ(h.row(15).substr(0, 16), "    3 BARON N58T");
  EXPECT_EQ(h.row(16).substr(0, 16), " 1234 CESSNA 150");
  EXPECT_EQ(h.row(17).substr(0, 16), "    2 SKYHAWK N1");
  h.sendBytes("x");
  ASSERT_TRUE(h.waitForText("PRINTER   OFF", 3s)) << h.screenText();
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 3s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("6");
  ASSERT_TRUE(h.waitExit(5s).has_value());

  const std::string rule(80, '_');
  auto recordLine = [](const std::string& number, const std::string& name,
                       const std::string& manufacturer, const std::string& engines) {
    std::string line =
        number + " " + name + std::string(20 - name.size(), ' ') + " " + manufacturer;
    line.resize(42, ' ');
    line += std::string(4, ' ') + "  " + engines;
    line.resize(76, ' ');
    return line;
  };
  const std::string expected =
      "   " + todaysDate() + "   Searching  LISTING ALL " + std::string(20, ' ') + "Page 1 \r\n" +
      "\r\n" + std::string(25, ' ') + "AIRCRAFT List for Pilot Name\r\n" + rule + "\r\n\r\n" +
      "Record # AIRCRAFT        Mfgr          Year  Engines   Ceiling SMOH TOTAL\r\n" + rule +
      "\r\n\r\n" + recordLine("   3", "BARON N58TB", "", "2 ") + "\r\n" +
      recordLine("1234", "CESSNA 150", "", "1 ") + "\r\n" +
      recordLine("   2", "SKYHAWK N1190F", "CESSNA", "1 ") + "\r\n" + rule + "\r\n" +
      std::string(18, ' ') + "Matches Total =  3   |   Total Searched  3\r\n" + rule +
      "\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(readFile(db.hostPath("dosdevices/lpt1")), expected);
}

}  // namespace
}  // namespace acdir
