// Request budgets on a directory of 9,998 records (4,193 under A): the requests a network file
// system would have to send for each operation (tests/support/counting_file_system.h), counted
// through the real code of the screens and the tools on the headless backend. Counts are
// deterministic; times are measured by the share benchmark (bench/share_bench.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "data/database_image.h"
#include "data/letter_walk.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "records/record_delete.h"
#include "records/record_lookup.h"
#include "records/record_screen.h"
#include "search/full_listing.h"
#include "shell/program_state.h"
#include "testkit/headless.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/fleet_database.h"
#include "tests/support/temp_dir.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"
#include "tools/tool_database.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::CountingFileSystem;
using testing::RequestCounts;

// The budgets of one operation each.
constexpr int kListingBudget = 200;
constexpr int kScanBudget = 60;
constexpr int kGetBudget = 15;
constexpr int kAddBudget = 27;  // AIRCRAFT.DAT opened once: its length, then the record
constexpr int kDeleteBudget = 25;
constexpr int kExportCheckBudget = 200;
constexpr int kImportBudget = 2000;  // acdir-import of the 9,998 records into an empty database

// The fleet written once for every test; each test works on a copy.
const std::filesystem::path& fleetTemplate() {
  static testing::TempDir dir;
  static const bool written = [] {
    testing::writeFleetDatabase(dir.path() / "NV" / "AIRCRAFT");
    return true;
  }();
  (void)written;
  return dir.path();
}

struct Budget : ::testing::Test {
  Budget() {
    std::filesystem::copy(fleetTemplate(), dir.path(), std::filesystem::copy_options::recursive);
  }
  testing::TempDir dir;
  HostFileSystem host{dir.path()};
  CountingFileSystem files{host};
  HeadlessBackend backend;
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  Program p{devices};

  // The requests of `work`, printed as a [figures] line under `what`.
  template <typename Work>
  RequestCounts counted(const std::string& what, Work&& work) {
    files.reset();
    work();
    std::cout << "[figures] " << what << ": " << files.counts() << '\n';
    return files.counts();
  }
  std::filesystem::path dataDirectory() const { return dir.path() / "NV" / "AIRCRAFT"; }
};

// The first and the last record number filed under A.
std::pair<int, int> firstAndLastUnderA() {
  int first = 0;
  int last = 0;
  for (int n = 2; n <= 9999; ++n) {
    if (testing::fleetLetter(n) != 'A') continue;
    if (first == 0) first = n;
    last = n;
  }
  return {first, last};
}

TEST_F(Budget, FullListing) {
  backend.pushDelay(1ms);  // the key for the statistics window, after the listing
  backend.pushKey("x");
  const RequestCounts c = counted("full listing", [&] { runFullListing(p); });
  std::string matched;
  for (int column = 27; column < 27 + 23; ++column) {
    matched += static_cast<char>(p.console.charAt(12, column));
  }
  EXPECT_EQ(matched, "Matched Records =  9998");
  EXPECT_LE(c.total(), kListingBudget) << c;
  EXPECT_LE(c.read, 26 + 1 + 3) << c;  // each file in one read, AIRCRAFT.DAT in 1 MiB reads
}

TEST_F(Budget, NameScanOfTheLetterFileOfA) {
  p.lineEntry.typedText = "AZZZZ";  // matches none of the 4,193
  const RequestCounts c = counted("name scan", [&] { lookupSelection(p, p.records); });
  EXPECT_EQ(p.workingRecord.recordNumber, 0);
  EXPECT_LE(c.total(), kScanBudget) << c;
}

TEST_F(Budget, GetByNumber) {
  p.lineEntry.typedText = "5000";
  const RequestCounts c = counted("GET", [&] { lookupSelection(p, p.records); });
  EXPECT_EQ(p.workingRecord.recordNumber, 5000);
  EXPECT_EQ(fieldValue(p.workingRecord.values, field::kAircraftName).substr(0, 17),
            testing::fleetName(5000).substr(0, 17));
  EXPECT_LE(c.total(), kGetBudget) << c;
}

