// acdir-check: one damaged database per fault kind, its report, the repair and the clean check
// after it; the backups; the plausibility remarks; the exit status of every way a run can end.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "tests/support/unprivileged.h"
#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"

namespace acdir::testing {
namespace {

// Gives the year in local time, as the expected remark about a year of manufacture in the future
// quotes it. tm_year counts from 1900, so 2030 is held as 130 and needs the offset added.
int thisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Gives the exit status, standard output and standard error of one run; the tests below start
// every check through it and compare the three.
ToolRun check(const std::vector<std::string>& args) {
  return runTool(runCheck, args);
}

// The report's fault lines: everything before the summary line.
std::vector<std::string> faultLines(const ToolRun& run) {
  std::vector<std::string> lines = linesOf(run.out);
  // rfind with start position 0 can match at the front alone, so it works as a "starts with" test:
  // a fault line that merely mentions the tool further on is kept. Text about backups must begin
  // with the same prefix, or a repair run would seem to report one fault too many.
  std::erase_if(lines, [](const std::string& l) { return l.rfind("acdir-check:", 0) == 0; });
  return lines;
}

// One reported fault: the text of its line in a plain check, and what a repair run adds to it
// after " -- repaired: ".
struct Line {
  std::string fault;
  std::string repair;
};

// `damage` changes a fresh database, `lines` holds the faults in the order the report must give
// them, and `afterRepair` looks at the files once the repair has run. The default does nothing, so
// a case whose repair is fully shown by its report and the clean check can leave it out.
struct FaultCase {
  std::string what;
  std::function<void(ToolsDatabase&)> damage;
  std::vector<Line> lines;
  std::function<void(ToolsDatabase&)> afterRepair = [](ToolsDatabase&) {};
};

// Each case goes through three runs on its own database: a plain check that must find the faults
// and write nothing, a repair that must name the same faults with their remedies, and a second
// plain check that must find none.
TEST(CheckFaults, EachKindReportedRepairedAndCleanAfterwards) {
  const std::string kCutShort =
      ": the file is %d bytes long, not a whole number of %d-byte records: its last record is "
      "cut short";
  // Each replace takes the first "%d" still in the text, so the size must be put in before the
  // record length. For a RECORD.IDX of 19998 bytes with one byte added, the call is
  // cutShort(19999, 2).
  const auto cutShort = [&](int size, int length) {
    std::string text = kCutShort;
    text.replace(text.find("%d"), 2, std::to_string(size));
    text.replace(text.find("%d"), 2, std::to_string(length));
    return text;
  };
  const std::vector<FaultCase> cases = {
      {"AIRCRAFT.DAT cut short in its last record",
       [](ToolsDatabase& d) {
         // Five records of 236 bytes make 1180 bytes. Cutting at 1170 leaves four whole records
         // (944 bytes) and 226 bytes of the fifth, so the repair has to add ten zero bytes and
         // must leave the 226 before them alone.
         d.writeDataFile("AIRCRAFT.DAT", d.dataFile("AIRCRAFT.DAT").substr(0, 1170));
       },
       {{"AIRCRAFT.DAT position 5" + cutShort(1170, 236), "completed with zero bytes"}},
       [](ToolsDatabase& d) {
         EXPECT_EQ(d.dataFile("AIRCRAFT.DAT").size(), 1180u);
         EXPECT_EQ(d.storedRecord(5).substr(226), std::string(10, '\0'));
         EXPECT_EQ(d.storedRecord(5).substr(0, 9), "PIPER CUB");
       }},
      {"RECORD.IDX with half a record at the end",
       [](ToolsDatabase& d) { d.appendTo("RECORD.IDX", "\x07"); },
       {{"RECORD.IDX record 10000" + cutShort(19999, 2), "completed with zero bytes"}},
       [](ToolsDatabase& d) { EXPECT_EQ(d.dataFile("RECORD.IDX").substr(19998), int16s({7})); }},
      {"a letter file with half a record at the end",
       [](ToolsDatabase& d) { d.appendTo("C.IDX", "\x09"); },
       {{"C.IDX record 4" + cutShort(7, 2), "completed with zero bytes"}},
       [](ToolsDatabase& d) {
         // The file held three two-byte records, so the stray byte makes seven, and the zero byte
         // completes it to the value 9, low byte first. The header is still 3, which ends the list
         // before the fourth record; the 9 is therefore no entry, and the next check does not
         // complain about it.
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4, 9}));
       }},
      {"lastPosition 0",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 1, 0); },
       {{"RECORD.IDX record 1: lastPosition 0 is out of range (1 to 32767)", "set to 5"}},
       [](ToolsDatabase& d) { EXPECT_EQ(d.slot(1), 5); }},
      {"lastPosition negative",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 1, -7); },
       {{"RECORD.IDX record 1: lastPosition -7 is out of range (1 to 32767)", "set to 5"}}},
      {"lastPosition below a position in use",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 1, 4); },
       {{"RECORD.IDX record 1: lastPosition 4 is below position 5, which record number 5 uses",
         "set to 5"}}},
      {"lastPosition below the end of AIRCRAFT.DAT",
       [](ToolsDatabase& d) { d.appendTo("AIRCRAFT.DAT", std::string(236, ' ')); },
       {{"RECORD.IDX record 1: lastPosition 5 is below the end of AIRCRAFT.DAT (6 positions)",
         "set to 6"}},
       [](ToolsDatabase& d) { EXPECT_EQ(d.slot(1), 6); }},
      {"a slot past the end of AIRCRAFT.DAT",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 7, 40); },
       {{"RECORD.IDX record 7: record number 7 points to position 40, past the end of "
         "AIRCRAFT.DAT (5 positions)",
         "freed (its record was never written)"}},
       [](ToolsDatabase& d) {
         // Freeing the number is enough: lastPosition in slot 1 was right at 5 and must not be
         // raised to the 40 that the bad slot named.
         EXPECT_EQ(d.slot(7), 0);
         EXPECT_EQ(d.slot(1), 5);
       }},
      {"a negative slot",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 7, -2); },
       {{"RECORD.IDX record 7: record number 7 holds the negative position -2 (it reads as free)",
         "set to 0"}},
       [](ToolsDatabase& d) { EXPECT_EQ(d.slot(7), 0); }},
      {"two numbers sharing one position",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 7, 3); },
       {{"RECORD.IDX record 7: record number 7 shares position 3 with record number 3",
         "copied to its own position 6"},
        {"RECORD.IDX record 7: record number 7, \"CESSNA 150\", is listed in no letter file",
         "filed in C.IDX"}},
       [](ToolsDatabase& d) {
         // The lower number keeps the shared position and the higher one gets the copy. The copy
         // goes behind the five positions in use, to 6, and lastPosition in slot 1 has to follow,
         // or the next check would find it below a position in use.
         EXPECT_EQ(d.slot(3), 3);
         EXPECT_EQ(d.slot(7), 6);
         EXPECT_EQ(d.slot(1), 6);
         EXPECT_EQ(d.storedRecord(6), d.storedRecord(3));
         // The copied record carries the name CESSNA 150, so number 7 belongs in C.IDX as well:
         // the header grows from 3 to 4 and the new entry follows the old ones.
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({4, 3, 4, 7}));
       }},
      {"RECORD.IDX cut short after the slot of record number 3",
       [](ToolsDatabase& d) {
         // Seven bytes are three whole slots and half of the fourth. Slot 1 (lastPosition) and the
         // slots of numbers 2 and 3 survive, so just numbers 4 and 5 have to be bound again.
         d.writeDataFile("RECORD.IDX", d.dataFile("RECORD.IDX").substr(0, 7));
       },
       {{"RECORD.IDX: the file is 7 bytes long, shorter than its 9999 records (19998 bytes): the "
         "slots of record numbers 4 to 9999 are lost",
         "rebuilt from the letter files and AIRCRAFT.DAT, 2 record numbers bound again (a backup "
         "of RECORD.IDX, if you have one, is better)"}},
       [](ToolsDatabase& d) {
         EXPECT_EQ(d.dataFile("RECORD.IDX").size(), 19998u);
         EXPECT_EQ(d.slot(3), 3);
         // The letter file supplies the number and AIRCRAFT.DAT the position, so both are needed
         // to restore a slot. Number 4 must come back to position 4 and not be given to the other
         // Cessna, which number 3 still holds.
         EXPECT_EQ(d.slot(4), 4) << "CESSNA 172, the second entry of C.IDX";
         EXPECT_EQ(d.slot(5), 5) << "PIPER CUB, the entry of P.IDX";
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4})) << "no letter entry is lost";
       }},
      {"a slot at position 1",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 7, 1); },
       {{"RECORD.IDX record 7: record number 7 points to position 1, which holds no record",
         "copied to its own position 6"}},
       [](ToolsDatabase& d) {
         // The bytes of position 1 are copied as they are. Unlike the copy of position 3 above,
         // this one brings no second line about a letter file, and the check afterwards must
         // accept it without an entry.
         EXPECT_EQ(d.slot(7), 6);
         EXPECT_EQ(d.storedRecord(6), d.storedRecord(1));
       }},
      {"a missing letter file of A to Z",
       [](ToolsDatabase& d) { std::filesystem::remove(d.hostPath("NV/AIRCRAFT/Q.IDX")); },
       {{"Q.IDX: the letter file is missing (it reads as holding no entry)", "created empty"}},
       [](ToolsDatabase& d) { EXPECT_EQ(d.dataFile("Q.IDX"), int16s({1})); }},
      {"a letter header of 0 over real entries",
       [](ToolsDatabase& d) { d.setIndex("C.IDX", 1, 0); },
       {{"C.IDX record 1: the header 0 is out of range (1 to 3)", "set to 3"},
        {"RECORD.IDX record 3: record number 3, \"CESSNA 150\", is listed in no letter file",
         "filed in C.IDX"},
        {"RECORD.IDX record 4: record number 4, \"CESSNA 172\", is listed in no letter file",
         "filed in C.IDX"}},
       [](ToolsDatabase& d) {
         // One bad header gives three lines, because with a header of 0 numbers 3 and 4 count as
         // unlisted. The outcome must be the undamaged file again: filing both numbers may not add
         // them behind the entries that are still in the file.
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4}));
       }},
      {"a letter header of 1 over a real entry",
       [](ToolsDatabase& d) { d.setIndex("P.IDX", 1, 1); },
       {{"RECORD.IDX record 5: record number 5, \"PIPER CUB\", is listed in no letter file",
         "filed in P.IDX"}},
       [](ToolsDatabase& d) {
         // A header of 1 is in range and means an empty list, so the header itself is no fault.
         // The damage shows through record number 5, which no letter file lists any more.
         EXPECT_EQ(d.dataFile("P.IDX"), int16s({2, 5}));
       }},
      {"a letter header beyond the file",
       [](ToolsDatabase& d) { d.setIndex("C.IDX", 1, 9); },
       {{"C.IDX record 1: the header 9 is out of range (1 to 3)", "set to 3"}},
       [](ToolsDatabase& d) {
         // A header past the end is brought back to the number of records in the file, here 3.
         // Both entries are then within the list again, so no record is reported as unlisted.
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4}));
       }},
      {"an entry that is no record number",
       [](ToolsDatabase& d) {
         d.setLetters("P.IDX", {10000, 5});
       },
       {{"P.IDX record 2: entry 10000 is no record number (2 to 9999)", "dropped"}},
       [](ToolsDatabase& d) {
         // Dropping the first entry moves the 5 up and lowers the header from 3 to 2, but the file
         // keeps its length. The second 5 lies behind the header, where it is not read as an entry
         // and so is not a number listed twice.
         EXPECT_EQ(d.dataFile("P.IDX"), int16s({2, 5, 5}));
       }},
      {"an entry of 0",
       [](ToolsDatabase& d) {
         d.setLetters("P.IDX", {5, 0});
       },
       {{"P.IDX record 3: entry 0 is no record number (2 to 9999)", "dropped"}}},
      {"an entry naming a free number",
       [](ToolsDatabase& d) {
         d.setLetters("P.IDX", {5, 9});
       },
       {{"P.IDX record 3: entry 9 names record number 9, which is free", "dropped"}},
       [](ToolsDatabase& d) {
         // Dropping the last entry takes no more than a lower header: the 9 stays in the file
         // behind the end of the list.
         EXPECT_EQ(d.dataFile("P.IDX"), int16s({2, 5, 9}));
       }},
      {"an entry naming a record past the end",
       [](ToolsDatabase& d) {
         // A single bad position is visible from two files, and each gets its line, the index
         // first. The letter entry must still be explained by the record past the end, not by the
         // number being free, although the repair frees slot 7 as well.
         d.setIndex("RECORD.IDX", 7, 40);
         d.setLetters("C.IDX", {3, 4, 7});
       },
       {{"RECORD.IDX record 7: record number 7 points to position 40, past the end of "
         "AIRCRAFT.DAT (5 positions)",
         "freed (its record was never written)"},
        {"C.IDX record 4: entry 7 names record number 7, whose record lies past the end of "
         "AIRCRAFT.DAT",
         "dropped"}},
       [](ToolsDatabase& d) {
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4, 7}));
       }},
      {"an entry under the wrong letter, also under the right one",
       [](ToolsDatabase& d) {
         // Number 3 stays listed in C.IDX, so the wrong entry in P.IDX can simply go. The next
         // case has no right entry, and there the repair must move the entry instead, or the
         // record would be lost to every letter list.
         d.setLetters("P.IDX", {5, 3});
       },
       {{"P.IDX record 3: entry 3: the name of record number 3, \"CESSNA 150\", belongs in C.IDX",
         "dropped (C.IDX lists it)"}},
       [](ToolsDatabase& d) {
         EXPECT_EQ(d.dataFile("P.IDX"), int16s({2, 5, 3}));
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4}));
       }},
      {"an entry under the wrong letter only",
       [](ToolsDatabase& d) {
         d.setLetters("P.IDX", {});
         d.setLetters("C.IDX", {3, 4, 5});
       },
       {{"C.IDX record 4: entry 5: the name of record number 5, \"PIPER CUB\", belongs in P.IDX",
         "moved to P.IDX"}},
       [](ToolsDatabase& d) {
         // The move writes two files: P.IDX grows from an empty list to header 2 with entry 5, and
         // C.IDX goes back from header 4 to 3 with the 5 left behind its end.
         EXPECT_EQ(d.dataFile("P.IDX"), int16s({2, 5}));
         EXPECT_EQ(d.dataFile("C.IDX"), int16s({3, 3, 4, 5}));
       }},
      {"a number listed twice",
       [](ToolsDatabase& d) {
         // The entries lie in records 2, 3 and 4, below the header. Number 3 is in records 2 and
         // 4; the first listing stays and the later one is reported and dropped.
         d.setLetters("C.IDX", {3, 4, 3});
       },
       {{"C.IDX record 4: record number 3 is listed twice (first in C.IDX record 2)", "dropped"}}},
      {"a record filed under a digit whose file is gone",
       [](ToolsDatabase& d) {
         // A missing digit file is not reported for itself, unlike a missing file of A to Z. The
         // record that should be listed there gives it away, and filing it has to create 1.IDX
         // with header 2 and entry 6.
         d.store(6, {.name = "1ST CLASS"});
         std::filesystem::remove(d.hostPath("NV/AIRCRAFT/1.IDX"));
       },
       {{"RECORD.IDX record 6: record number 6, \"1ST CLASS\", is listed in no letter file",
         "filed in 1.IDX"}},
       [](ToolsDatabase& d) {
         EXPECT_EQ(d.dataFile("1.IDX"), int16s({2, 6}));
       }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolsDatabase d;
    c.damage(d);
    // The snapshot is taken after the damage, so any difference later on comes from the check and
    // not from the test's own change.
    const auto damaged = d.files();

    std::vector<std::string> found;
    std::vector<std::string> repaired;
    // Both expected reports come from the same lines, so the repair run must repeat each fault
    // word for word and in the same order, with the remedy behind it.
    for (const Line& l : c.lines) {
      found.push_back(l.fault);
      repaired.push_back(l.fault + " -- repaired: " + l.repair);
    }
    const ToolRun first = check({d.directory()});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(faultLines(first), found);
    EXPECT_EQ(d.files(), damaged) << "a check without --repair changed a file";

    const ToolRun repair = check({d.directory(), "--repair"});
    // A repair run ends with 1 even when it mended everything, because it found faults; 0 is left
    // for a database that had none.
    EXPECT_EQ(repair.status, 1);
    EXPECT_EQ(faultLines(repair), repaired);
    c.afterRepair(d);

    // This run catches a repair that mends one fault and makes another, such as a copied record
    // whose number was not filed or a lastPosition that was not raised.
    const ToolRun again = check({d.directory()});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(faultLines(again), std::vector<std::string>{});
  }
}

