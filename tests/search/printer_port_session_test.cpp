// The host's LPT1 under the real search screens while dosdevices/lpt1 changes between keys:
// replaced by a link to another file, removed while printing is off, removed while printing
// is on. Every listing goes to the file the entry names when it prints, or to none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/key_codes.h"
#include "screen/date_heading.h"
#include "search/report_choice.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::SearchScenario;

int linesIn(const std::string& bytes) {
  int n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

TEST(PrinterPortSession, EachListingGoesToTheFileTheEntryNamesOrToNone) {
  SearchScenario s({.hostPrinter = true});
  Program& p = s.p();
  buildMonthTable(p.dates);
  makeDateHeading(p);
  s.add(3, {.name = "BARON", .engines = "2", .manufacturer = "BEECH"});
  // Each file the entry names gets a second name, so that what reaches it stays readable after
  // the entry and the file have gone.
  auto point = [&](const std::string& file) {
    s.writeHostFile(file, "");
    ASSERT_EQ(::link(s.hostPath(file).c_str(), s.hostPath(file + ".kept").c_str()), 0);
    std::filesystem::remove(s.hostPath("dosdevices/lpt1"));
    std::filesystem::create_directories(s.hostPath("dosdevices"));
    std::filesystem::create_symlink(s.hostPath(file), s.hostPath("dosdevices/lpt1"));
  };
  auto removeBoth = [&](const std::string& file) {
    std::filesystem::remove(s.hostPath("dosdevices/lpt1"));
    std::filesystem::remove(s.hostPath(file));
  };
  point("first.prn");
  s.backend.recordFrames(true);

  s.typeAfterChooser({"2", keys::kF1});  // SHEET PAPER, the full listing
  s.typeLater({"x"});
  s.backend.pushAction([&] { point("second.prn"); });  // replaced
  s.type({"P", keys::kF1});
  s.typeLater({"x"});
  s.backend.pushAction([&] { removeBoth("second.prn"); });  // removed while printing is off
  s.type({"P"});
  s.backend.pushAction([&] { point("third.prn"); });
  s.type({"P"});                                           // on again
  s.backend.pushAction([&] { removeBoth("third.prn"); });  // removed while printing is on
  s.type({keys::kF1});
  s.typeLater({keys::kEscape});  // at the notice, once the refusal has lasted 5 s
  s.typeLater({"x", keys::kEscape});
  EXPECT_EQ(s.run([&] { chooseReport(p); }), RunEnd::kReturned);

  // SHEET PAPER: heading, two records and the closing totals, all in the first file.
  EXPECT_EQ(linesIn(s.readHostFile("first.prn.kept")), 8 + 2 + 8);
  EXPECT_NE(s.readHostFile("first.prn.kept").find("BARON"), std::string::npos);
  // After P: heading and two records, in the file the entry named by then.
  EXPECT_EQ(linesIn(s.readHostFile("second.prn.kept")), 8 + 2);
  // Removed while off: P finds the printer not ready and printing stays off.
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "Your Printer is not ready"));
  // Removed while on: nothing went into the file no name reaches; the notice offered the way
  // out and the statistics counted the whole listing.
  EXPECT_EQ(s.readHostFile("third.prn.kept"), "");
  EXPECT_TRUE(s.shownOnRowInSomeFrame(25, "Printer not ready - Escape stops printing"));
  EXPECT_TRUE(s.shownOnRowInSomeFrame(15, "Printing stopped, 10 lines not printed"));
  EXPECT_EQ(p.search.printerOn, 0);
}

}  // namespace
}  // namespace acdir
