// Record lookup: the table of typed selections on a fresh database, the match list of three
// CESSNAs, the pause and Escape during a scan, and entries that must not count as matches.
#include "records/record_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/support/data_scenario.h"
#include "tests/support/unprivileged.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::int16s;
using testing::padded;
using testing::RunEnd;

// Whether any presented frame showed " NO MATCHES " blinking at row 25, column 34.
bool noMatchesWasShown(const testing::Scenario& s, int foreground = 15) {
  return s.shownInSomeFrame(25, 34, " NO MATCHES ", attributeOf(foreground + 16, 0));
}

TEST(Lookup, TypedSelectionsOnAFreshDatabase) {
  struct Case {
    std::string typed;
    int recordNumber;  // afterwards
    bool failed;
    bool noMatches;
    std::vector<std::string> opened;  // letter or data files opened, in order, each once
  };
  const std::string idx = "open C:\\NV\\AIRCRAFT\\RECORD.IDX";
  const std::string dat = "open C:\\NV\\AIRCRAFT\\AIRCRAFT.DAT";
  const std::string s = "open C:\\NV\\AIRCRAFT\\S.IDX";
  const std::string z = "open C:\\NV\\AIRCRAFT\\Z.IDX";
  const Case cases[] = {
      {"SKY", 2, false, false, {s, idx, dat}},
      {"sky", 2, false, false, {s, idx, dat}},
      {"SKYHAWK N1190F ", 2, false, false, {s, idx, dat}},
      {"SKYHAWK N1190F      X", 2, false, false, {s, idx, dat}},  // 21 characters
      {"SKYHAWK N1190FX", 0, false, true, {s, idx, dat}},
      {"2", 2, false, false, {idx, dat}},
      {"0002", 2, false, false, {idx, dat}},
      {"00021", 2, false, false, {idx, dat}},
      {"3", 3, false, false, {idx}},  // a free number: slotEmpty tells the caller
      {"2A", 99, true, false, {}},
      {"1", 99, true, false, {}},
      {"0", 99, true, false, {}},
      {"#5", 99, true, false, {}},
      {" SKY", 99, true, false, {}},
      {"ZULU", 0, false, true, {z}},
      {"zulu", 0, false, true, {z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed);
    DataScenario t;
    ASSERT_EQ(t.install(), RunEnd::kReturned);
    t.faults.clearLog();
    Program& p = t.program;
    t.backend.recordFrames(true);
    p.workingRecord.recordNumber = 99;  // to see whether a failed lookup leaves it
    p.lineEntry.typedText = c.typed;
    EXPECT_EQ(t.run([&] { lookupSelection(p, p.records); }), RunEnd::kReturned);
    EXPECT_EQ(p.workingRecord.recordNumber, c.recordNumber);
    EXPECT_EQ(p.workingRecord.lookupFailed, c.failed);
    EXPECT_EQ(noMatchesWasShown(t), c.noMatches);
    std::vector<std::string> opened;
    for (const std::string& line : t.faults.log()) {
      if (line.starts_with("open ")) opened.push_back(line);
    }
    EXPECT_EQ(opened, c.opened);
    if (c.recordNumber == 2) {
      EXPECT_EQ(p.workingRecord.values[0], "SKYHAWK N1190F      ");
    }
    if (c.typed == "3") {
      EXPECT_TRUE(p.workingRecord.slotEmpty);
    }
    EXPECT_FALSE(p.records.matchListShown);
    EXPECT_EQ(p.console.windowTop(), 1);
    EXPECT_EQ(p.console.windowBottom(), 24);
  }
}

struct CessnaLookup : ::testing::Test {
  DataScenario s;
  Program& p = s.p();
  void SetUp() override {
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    s.store(3, {.name = "CESSNA 150", .engines = "1", .notes = "TRAINER, NO AUTOPILOT"});
    s.store(4, {.name = "CESSNA 152", .engines = "1"});
    s.store(1234, {.name = "CESSNA 172", .engines = "1", .notes = "IFR CERTIFIED"});
    s.store(5, {.name = "CITABRIA 7ECA", .engines = "1"});
    p.workingRecord.recordNumber = 0;
    s.console().setColors(15, 0);
    for (int r = 1; r <= 25; ++r) s.console().writeAt(std::string(80, '.'), r, 1, 7);
    s.backend.recordFrames(true);
  }
  RunEnd lookup(const std::string& typed) {
    p.lineEntry.typedText = typed;
    return s.run([&] { lookupSelection(p, p.records); });
  }
};

TEST_F(CessnaLookup, ThreeMatchesAreListedAndNoneIsChosen) {
  EXPECT_EQ(lookup("cessna"), RunEnd::kReturned);
  EXPECT_EQ(p.workingRecord.recordNumber, 0);
  EXPECT_TRUE(p.records.matchListShown);
  EXPECT_FALSE(noMatchesWasShown(s));
  EXPECT_EQ(s.text(17, 1, 58), "RECORD # AIRCRAFT              ALTITUDE              PHONE");
  EXPECT_EQ(s.text(17, 59, 21), std::string(20, '\xC4') + "\xD9");
  EXPECT_EQ(s.text(17, 80, 1), " ");
  EXPECT_EQ(s.rowUtf8(18), "    3  CESSNA 150           1");
  EXPECT_EQ(s.rowUtf8(19), "TRAINER, NO AUTOPILOT");
  EXPECT_EQ(s.rowUtf8(20), "    4  CESSNA 152           1");
  EXPECT_EQ(s.rowUtf8(21), "");
  EXPECT_EQ(s.rowUtf8(22), " 1234  CESSNA 172           1");
  EXPECT_EQ(s.rowUtf8(23), "IFR CERTIFIED");
  EXPECT_EQ(s.rowUtf8(24), "");
  EXPECT_EQ(s.rowUtf8(25), "");
  EXPECT_EQ(s.text(16, 1, 80), std::string(80, '.'));  // above the list, nothing touched
  EXPECT_EQ(p.console.windowTop(), 1);
  EXPECT_EQ(p.console.windowBottom(), 24);

  // A second lookup with the list open keeps the header row and lists afresh.
  s.store(6, {.name = "CESSNA 180", .engines = "1"});
  s.store(7, {.name = "CESSNA 182", .engines = "1"});
  EXPECT_EQ(lookup("CESSNA 18"), RunEnd::kReturned);
  EXPECT_EQ(s.rowUtf8(18), "    6  CESSNA 180           1");
  EXPECT_EQ(s.rowUtf8(20), "    7  CESSNA 182           1");
  EXPECT_EQ(s.rowUtf8(22), "");
}

TEST_F(CessnaLookup, OneMatchIsLoadedAfterTheFixedPause) {
  const auto start = s.backend.monotonic();
  EXPECT_EQ(lookup("CESSNA 17"), RunEnd::kReturned);
  EXPECT_EQ(p.workingRecord.recordNumber, 1234);
  EXPECT_EQ(fieldValue(p.workingRecord.values, field::kUserNotes), padded("IFR CERTIFIED", 50));
  EXPECT_FALSE(p.records.matchListShown);
  EXPECT_EQ(s.text(25, 1, 80), std::string(80, ' '));
  // About a second: 18 clock ticks.
  EXPECT_NEAR(std::chrono::duration<double>(s.backend.monotonic() - start).count(), 18 / 18.2,
              0.05);
}

TEST_F(CessnaLookup, AKeyPausesTheScanAndEscapeEndsIt) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int recordNumber;
    bool noMatches;
    bool list;
  };
  const Case cases[] = {
      {"Escape before any match", {" ", keys::kEscape}, 0, true, false},
      {"any other key resumes", {" ", "x"}, 0, false, true},
      {"extended key resumes", {"x", keys::kUp}, 0, false, true},
      {"Escape after one match loads it", {" ", "x", "q", keys::kEscape}, 3, false, false},
      {"Escape after two matches chooses none",
       {" ", "x", " ", "x", " ", keys::kEscape},
       0,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    DataScenario t;
    ASSERT_EQ(t.install(), RunEnd::kReturned);
    t.store(3, {.name = "CESSNA 150", .engines = "1"});
    t.store(4, {.name = "CESSNA 152", .engines = "1"});
    t.store(8, {.name = "CESSNA 172", .engines = "1"});
    t.backend.recordFrames(true);
    for (const std::string& k : c.keys) t.backend.pushKey(k);
    t.p().lineEntry.typedText = "CESSNA";
    EXPECT_EQ(t.run([&] { lookupSelection(t.p(), t.p().records); }), RunEnd::kReturned);
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
    EXPECT_EQ(t.p().workingRecord.recordNumber, c.recordNumber);
    EXPECT_EQ(noMatchesWasShown(t), c.noMatches);
    EXPECT_EQ(t.p().records.matchListShown, c.list);
  }
}