// States that look odd but must pass, so that a repair does not touch them: names that are filed
// nowhere or under another letter case, lastPosition at the top of its range or ahead of the file,
// and leftovers behind a letter header.
TEST(CheckFaults, WhatTheProgramWritesIsNoFault) {
  const std::vector<std::pair<std::string, std::function<void(ToolsDatabase&)>>> cases = {
      {"the database as stored", [](ToolsDatabase&) {}},
      {"a name with a blank first is filed nowhere",
       [](ToolsDatabase& d) { d.store(6, {.name = " X"}); }},
      {"a lower-case name is filed under its upper-case letter",
       [](ToolsDatabase& d) { d.store(6, {.name = "sky lower"}); }},
      {"a full record index", [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 1, 32767); }},
      {"stale entries after a delete",
       [](ToolsDatabase& d) {
         // Number 3 is freed and its entry taken out as a delete does it: the 4 moves up, the
         // header falls to 2 and the old last entry stays. The second 4 is behind the header, so
         // it may not be reported as a double listing.
         d.setIndex("RECORD.IDX", 3, 0);
         d.writeDataFile("C.IDX", int16s({2, 4, 4}));
       }},
      {"lastPosition past the file, as a crash between allocation and write leaves it",
       [](ToolsDatabase& d) { d.setIndex("RECORD.IDX", 1, 6); }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    ToolsDatabase d;
    change(d);
    const ToolRun run = check({d.directory()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(faultLines(run), std::vector<std::string>{});
  }
}

// Two repairs follow each other on one database, because the name of the second backup depends on
// the first one being there already.
TEST(CheckRepair, KeepsEveryChangedFileAndNeverOverwritesAnOlderBackup) {
  ToolsDatabase d;
  d.setLetters("C.IDX", {3, 4, 3});
  const std::string firstDamage = d.dataFile("C.IDX");
  EXPECT_EQ(check({d.directory(), "--repair"}).status, 1);
  EXPECT_EQ(d.dataFile("C.IDX.BAK"), firstDamage);
  // Listing number 3 twice is a fault in C.IDX alone, so the repair leaves RECORD.IDX as it was
  // and has no reason to back it up.
  EXPECT_FALSE(d.hasDataFile("RECORD.IDX.BAK")) << "an unchanged file was backed up";

  // Now both files are damaged: number 4 is listed twice, number 3 not at all, and lastPosition is
  // 0. RECORD.IDX has no backup yet and takes the plain .BAK name, while C.IDX must go on to
  // .BAK1.
  d.setLetters("C.IDX", {4, 4});
  d.setIndex("RECORD.IDX", 1, 0);
  const std::string secondDamage = d.dataFile("C.IDX");
  const std::string index = d.dataFile("RECORD.IDX");
  const ToolRun run = check({d.directory(), "--repair"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("backups: RECORD.IDX.BAK, C.IDX.BAK1"), std::string::npos) << run.out;
  // The first backup must still hold the first damage. Had the second repair used the same name,
  // the earliest copy of the file would be gone.
  EXPECT_EQ(d.dataFile("C.IDX.BAK"), firstDamage);
  EXPECT_EQ(d.dataFile("C.IDX.BAK1"), secondDamage);
  EXPECT_EQ(d.dataFile("RECORD.IDX.BAK"), index);
  EXPECT_EQ(check({d.directory()}).status, 0);
}

TEST(CheckRepair, BackupsKeepTheModeOfTheirFile) {
  ToolsDatabase d;
  d.setLetters("C.IDX", {3, 4, 3});
  d.setIndex("RECORD.IDX", 1, 0);
  namespace fs = std::filesystem;
  // The two files get different modes, 0600 here and 0640 for RECORD.IDX. A repair that gave every
  // backup one fixed mode would fail at least one of the comparisons below.
  fs::permissions(d.hostPath("NV/AIRCRAFT/C.IDX"), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(d.hostPath("NV/AIRCRAFT/RECORD.IDX"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(check({d.directory(), "--repair"}).status, 1);
  EXPECT_EQ(fs::status(d.hostPath("NV/AIRCRAFT/C.IDX.BAK")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(d.hostPath("NV/AIRCRAFT/RECORD.IDX.BAK")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A leading dot marks the temporary files this looks for; after a repair that succeeded, none of
  // them may remain beside the database.
  for (const auto& entry : fs::directory_iterator(d.hostPath("NV/AIRCRAFT"))) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left";
  }
}

TEST(CheckRepair, ARepairThatCannotBeWrittenSaysSoAndLeavesNoEmptyBackup) {
  ToolsDatabase d;
  d.setIndex("RECORD.IDX", 1, 4);
  const auto before = d.files();
  namespace fs = std::filesystem;
  // Root could write into the directory whatever its mode, so the body runs in a child as another
  // user who owns the tree. The child has its own copy of `before` from the fork, and its failed
  // expectations reach this test through the return value.
  EXPECT_TRUE(asUnprivileged(d.hostPath(""), [&] {
    // Read and search permission are enough to check the files, but without write permission no
    // new name can be made, so the repair fails at its first step, the backup.
    fs::permissions(d.hostPath("NV/AIRCRAFT"), fs::perms::owner_read | fs::perms::owner_exec);
    const ToolRun run = check({d.directory(), "--repair"});
    // Status 2 and not 1: the fault was found, but the repair that was asked for could not be
    // done.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(faultLines(run),
              std::vector<std::string>{
                  "RECORD.IDX record 1: lastPosition 4 is below position 5, which record number 5 "
                  "uses -- not repaired: error 70: " +
                  d.directory() + "/RECORD.IDX.BAK: Permission denied"});
    EXPECT_NE(run.err.find("acdir-check: not repaired: RECORD.IDX: "), std::string::npos)
        << run.err;
    // The backup has to come before the change. As it could not be made, RECORD.IDX must still
    // hold the damaged lastPosition of 4.
    EXPECT_EQ(d.files(), before) << "no backup, empty or not, and no change";
  }));
}

TEST(CheckRepair, ACopyWithNoPositionLeftStaysReported) {
  ToolsDatabase d;
  // A copy of the shared record would need position 32768, one more than a slot can hold. Number 7
  // is also entered in C.IDX below, so that the shared position stays the one fault in the report.
  d.setIndex("RECORD.IDX", 1, 32767);
  d.setIndex("RECORD.IDX", 7, 3);
  d.setLetters("C.IDX", {3, 4, 7});
  const ToolRun run = check({d.directory(), "--repair"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(faultLines(run),
            (std::vector<std::string>{"RECORD.IDX record 7: record number 7 shares position 3 with "
                                      "record number 3 -- not repaired"}));
  // The fault left behind is found again by the next check; a failed repair may not make the
  // database look sound.
  EXPECT_EQ(check({d.directory()}).status, 1);
}

TEST(CheckPlausible, ReportsWhatIsHardToBelieveAndChangesNothing) {
  ToolsDatabase d;
  // Stores through the program's own storeNewRecord, so slots, positions and letter files agree
  // and the report holds remarks alone. The values are cleared first because the working record is
  // reused; otherwise a field of the previous record would turn up in the next.
  const auto storeValues = [&](int number, std::initializer_list<std::pair<int, std::string>> set) {
    WorkingRecord& w = d.p().workingRecord;
    w.values = {};
    for (const auto& [f, v] : set) fieldValue(w.values, f) = v;
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    storeNewRecord(d.p());
  };
  storeValues(6, {{field::kAircraftName, "MOONEY"},
                  {field::kTotalHours, "1000"},
                  {field::kSmoh, "1200"},
                  {field::kYearBuilt, "1902"}});
  // Three remarks are expected here: the repeated name, LOTS and the year. The endurance 4.5 and
  // the arm -3 show that a decimal point and a minus sign still make a number.
  storeValues(7, {{field::kAircraftName, "MOONEY"},
                  {field::kFuelCapacity, "LOTS"},
                  {field::kYearBuilt, "2999"},
                  {field::kEndurance, "4.5"},
                  {field::kCgArm, "-3"}});
  storeValues(8, {{field::kAircraftName, ""}, {field::kStallSpeed, "45-50"}});
  // The values sit exactly on the limits: an SMOH equal to the total hours and the year 1903
  // itself. Record number 9 must not appear in the report at all.
  storeValues(9, {{field::kAircraftName, "TAYLORCRAFT"},
                  {field::kTotalHours, "900"},
                  {field::kSmoh, "900"},
                  {field::kYearBuilt, "1903"}});
  const auto before = d.files();
  const ToolRun run = check({d.directory(), "--plausible"});
  // Remarks alone are enough for status 1, although the summary below says that there are no
  // faults. Its eight records are the four of the fixture and the four stored here; the seven
  // remarks are two, three and two.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(faultLines(run), (std::vector<std::string>{
                                 "record number 6: SMOH 1200 is above the total hours 1000",
                                 "record number 6: the year of manufacture 1902 is before 1903",
                                 "record number 7: the name \"MOONEY\" is also used by record "
                                 "number 6",
                                 "record number 7: fuelCapacity \"LOTS\" is not a number",
                                 "record number 7: the year of manufacture 2999 is after this "
                                 "year (" +
                                     std::to_string(thisYear()) + ")",
                                 "record number 8: the name is empty",
                                 "record number 8: stallSpeed \"45-50\" is not a number"}));
  EXPECT_NE(run.out.find("no faults (8 records in use), 7 remarks"), std::string::npos);
  EXPECT_EQ(d.files(), before);
}

TEST(CheckCommand, ExitStatusOfEveryWayARunEnds) {
  ToolsDatabase d;
  TempDir empty;
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int status;
    // Part of standard error. An empty text is found in any string, so the cases that end with 0
    // are tested by their status alone.
    std::string errorText;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, 2, "no directory given"},
      {"an unknown option", {d.directory(), "--fix"}, 2, "unknown option --fix"},
      {"two directories", {d.directory(), d.directory()}, 2, "unexpected operand"},
      {"a directory that is not there", {d.directory() + "/NONE"}, 2, "is no directory"},
      {"a directory without a database",
       {empty.path().string()},
       2,
       "holds no database: RECORD.IDX is missing"},
      {"a clean database", {d.directory()}, 0, ""},
      {"--help", {"--help"}, 0, ""},
      {"--version", {"--version"}, 0, ""},
      {"-r and -p together", {"-rp", d.directory()}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = check(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.errorText), std::string::npos) << run.err;
  }
  EXPECT_NE(check({"--help"}).out.find("usage: acdir-check [OPTION]... DIR"), std::string::npos);
  EXPECT_EQ(check({"--version"}).out.rfind("acdir-check ", 0), 0u);

  // Without AIRCRAFT.DAT there is nothing to repair from, so even --repair must end with 2 and may
  // not put an empty file in its place, as it does for a letter file.
  std::filesystem::remove(d.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"));
  const ToolRun noData = check({d.directory(), "--repair"});
  EXPECT_EQ(noData.status, 2);
  EXPECT_NE(noData.err.find("AIRCRAFT.DAT is missing"), std::string::npos);
  EXPECT_FALSE(d.hasDataFile("AIRCRAFT.DAT")) << "a check created the missing file";
}

TEST(CheckCommand, AFileThatCannotBeReadEndsTheRunWithStatus2) {
  ToolsDatabase d;
  std::filesystem::remove(d.hostPath("NV/AIRCRAFT/K.IDX"));
  // A directory under the name K.IDX exists but cannot be read as a file. It must not be taken for
  // the missing letter file that a repair creates empty.
  std::filesystem::create_directory(d.hostPath("NV/AIRCRAFT/K.IDX"));
  const ToolRun run = check({d.directory(), "--repair"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("K.IDX"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace acdir::testing
