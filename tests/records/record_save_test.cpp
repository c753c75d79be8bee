// The save menu and what a save leaves in the files, byte for byte: ADD-and-save, edit-and-save,
// cancel, CONTINUE EDITING, and a rename that moves the letter entry.
#include "records/record_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "shell/error_trap.h"
#include "tests/records/record_fixture.h"
#include "tests/support/lock_holder.h"

namespace acdir {
namespace {

using testing::int16s;
using testing::padded;
using testing::RecordScenario;
using testing::RunEnd;
using testing::typed;
using testing::operator+;

// The database's files, to compare whole.
struct Files {
  std::string index, data, c, s, b, t;
  static Files of(const RecordScenario& r) {
    return {r.dataFile("RECORD.IDX"), r.dataFile("AIRCRAFT.DAT"), r.dataFile("C.IDX"),
            r.dataFile("S.IDX"),      r.dataFile("B.IDX"),        r.dataFile("T.IDX")};
  }
  bool operator==(const Files&) const = default;
};

std::string withInt16(std::string bytes, int record, int value) {
  const std::string encoded = int16s({value});
  const auto at = static_cast<std::size_t>(record - 1) * 2;
  bytes[at] = encoded[0];
  bytes[at + 1] = encoded[1];
  return bytes;
}

// ADD under `number`: the name typed in field 1, Enter in the other nineteen fields.
void addKeys(RecordScenario& s, const std::string& number, const std::string& name) {
  s.keys({keys::kF2});
  s.line(number);
  s.inField(typed(name) + std::vector{keys::kEnter});
  s.enterFields(19);
}

TEST(SaveMenu, KeysInTheMenu) {
  RecordScenario s;
  addKeys(s, "5", "CESSNA 172");
  s.keys({"X", keys::kF3, keys::kDown});  // no command here: a tone each
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.tonesOf(100), 3);
  EXPECT_EQ(s.backend.beepCount(), 0);
  EXPECT_EQ(s.text(20, 26, 19), "F1 = SAVE THIS FILE");
  // The values as the save will store them, read back from the screen.
  EXPECT_EQ(fieldValue(s.p().workingRecord.values, field::kAircraftName), "CESSNA 172");
}

TEST(SaveMenu, APasteOf500KeysCostsOnlyTheFifteenTheBufferHolds) {
  RecordScenario s;
  addKeys(s, "700", "CESSNA 172");
  Clock::Duration pastedAt{};
  s.backend.pushAction([&] { pastedAt = s.backend.monotonic(); });
  s.backend.pushPaste(repeated(500, 'x'));  // while the save menu waits
  s.backend.pushDelay(std::chrono::milliseconds(50));
  s.keys({keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // at the command box again
  // The buffer took 15 keys, each worked off with its tone; the other 485 never arrived.
  EXPECT_EQ(s.backend.droppedKeys(), 485u);
  EXPECT_EQ(s.tonesOf(100), 15);
  const Clock::Duration lastToneEnds = s.backend.sounds().back().at + ticksToDuration(1);
  EXPECT_LT(lastToneEnds - pastedAt, std::chrono::seconds(1));
  // Escape acted at once after them: nothing stored, the command box waits.
  EXPECT_LT(s.backend.monotonic() - lastToneEnds, std::chrono::seconds(1));
  EXPECT_EQ(s.slot(700), 0);
  EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");
}

// Where the terminal marks a paste as one, a paste of 500 characters at the save menu is one
// dropped key: no tone, and Escape after it acts at once.
TEST(SaveMenu, ABracketedPasteOf500CharactersIsDroppedWhole) {
  RecordScenario s;
  addKeys(s, "700", "CESSNA 172");
  s.backend.pushBracketedPaste(repeated(500, 'x'));
  s.keys({keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // at the command box again
  EXPECT_EQ(s.tonesOf(100), 0);
  EXPECT_EQ(s.backend.droppedKeys(), 0u);
  EXPECT_EQ(s.slot(700), 0);
  EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");
}

TEST(SaveRecord, AddAndSaveInAFreshDatabase) {
  RecordScenario s;
  const Files before = Files::of(s);
  ASSERT_EQ(withInt16(before.index, 1, 0).substr(2), before.index.substr(2));
  addKeys(s, "5", "cessna 172");
  s.keys({keys::kF1});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // at the command loop again

  Files expected = before;
  expected.index = withInt16(withInt16(before.index, 1, 3), 5, 3);
  expected.data = before.data + padded("CESSNA 172", 236);
  expected.c = int16s({2, 5});
  EXPECT_EQ(Files::of(s), expected);
  EXPECT_EQ(s.p().workingRecord.isNew, 0);
  // The display is cleared once the files are written.
  EXPECT_EQ(s.text(1, 74, 4), "    ");
  for (int field = 1; field <= 20; ++field) {
    EXPECT_EQ(s.fieldText(field), repeated(recordFields[field - 1].width, ' ')) << field;
  }
  EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");

  // The new record is found by name and by number.
  s.keys({keys::kF1});
  s.line("CES");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.p().workingRecord.recordNumber, 5);
  EXPECT_EQ(s.fieldText(1), padded("CESSNA 172", 20));
}

TEST(SaveRecord, AddKeepsFields13To20AsTheScreenShowsThem) {
  RecordScenario s;
  s.store(3, {.name = "PIPER CUB", .engines = "1", .notes = "TAILWHEEL"});
  s.keys({keys::kF1});
  s.line("3");
  s.inField({keys::kEscape});
  addKeys(s, "12", "TAYLORCRAFT");
  s.keys({keys::kF1});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.slot(12), 4);
  EXPECT_EQ(s.storedRecord(4), padded("TAYLORCRAFT", 144) + padded("TAILWHEEL", 92));
  EXPECT_EQ(s.dataFile("T.IDX"), int16s({2, 12}));
}

// GET, or ADD with a number already in use, and a changed field saved: only the record's bytes
// change.
TEST(SaveRecord, EditAndSaveRewritesOnlyTheRecord) {
  for (const std::string& command : {keys::kF1, keys::kF2}) {
    SCOPED_TRACE(command == keys::kF1 ? "GET" : "ADD");
    RecordScenario s;
    const Files before = Files::of(s);
    s.keys({command});
    s.line("2");
    s.enterFields(4);
    s.inField(typed("1234") + std::vector{keys::kEnter});  // total hours
    s.enterFields(15);
    s.keys({keys::kF1});
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
    Files expected = before;
    expected.data.replace(236 + 42, 5, "1234 ");
    EXPECT_EQ(Files::of(s), expected);
    EXPECT_EQ(s.text(1, 74, 4), "    ");
  }
}

TEST(SaveRecord, CancelLeavesNoTrace) {
  RecordScenario s;
  const Files before = Files::of(s);
  addKeys(s, "5", "CESSNA 172");
  s.keys({keys::kEscape});
  s.keys({keys::kF1});
  s.line("5");
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // asked again: 5 is free
  EXPECT_EQ(Files::of(s), before);
  EXPECT_TRUE(s.shownInSomeFrame(23, 29, " No such AIRCRAFT number "));
  EXPECT_EQ(s.p().workingRecord.recordNumber, 0);

  // Cancelling an edit of an existing record leaves the edit on the screen only.
  RecordScenario t;
  t.keys({keys::kF1});
  t.line("2");
  t.inField(typed("SKYLANE") + std::vector{keys::kEnter});
  t.enterFields(19);
  t.keys({keys::kEscape});
  ASSERT_EQ(t.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(Files::of(t), before);
  EXPECT_EQ(t.fieldText(1), padded("SKYLANE", 20));
  EXPECT_EQ(t.text(18, 5, 25), "  FUNCTION KEY COMMANDS  ");
}

TEST(SaveRecord, ContinueEditingThenSave) {
  RecordScenario s;
  addKeys(s, "5", "CESSNA 172");
  s.keys({keys::kF2});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // field 1 again
  EXPECT_EQ(s.cursorField(), 1);
  EXPECT_EQ(s.fieldText(1), padded("CESSNA 172", 20));
  EXPECT_EQ(s.text(1, 30, 12), "    EDIT    ");
  EXPECT_EQ(s.text(18, 5, 23), " EDITING  KEY COMMANDS ");
  EXPECT_EQ(s.text(22, 28, 10), repeated(10, ' '));  // the save menu is gone

  // Edited again from field 1 and saved: the edits of both passes are stored.
  RecordScenario t;
  addKeys(t, "5", "CESSNA 172");
  t.keys({keys::kF2});
  t.enterFields(1);
  t.inField(typed("2") + std::vector{keys::kEnter});
  t.enterFields(18);
  t.keys({keys::kF1});
  ASSERT_EQ(t.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(t.storedRecord(3), padded("CESSNA 172", 20) + padded("2", 216));
}

// Renaming a record to another first letter moves its number between the letter files.
TEST(SaveRecord, RenameMovesTheLetterEntry) {
  struct Case {
    const char* what;
    std::string sBefore, cBefore;  // S.IDX and C.IDX before the rename
    std::string newName;
    std::string sAfter, cAfter, bAfter;
  };
  const std::string fresh = int16s({1});
  const Case cases[] = {
      {"to B", int16s({2, 2}), fresh, "BEECH SKIPPER", int16s({1, 2}), fresh, int16s({2, 2})},
      {"lower case stays under S", int16s({2, 2}), fresh, "skylane", int16s({2, 2}), fresh, fresh},
      {"from the middle of S", int16s({4, 7, 2, 9}), fresh, "BONANZA", int16s({3, 7, 9, 9}), fresh,
       int16s({2, 2})},
      {"filed under C by an earlier fault", int16s({2, 9}), int16s({3, 2, 8}), "BARON",
       int16s({2, 9}), int16s({2, 8, 8}), int16s({2, 2})},
      {"already under B as well", int16s({2, 2}), fresh, "BARON", int16s({1, 2}), fresh,
       int16s({2, 2})},
      {"to a name with no letter file", int16s({2, 2}), fresh, "*HAWK", int16s({1, 2}), fresh,
       fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordScenario s;
    s.writeDataFile("S.IDX", c.sBefore);
    s.writeDataFile("C.IDX", c.cBefore);
    if (std::string(c.what) == "already under B as well") s.writeDataFile("B.IDX", int16s({2, 2}));
    const std::string index = s.dataFile("RECORD.IDX");
    s.keys({keys::kF1});
    s.line("2");
    s.inField(typed(c.newName) + std::vector{keys::kEnter});
    s.enterFields(19);
    s.keys({keys::kF1});
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
    EXPECT_EQ(s.dataFile("S.IDX"), c.sAfter);
    EXPECT_EQ(s.dataFile("C.IDX"), c.cAfter);
    EXPECT_EQ(s.dataFile("B.IDX"), c.bAfter);
    EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
    EXPECT_EQ(s.storedRecord(2).substr(0, 20), padded(upperCaseText(c.newName), 20));
  }
}

// After the rename the record is found under its new name.
TEST(SaveRecord, RenamedRecordIsFoundByItsNewName) {
  RecordScenario s;
  s.keys({keys::kF1});
  s.line("2");
  s.inField(typed("BEECH SKIPPER") + std::vector{keys::kEnter});
  s.enterFields(19);
  s.keys({keys::kF1, keys::kF1});
  s.line("BEE");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.p().workingRecord.recordNumber, 2);
  EXPECT_EQ(s.fieldText(1), padded("BEECH SKIPPER", 20));
}

// A rename whose record write fails (disk full, N at the retry question) moves no letter entry.
TEST(SaveRecord, ARenameThatCannotBeWrittenMovesNothing) {
  RecordScenario s;
  const Files before = Files::of(s);
  s.keys({keys::kF1});
  s.line("2");  // readRecord: 6 operations
  s.inField(typed("BEECH SKIPPER") + std::vector{keys::kEnter});
  s.enterFields(19);
  s.keys({keys::kF1, "N"});
  // The save reads the slot and the stored name again under the lock (6 operations), then
  // opens AIRCRAFT.DAT and writes the record.
  s.faults.failOperation(14, ErrorCode::kDiskFull);
  const int descriptors = testing::openDescriptors();
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // back at the command loop
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
  EXPECT_EQ(Files::of(s), before);
  ASSERT_EQ(s.faults.log().size(), 14u) << "no letter file opened";
  EXPECT_EQ(s.faults.log()[13], "write 2 !61");
  EXPECT_EQ(testing::openDescriptors(), descriptors);
}

// A new record that cannot be stored (AIRCRAFT.DAT missing) binds nothing: the path notice, and
// the number stays free.
TEST(SaveRecord, AFailedAddBindsNothing) {
  RecordScenario s;
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"));
  const std::string index = s.dataFile("RECORD.IDX");
  addKeys(s, "5", "CESSNA 172");
  s.keys({keys::kF1});
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "Your AIRCRAFT directory PATH is incorrect."));
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({1}));
  EXPECT_FALSE(s.hasDataFile("AIRCRAFT.DAT"));
  EXPECT_EQ(s.p().workingRecord.isNew, 1);
}

// Another program reads the database (a shared lock, which lets this one's GET through): the
// save waits for it and then stores the record; past the time limit it shows the disk notice
// with the directory in use (N at the retry question) and changes nothing, the record still
// unsaved on the screen.
TEST(SaveRecord, AnAddWaitsForAnotherProgramsLock) {
  RecordScenario s;
  const std::string indexHost = s.hostPath("NV/AIRCRAFT/RECORD.IDX").string();
  addKeys(s, "5", "CESSNA 172");
  s.keys({keys::kF1});
  int waited = 0;
  s.p().locking.noticeAfter = std::chrono::milliseconds(50);
  s.p().locking.waiting = [&] { ++waited; };
  {
    testing::LockHolder other(indexHost, LockMode::kShared, std::chrono::milliseconds(300));
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  }
  EXPECT_EQ(waited, 1) << "the save did not wait for the other program";
  EXPECT_EQ(s.slot(5), 3);
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({2, 5}));

  const Files before = Files::of(s);
  s.p().locking.limit = std::chrono::milliseconds(200);
  addKeys(s, "6", "CESSNA 182");
  s.keys({keys::kF1, "N"});
  s.backend.recordFrames(true);
  testing::LockHolder other(indexHost, LockMode::kShared);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
  EXPECT_TRUE(s.shownOnRowInSomeFrame(13, kDirectoryInUseNotice));
  EXPECT_EQ(Files::of(s), before);
  EXPECT_EQ(s.p().workingRecord.isNew, 1);
}

// No change without the lock: a lock that cannot be taken (the lock call fails, or the file
// system has none and the program was not started with --no-lock) shows the disk notice with
// the reason below it, and nothing changes; with --no-lock a file system without locks is
// changed unlocked.
TEST(SaveRecord, NoSaveWithoutTheLockUnlessTheFileSystemHasNoneAndTheUserSaidSo) {
  struct Case {
    LockResult::Status answer;
    bool withoutLocks;
    bool saved;
  };
  for (const Case c : {Case{LockResult::Status::kFailed, true, false},
                       Case{LockResult::Status::kUnsupported, false, false},
                       Case{LockResult::Status::kUnsupported, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "failed " << (c.answer == LockResult::Status::kFailed)
                                      << ", --no-lock " << c.withoutLocks);
    RecordScenario s;
    s.p().locking.withoutLocks = c.withoutLocks;
    const Files before = Files::of(s);
    s.faults.answerLocks(c.answer);
    addKeys(s, "5", "CESSNA 172");
    s.keys({keys::kF1, "N"});
    s.backend.recordFrames(true);
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
    if (c.saved) {
      EXPECT_EQ(s.dataFile("C.IDX"), int16s({2, 5}));
      continue;
    }
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
    EXPECT_TRUE(s.shownOnRowInSomeFrame(13, std::string(kLockFailedNotice) + "injected"));
    EXPECT_EQ(Files::of(s), before);
    EXPECT_EQ(s.p().workingRecord.isNew, 1);
  }
}

// A fault inside a locked store is shown only once the lock is let go: while its notice and the
// retry question wait for a key, another program can take the exclusive lock.
TEST(SaveRecord, NoLockIsHeldWhileAFaultNoticeWaits) {
  RecordScenario s;
  const std::string indexHost = s.hostPath("NV/AIRCRAFT/RECORD.IDX").string();
  addKeys(s, "5", "CESSNA 172");
  // The fault strikes the store's second file operation, inside its exclusive lock.
  s.backend.pushAction([&] { s.faults.failOperation(2, ErrorCode::kDiskFull); });
  s.keys({keys::kF1});
  std::optional<LockResult::Status> seen;
  s.backend.pushAction([&] {
    HostFileSystem other(s.hostPath(""));
    seen = other
               .lockFile("C:\\NV\\AIRCRAFT\\RECORD.IDX", LockMode::kExclusive,
                         std::chrono::milliseconds(0))
               .status;
  });
  s.keys({"N"});
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
  ASSERT_TRUE(seen.has_value()) << "the retry question never waited";
  EXPECT_EQ(*seen, LockResult::Status::kHeld);
}

}  // namespace
}  // namespace acdir