TEST_F(CessnaLookup, StaleAndDamagedEntriesNeverMatch) {
  // C.IDX: 3 4 1234 5, then entries naming no record, a freed slot and a negative number.
  s.writeDataFile("C.IDX", int16s({10, 3, 0, 1, 10000, -7, 9, 4, 1234, 5}));
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(2 * 3, 2, int16s({0}));  // record number 4 freed by hand
  s.writeDataFile("RECORD.IDX", index);
  EXPECT_EQ(lookup("CESSNA"), RunEnd::kReturned);
  EXPECT_EQ(s.rowUtf8(18), "    3  CESSNA 150           1");
  EXPECT_EQ(s.rowUtf8(20), " 1234  CESSNA 172           1");
  EXPECT_EQ(s.rowUtf8(22), "");
  EXPECT_EQ(p.workingRecord.recordNumber, 0);

  // A header far beyond the end of the file reads only what is there.
  s.writeDataFile("C.IDX", int16s({32767, 1234}));
  EXPECT_EQ(lookup("CESSNA"), RunEnd::kReturned);
  EXPECT_EQ(p.workingRecord.recordNumber, 1234);
  s.writeDataFile("C.IDX", int16s({-300, 1234}));
  EXPECT_EQ(lookup("CESSNA"), RunEnd::kReturned);
  EXPECT_EQ(p.workingRecord.recordNumber, 0);
  EXPECT_TRUE(noMatchesWasShown(s));
}