TEST_F(Budget, DeleteWhereverTheEntryStandsThenAddWithSave) {
  drawRecordScreen(p);
  const auto [first, last] = firstAndLastUnderA();
  for (const int number : {first, last}) {
    SCOPED_TRACE(number);
    backend.pushText(std::to_string(number));
    backend.pushKey(keys::kEnter);
    backend.pushKey("Y");
    const RequestCounts deleted =
        counted("DELETE " + std::to_string(number), [&] { deleteRecord(p, p.records); });
    EXPECT_LE(deleted.total(), kDeleteBudget) << deleted;

    // ADD: the number is free, and the record is stored again.
    WorkingRecord& w = p.workingRecord;
    const RequestCounts added = counted("ADD " + std::to_string(number), [&] {
      w.recordNumber = static_cast<std::int16_t>(number);
      readRecord(p);
      ASSERT_TRUE(w.slotEmpty);
      w.values = testing::fleetRecord(number);
      w.isNew = 1;
      EXPECT_TRUE(storeNewRecord(p));
    });
    EXPECT_LE(added.total(), kAddBudget) << added;
  }
  // Both are found by name again, each once.
  const std::vector<std::int16_t> entries = letterEntries(dir.read("NV/AIRCRAFT/A.IDX"));
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(testing::kFleetUnderA));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), first), 1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), last), 1);
}

TEST_F(Budget, ExportAndCheckReadTheDatabaseOnce) {
  // The tools' reading of the whole database, as acdir-export and acdir-check do it.
  ToolDatabase database(dataDirectory());
  CountingFileSystem counting(database.files());
  counting.reset();
  ASSERT_TRUE(database.has("RECORD.IDX") && database.has("AIRCRAFT.DAT"));
  const DatabaseImage image = readDatabaseImage(database.state(), counting);
  const RequestCounts c = counting.counts();
  std::cout << "[figures] export/check reading: " << c << '\n';
  EXPECT_EQ(image.slotOf(9999), 9999);
  EXPECT_LE(c.total() + 2, kExportCheckBudget) << c;  // the two existence tests of the tools
}

TEST_F(Budget, ImportOfTheFleetIntoAnEmptyDatabase) {
  const std::filesystem::path empty = dir.path() / "EMPTY";
  testing::writeFleetDatabase(empty, 0);  // RECORD.IDX, position 1 and 26 empty letter files
  std::string csv = csvRecord(csvHeader());
  for (int n = 2; n <= 9999; ++n) csv += csvRecord(exportedRow(n, testing::fleetRecord(n)));
  testing::writeFleetFile(dir.path() / "fleet.csv", csv);

  // The import's own files, counted until the tool lets them go.
  struct Kept : CountingFileSystem {
    Kept(FileSystem& behind, RequestCounts& into) : CountingFileSystem(behind), kept(into) {}
    ~Kept() override { kept = counts(); }
    RequestCounts& kept;
  };
  RequestCounts c;
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      runImportWith([&](FileSystem& behind) { return std::make_unique<Kept>(behind, c); },
                    {empty.string(), (dir.path() / "fleet.csv").string()}, out, err);
  std::cout << "[figures] acdir-import of 9998 rows: " << c << '\n';
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_NE(err.str().find("9998 records added"), std::string::npos) << err.str();
  EXPECT_EQ(letterEntries(dir.read("EMPTY/A.IDX")).size(),
            static_cast<std::size_t>(testing::kFleetUnderA));
  EXPECT_LE(c.total(), kImportBudget) << c;
  // At most 8 batches, each writing AIRCRAFT.DAT once, RECORD.IDX twice (the slots, then
  // lastPosition) and each letter file twice (its entries, then its header).
  EXPECT_LE(c.write, 8 * (1 + 2 + 2 * 26)) << c;
}

}  // namespace
}  // namespace acdir