// The scan reads of AIRCRAFT.DAT only the runs of records its letter names: records close
// together in one read, a stretch of over 1,024 other records between two runs not at all, and
// never more than eight reads however scattered the records lie.
TEST(LookupReads, TheScanReadsTheRunsOfItsLettersRecords) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  Program& p = s.p();
  // Record numbers 3 to 12 under C, at the positions given; AIRCRAFT.DAT long enough for them.
  auto file = [&](const std::vector<int>& positions) {
    std::vector<int> index{positions.back(), 2};  // lastPosition; number 2 the sample at 2
    std::vector<int> entries{static_cast<int>(positions.size()) + 1};
    for (std::size_t i = 0; i < positions.size(); ++i) {
      index.push_back(positions[i]);
      entries.push_back(static_cast<int>(i) + 3);
    }
    std::string idx;
    for (int v : index) idx += int16s({v});
    s.writeDataFile("RECORD.IDX", idx);
    std::string ids;
    for (int v : entries) ids += int16s({v});
    s.writeDataFile("C.IDX", ids);
    s.writeDataFile("AIRCRAFT.DAT", std::string(std::size_t(positions.back()) * 236, 'C'));
  };
  auto recordReads = [&] {
    s.faults.clearLog();
    p.workingRecord.recordNumber = 0;
    p.lineEntry.typedText = "CZZZ";
    EXPECT_EQ(s.run([&] { lookupSelection(p, p.records); }), RunEnd::kReturned);
    std::vector<std::string> reads;
    std::string opened;
    for (const std::string& op : s.faults.log()) {
      if (op.rfind("open", 0) == 0) opened = op;
      if (op.rfind("read ", 0) == 0 && opened.find("AIRCRAFT.DAT") != std::string::npos) {
        reads.push_back(op);
      }
    }
    return reads;
  };
  file({3, 4, 5, 1030, 2055, 4000});
  EXPECT_EQ(recordReads(), (std::vector<std::string>{"read 3+484508", "read 4000+236"}));
  file({3, 4, 5, 3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000, 27000});
  EXPECT_EQ(recordReads().size(), 8u);
}

TEST(LookupMissingFiles, UnreadableDataFilesEndTheScanAfterOneNotice) {
  // Many entries, and no record that can be read: the notice shows once, not once per entry,
  // and " NO MATCHES " not at all.
  struct Case {
    const char* what;
    const char* file;  // taken away, or made a FIFO
    bool fifo;
    int pathNotices;  // their tone: 50 Hz for 2 ticks
  };
  const Case cases[] = {
      {"RECORD.IDX missing", "RECORD.IDX", false, 1},
      {"AIRCRAFT.DAT missing", "AIRCRAFT.DAT", false, 1},
      {"RECORD.IDX a FIFO", "RECORD.IDX", true, 0},  // a disk fault: one retry question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    for (int number = 3; number < 40; ++number)
      s.store(number, {.name = "CESSNA " + std::to_string(number)});
    const std::filesystem::path path = s.hostPath(std::string("NV/AIRCRAFT/") + c.file);
    std::filesystem::remove(path);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    s.backend.recordFrames(true);
    if (c.fifo) {
      // For the retry question (typed later, so that the scan's key poll does not take it); a
      // second question would find no key.
      s.backend.pushDelay(std::chrono::seconds(1));
      s.backend.pushKey("N");
    }
    const std::size_t tonesBefore = s.backend.sounds().size();
    s.p().lineEntry.typedText = "CESSNA";
    EXPECT_EQ(s.run([&] { lookupSelection(s.p(), s.p().records); }), RunEnd::kReturned);
    int pathNotices = 0;
    for (std::size_t i = tonesBefore; i < s.backend.sounds().size(); ++i) {
      if (s.backend.sounds()[i].hertz == 50 && s.backend.sounds()[i].ticks == 2) ++pathNotices;
    }
    EXPECT_EQ(pathNotices, c.pathNotices);
    EXPECT_EQ(s.p().error.errorCode, c.fifo ? 70 : 0);
    EXPECT_EQ(s.p().workingRecord.recordNumber, 0);
    EXPECT_FALSE(noMatchesWasShown(s));  // no name was compared: no answer about the data
  }
}

TEST(LookupReadOnly, AReadOnlyDatabaseIsBrowsedAndRefusesAStore) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.store(3, {.name = "CESSNA 150", .engines = "1"});
  s.store(4, {.name = "CESSNA 152", .engines = "1"});
  const std::filesystem::path data = s.hostPath("NV/AIRCRAFT");
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms(0444));
  }
  std::filesystem::permissions(data, std::filesystem::perms(0555));
  const std::string index = s.dataFile("RECORD.IDX");
  EXPECT_TRUE(testing::asUnprivileged(s.dir.path(), [&] {
    Program& p = s.p();
    p.lineEntry.typedText = "3";
    EXPECT_EQ(s.run([&] { lookupSelection(p, p.records); }), RunEnd::kReturned);
    EXPECT_EQ(p.workingRecord.recordNumber, 3);
    EXPECT_EQ(p.workingRecord.values[0], padded("CESSNA 150", 20));
    p.lineEntry.typedText = "cessna 152";
    EXPECT_EQ(s.run([&] { lookupSelection(p, p.records); }), RunEnd::kReturned);
    EXPECT_EQ(p.workingRecord.recordNumber, 4);
    EXPECT_EQ(p.error.errorCode, 0);

    // A store on it fails through the trap as before: the disk notice, N, nothing written.
    s.backend.pushKey("N");
    p.workingRecord.recordNumber = 5;
    p.workingRecord.isNew = 1;
    StoreResult result;
    EXPECT_EQ(s.run([&] { result = storeNewRecord(p); }), RunEnd::kReturned);
    EXPECT_EQ(result.kind, StoreKind::kDiskFault);
    ASSERT_TRUE(result.fault);
    EXPECT_EQ(result.fault->number(), 70);
    EXPECT_EQ(p.error.errorCode, 70);
    EXPECT_EQ(p.workingRecord.isNew, 1);
  }));
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
  std::filesystem::permissions(data, std::filesystem::perms(0755));
}

TEST(LookupMissingFiles, MissingLetterFileIsCreatedEmptyAndMatchesNothing) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/Q.IDX"));
  s.backend.recordFrames(true);
  s.p().lineEntry.typedText = "QUICKIE";
  EXPECT_EQ(s.run([&] { lookupSelection(s.p(), s.p().records); }), RunEnd::kReturned);
  EXPECT_TRUE(noMatchesWasShown(s));
  EXPECT_EQ(s.dataFile("Q.IDX"), "");
}

// A number whose record cannot be read is not chosen, so the caller never shows the record read
// before it under this number: the path notice, and recordNumber 0.
TEST(LookupMissingFiles, ANumberWhoseRecordCannotBeReadChoosesNothing) {
  for (const char* missing : {"RECORD.IDX", "AIRCRAFT.DAT"}) {
    SCOPED_TRACE(missing);
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    s.p().lineEntry.typedText = "2";
    ASSERT_EQ(s.run([&] { lookupSelection(s.p(), s.p().records); }), RunEnd::kReturned);
    ASSERT_EQ(s.p().workingRecord.recordNumber, 2);
    std::filesystem::remove(s.hostPath(std::string("NV/AIRCRAFT/") + missing));
    s.backend.recordFrames(true);
    ASSERT_EQ(s.run([&] { lookupSelection(s.p(), s.p().records); }), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "Your AIRCRAFT directory PATH is incorrect."));
    EXPECT_EQ(s.p().workingRecord.recordNumber, 0);
    EXPECT_FALSE(s.p().workingRecord.lookupFailed);
  }
}

}  // namespace
}  // namespace acdir
