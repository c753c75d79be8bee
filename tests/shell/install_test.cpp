// The INSTALL dialogue: the files of a fresh database byte for byte, the screens and the typed
// path, declining at each question, the overwrite warning and what it deletes, an old record
// file without A.IDX, drive A with and without a mapping, and disk faults through the real
// error trap (disk message, " Notice ", Y to start afresh, N to abandon).
#include "shell/install.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "shell/error_trap.h"
#include "tests/support/data_scenario.h"
#include "tests/support/lock_holder.h"
#include "tests/support/unprivileged.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::int16s;
using testing::RunEnd;

const std::string kDiskMessage = "A DISK error has occurred. Probably bad floppy/open drive.";
const std::string kFloppyText = "Please check your floppy disk for open door or bad floppy.";
const std::string kIntroFirstRow = "This feature will prepare a NEW AIRCRAFT data base     ";

std::set<std::string> namesIn(const std::filesystem::path& directory) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    out.insert(e.path().filename().string());
  }
  return out;
}

// The files of a freshly installed database in `s`'s data directory (or `dir`).
void expectFreshDatabase(const DataScenario& s, const std::string& dir = "NV/AIRCRAFT") {
  const std::string index = s.readHostFile(dir + "/RECORD.IDX");
  ASSERT_EQ(index.size(), 19998u);
  EXPECT_EQ(index.substr(0, 4), int16s({2, 2}));
  EXPECT_EQ(index.substr(4), std::string(19994, '\0'));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string(1, letter) + ".IDX";
    EXPECT_EQ(s.readHostFile(dir + "/" + name), letter == 'S' ? int16s({2, 2}) : int16s({1}))
        << name;
  }
  const std::string data = s.readHostFile(dir + "/AIRCRAFT.DAT");
  ASSERT_EQ(data.size(), 472u);
  EXPECT_EQ(data.substr(236), testing::sampleRecordBytes());
}

TEST(Install, FreshDatabaseIsWrittenByteForByte) {
  DataScenario s;
  WorkingRecord& w = s.p().workingRecord;
  w.recordNumber = 77;
  w.isNew = 1;
  EXPECT_EQ(s.install("  c:\\nv\\aircraft  "), RunEnd::kReturned);
  expectFreshDatabase(s);
  EXPECT_EQ(namesIn(s.hostPath("NV/AIRCRAFT")).size(), 28u);
  EXPECT_EQ(s.p().parameters.aircraftDirectory, "C:\\NV\\AIRCRAFT\\");
  EXPECT_EQ(w.position, 2);
  EXPECT_EQ(fieldValue(w.values, field::kAircraftName), "SKYHAWK N1190F");
  EXPECT_EQ(fieldValue(w.values, field::kModelNumber), "172N");
  EXPECT_EQ(fieldValue(w.values, field::kAvionics), "");
  EXPECT_EQ(w.recordNumber, 77);  // the sample is stored without touching these
  EXPECT_EQ(w.isNew, 1);
  EXPECT_FALSE(std::filesystem::exists(s.hostPath("NVPARM.OVL")));  // not rewritten
}

// Forwards to the host file system and notes, as each file is opened, what row 14 shows: the
// progress rows must name each file before it is written.
struct ProgressWatch : FileSystem {
  explicit ProgressWatch(DataScenario& scenario)
      : s(scenario),
        devices{s.backend, s.backend, s.backend, s.backend, s.backend, *this, s.backend},
        program(devices) {}
  bool exists(const std::string& path) override { return s.files.exists(path); }
  std::unique_ptr<RecordFile> openRecords(const std::string& path, std::size_t length) override {
    Row row;
    for (int c = 1; c <= 80; ++c) {
      row.text += static_cast<char>(program.console.charAt(14, c));
      row.attributes.push_back(program.console.attributeAt(14, c));
    }
    rowAtOpen.emplace(path.substr(path.rfind('\\') + 1), row);  // the first open of each
    return s.files.openRecords(path, length);
  }
  void removeMatching(const std::string& pattern) override { s.files.removeMatching(pattern); }
  std::string readText(const std::string& path) override { return s.files.readText(path); }
  void writeText(const std::string& path, const std::string& text) override {
    s.files.writeText(path, text);
  }
  char currentDrive() override { return s.files.currentDrive(); }
  std::optional<std::string> hostPathOf(const std::string& path) override {
    return s.files.hostPathOf(path);
  }
  LockResult lockFile(const std::string& path, LockMode mode,
                      std::chrono::milliseconds limit) override {
    return s.files.lockFile(path, mode, limit);
  }

  DataScenario& s;
  Devices devices;
  Program program;
  struct Row {
    std::string text;
    std::vector<std::uint8_t> attributes;
  };
  std::map<std::string, Row> rowAtOpen;  // file name -> row 14 at its first open
};

TEST(Install, ProgressRowsNameEachFileBeforeItIsWritten) {
  DataScenario s;
  ProgressWatch watch(s);
  Program& p = watch.program;
  p.parameters.foreground = 14;
  p.parameters.background = 1;
  s.backend.pushText("C:\\NV\\AIRCRAFT");
  s.backend.pushKeys({keys::kEnter, "Y"});
  EXPECT_EQ(s.run([&] { installDatabase(p); }), RunEnd::kReturned);
  expectFreshDatabase(s);

  const ProgressWatch::Row& index = watch.rowAtOpen["RECORD.IDX"];
  EXPECT_EQ(index.text.substr(22, 34), "CREATING C:\\NV\\AIRCRAFT\\RECORD.IDX");
  EXPECT_EQ(index.attributes[22], attributeOf(1, 14));  // reversed
  EXPECT_EQ(index.attributes[56], attributeOf(14, 1));
  EXPECT_EQ(watch.rowAtOpen["A.IDX"].text.substr(11, 45),
            "CREATING INDEX FILE A.IDX" + std::string(20, ' '));
  EXPECT_EQ(watch.rowAtOpen["F.IDX"].text.substr(11, 25), "CREATING INDEX FILE F.IDX");

  // What stays on the screen: the untitled window over a cleared screen, the blinking
  // "Working...", the step and the last letter file.
  const auto text = [&](int row, int column, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(p.console.charAt(row, column + i));
    return out;
  };
  EXPECT_EQ(text(4, 1, 80), std::string(80, ' '));
  EXPECT_EQ(text(9, 9, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(text(11, 35, 10), "Working...");
  EXPECT_EQ(p.console.attributeAt(11, 35), attributeOf(31, 1));
  EXPECT_EQ(text(12, 30, 19), "PREPARING DIRECTORY");
  EXPECT_EQ(p.console.attributeAt(12, 30), attributeOf(14, 1));
  EXPECT_EQ(text(14, 12, 25), "CREATING INDEX FILE Z.IDX");
  EXPECT_EQ(text(16, 7, 2), "\xB0\xB0");
}

TEST(Install, DialogueScreens) {
  DataScenario s;
  s.p().parameters.foreground = 14;
  s.p().parameters.background = 1;
  s.backend.pushText("c:\\nv\\aircraft");
  s.backend.pushKey(keys::kEnter);
  // The script ends at the Y-N question.
  EXPECT_EQ(s.run([&] { installDatabase(s.p()); }), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(4, 12, 55), kIntroFirstRow);
  EXPECT_EQ(s.text(8, 12, 55), "to begin entering your own aircraft data base.         ");
  EXPECT_EQ(s.text(9, 30, 19), "  C:\\NV\\AIRCRAFT\\  ");
  EXPECT_EQ(s.text(3, 4, 3), "\xC9\xCD\xCD");  // the window's frame around rows 4 to 9
  EXPECT_EQ(s.text(10, 76, 1), "\xBC");
  EXPECT_EQ(s.text(13, 27, 26), "Please input complete path");
  EXPECT_EQ(s.text(13, 56, 14), "c:\\nv\\aircraft");
  EXPECT_EQ(s.rowUtf8(15), std::string(23, ' ') + "Ready to install C:\\NV\\AIRCRAFT\\");
  EXPECT_EQ(s.rowUtf8(17), std::string(25, ' ') + "Do you wish to continue Y-N");
  EXPECT_EQ(s.attributeAt(13, 27), attributeOf(14, 1));
  EXPECT_EQ(s.text(12, 15, 50), std::string(50, ' '));
}

TEST(Install, DecliningTouchesNoFile) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Enter on an empty path", {keys::kEnter}},
      {"Escape at the path", {keys::kEscape}},
      {"N at the confirmation",
       {"C", ":", "\\", "N", "V", "\\", "A", "I", "R", "C", "R", "A", "F", "T", keys::kEnter, "x",
        keys::kF1, "n"}},
      {"N at the overwrite warning",
       {"C", ":", "\\", "N", "V", "\\", "A", "I", "R", "C", "R", "A", "F", "T", keys::kEnter, "y",
        "N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    DataScenario s;
    s.writeDataFile("A.IDX", int16s({1}));
    s.writeDataFile("AIRCRAFT.DAT", "OLD");
    for (const std::string& k : c.keys) s.backend.pushKey(k);
    EXPECT_EQ(s.run([&] { installDatabase(s.p()); }), RunEnd::kReturned);
    EXPECT_EQ(s.backend.pendingKeys(), 0u);
    EXPECT_EQ(namesIn(s.hostPath("NV/AIRCRAFT")), (std::set<std::string>{"A.IDX", "AIRCRAFT.DAT"}));
    EXPECT_EQ(s.dataFile("AIRCRAFT.DAT"), "OLD");
  }
}

TEST(Install, OverwriteWarningScreen) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.backend.pushText("C:\\NV\\AIRCRAFT");
  s.backend.pushKey(keys::kEnter);
  s.backend.pushKey("Y");
  EXPECT_EQ(s.run([&] { installDatabase(s.p()); }), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(7, 7, 10), "\xC9[ Notice ");
  EXPECT_EQ(s.text(8, 21, 37), "You already have some aircraft files.");
  EXPECT_EQ(s.text(10, 17, 46), "Do you wish to OVERWRITE and DESTROY them? Y-N");
}

TEST(Install, OverwriteYesReplacesTheDatabase) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.store(3, {.name = "PIPER CUB", .engines = "1"});
  s.writeDataFile("NOTES.IDX", "not ours");
  s.writeDataFile("old.dat", "not ours either");
  s.writeDataFile("KEEP.TXT", "kept");
  s.writeDataFile("AIRCRAFT.BAK", "kept too");
  EXPECT_EQ(s.install("C:\\NV\\AIRCRAFT", {"Y"}), RunEnd::kReturned);
  expectFreshDatabase(s);
  std::set<std::string> names = namesIn(s.hostPath("NV/AIRCRAFT"));
  EXPECT_FALSE(names.contains("NOTES.IDX"));
  EXPECT_FALSE(names.contains("old.dat"));
  EXPECT_TRUE(names.contains("KEEP.TXT"));
  EXPECT_TRUE(names.contains("AIRCRAFT.BAK"));
  EXPECT_EQ(names.size(), 30u);
}

// INSTALL over a database another program is reading waits for its lock; past the time limit it
// shows the disk notice with the directory in use (N at the retry question) and destroys
// nothing. Once the lock is gone it replaces the database.
TEST(Install, OverADatabaseInUseWaitsAndPastTheLimitDestroysNothing) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.store(3, {.name = "PIPER CUB", .engines = "1"});
  const std::string index = s.hostPath("NV/AIRCRAFT/RECORD.IDX").string();
  const std::string before = s.dataFile("RECORD.IDX") + s.dataFile("P.IDX");
  s.p().locking.limit = std::chrono::milliseconds(200);
  {
    testing::LockHolder reader(index, LockMode::kShared);
    s.backend.recordFrames(true);
    EXPECT_EQ(s.install("C:\\NV\\AIRCRAFT", {"Y", "N"}), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(13, kDirectoryInUseNotice));
    EXPECT_EQ(s.dataFile("RECORD.IDX") + s.dataFile("P.IDX"), before);
  }
  s.p().locking.limit = std::chrono::seconds(5);
  {
    testing::LockHolder reader(index, LockMode::kShared, std::chrono::milliseconds(300));
    EXPECT_EQ(s.install("C:\\NV\\AIRCRAFT", {"Y"}), RunEnd::kReturned);
  }
  expectFreshDatabase(s);
}

// No other program can store between INSTALL's first write and its last: looked at from another
// run at every file operation of the installation, RECORD.IDX is either not there (a store then
// stops: the directory holds no database) or locked, over a database and into an empty
// directory alike.
TEST(Install, NoOtherProgramGetsInBetweenItsFirstWriteAndItsLast) {
  for (const bool overADatabase : {true, false}) {
    SCOPED_TRACE(overADatabase ? "over a database" : "into an empty directory");
    DataScenario s;
    if (overADatabase) {
      ASSERT_EQ(s.install(), RunEnd::kReturned);
      s.store(3, {.name = "PIPER CUB", .engines = "1"});
    }
    HostFileSystem other(s.hostPath(""));
    std::vector<std::string> gotIn;
    int looked = 0;
    s.faults.onOperation([&](const std::string& what) {
      ++looked;
      const LockResult r = other.lockFile("C:\\NV\\AIRCRAFT\\RECORD.IDX", LockMode::kExclusive,
                                          std::chrono::milliseconds(0));
      if (r.status == LockResult::Status::kHeld) gotIn.push_back(what);
    });
    EXPECT_EQ(s.install("C:\\NV\\AIRCRAFT", {"Y"}), RunEnd::kReturned);
    s.faults.onOperation({});
    EXPECT_GT(looked, 27);
    EXPECT_TRUE(gotIn.empty()) << "another program got in before " << gotIn.front();
    expectFreshDatabase(s);
  }
}

TEST(Install, AnUnreadableAIdxStillAsksBeforeAnythingIsDestroyed) {
  // A.IDX is there but cannot be read: it must not be taken for missing (which would skip the
  // question and write a fresh record index over the database).
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.store(3, {.name = "PIPER CUB", .engines = "1"});
  const std::string index = s.dataFile("RECORD.IDX");
  std::filesystem::permissions(s.hostPath("NV/AIRCRAFT/A.IDX"), std::filesystem::perms(0200));
  EXPECT_TRUE(testing::asUnprivileged(s.dir.path(), [&] {
    EXPECT_EQ(s.install("C:\\NV\\AIRCRAFT", {"N"}), RunEnd::kReturned);
    EXPECT_EQ(s.text(8, 21, 37), "You already have some aircraft files.");
  }));
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
}

TEST(Install, WithoutAIdxOldFilesAreWrittenOverInPlace) {
  DataScenario s;
  const std::string old = std::string(236, 'a') + std::string(236, 'b') + std::string(236, 'c');
  s.writeDataFile("AIRCRAFT.DAT", old);
  s.writeDataFile("B.IDX", int16s({3, 5, 6}));
  s.writeDataFile("FLEET.IDX", "kept");
  EXPECT_EQ(s.install(), RunEnd::kReturned);  // no overwrite warning: Y was the last key
  const std::string data = s.dataFile("AIRCRAFT.DAT");
  ASSERT_EQ(data.size(), old.size());
  EXPECT_EQ(data.substr(0, 236), old.substr(0, 236));
  EXPECT_EQ(data.substr(236, 236), testing::sampleRecordBytes());
  EXPECT_EQ(data.substr(472), old.substr(472));
  EXPECT_EQ(s.dataFile("B.IDX"), int16s({1, 5, 6}));  // header 1: the old entries are gone
  EXPECT_EQ(s.dataFile("FLEET.IDX"), "kept");
  EXPECT_EQ(s.slot(1), 2);
}

TEST(Install, DriveAWithAndWithoutAMapping) {
  {
    DataScenario s;
    std::filesystem::create_directories(s.hostPath("dosdevices/a:"));
    s.backend.recordFrames(true);
    EXPECT_EQ(s.install("a:"), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(15, "Ready to install A:\\"));
    EXPECT_EQ(s.p().parameters.aircraftDirectory, "A:\\");
    expectFreshDatabase(s, "dosdevices/a:");
    EXPECT_TRUE(std::filesystem::is_empty(s.hostPath("NV/AIRCRAFT")));
  }
  {
    DataScenario s;
    s.backend.recordFrames(true);
    EXPECT_EQ(s.install("a:", {"N"}), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, kDiskMessage));
    EXPECT_EQ(s.p().error.errorCode, 71);
    EXPECT_EQ(s.p().error.errorLocation, location::kInstallDatabase);
    EXPECT_EQ(s.text(8, 11, 58), kFloppyText);
    EXPECT_FALSE(std::filesystem::exists(s.hostPath("dosdevices")));
  }
}

TEST(Install, MissingDirectoryGoesThroughTheDiskNotice) {
  // N abandons the installation; nothing is created.
  {
    DataScenario s;
    s.backend.recordFrames(true);
    EXPECT_EQ(s.install("C:\\NOPE", {"N"}), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, kDiskMessage));
    EXPECT_EQ(s.p().error.errorCode, 76);
    EXPECT_EQ(s.text(7, 7, 10), "\xC9[ Notice ");
    EXPECT_EQ(s.text(10, 26, 27), "Do you wish to continue Y-N");
    EXPECT_FALSE(std::filesystem::exists(s.hostPath("NOPE")));
  }
  // Y shows the first screen again; another path then installs there.
  {
    DataScenario s;
    s.backend.pushText("C:\\NOPE");
    s.backend.pushKeys({keys::kEnter, "Y", "Y"});
    EXPECT_EQ(s.run([&] { installDatabase(s.p()); }), RunEnd::kScriptExhausted);
    EXPECT_EQ(s.text(4, 12, 55), kIntroFirstRow);
    EXPECT_EQ(s.text(13, 27, 26), "Please input complete path");
    EXPECT_EQ(s.install(), RunEnd::kReturned);
    expectFreshDatabase(s);
  }
}

TEST(Install, TypedPathsThatCannotNameADirectoryAreMissingDirectories) {
  // Wildcards or a colon after the drive name nothing: the disk notice and the retry
  // question, as for a directory that is not there, and the program goes on.
  for (const char* typed : {"C:\\NV\\N*W", "C:\\NV\\NE?", "C:\\NV\\NEW:X", "C:\\NV\\NEW:", "C::NV",
                            "1:\\NV", "c:\\nv\\*"}) {
    SCOPED_TRACE(typed);
    DataScenario s;
    s.backend.recordFrames(true);
    EXPECT_EQ(s.install(typed, {"N"}), RunEnd::kReturned);
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, kDiskMessage));
    EXPECT_EQ(s.p().error.errorCode, 76);
    EXPECT_EQ(s.text(8, 11, 58), kFloppyText);
    EXPECT_TRUE(std::filesystem::is_empty(s.hostPath("NV/AIRCRAFT")));
  }
}

TEST(Install, ForwardSlashesSeparateTheTypedPath) {
  DataScenario s;
  s.backend.recordFrames(true);
  EXPECT_EQ(s.install("c:/nv/aircraft"), RunEnd::kReturned);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(15, "Ready to install C:/NV/AIRCRAFT\\"));
  EXPECT_EQ(s.p().error.errorCode, 0);
  expectFreshDatabase(s);
  EXPECT_EQ(namesIn(s.hostPath("NV/AIRCRAFT")).size(), 28u);
}

TEST(Install, DiskFaultHalfWayAbandonsAndClosesTheFiles) {
  DataScenario s;
  s.faults.clearLog();
  s.faults.failWritesAfterBytes(19998 + 2 * 5);  // the disk fills at letter file F
  const int descriptors = testing::openDescriptors();
  s.backend.pushText("C:\\NV\\AIRCRAFT");
  s.backend.pushKeys({keys::kEnter, "Y", "N"});
  EXPECT_EQ(s.run([&] { installDatabase(s.program); }), RunEnd::kReturned);
  EXPECT_EQ(s.program.error.errorCode, 61);
  EXPECT_EQ(testing::openDescriptors(), descriptors);
  EXPECT_TRUE(s.hasDataFile("E.IDX"));
  EXPECT_FALSE(s.hasDataFile("G.IDX"));
  EXPECT_FALSE(s.hasDataFile("AIRCRAFT.DAT"));
  EXPECT_EQ(s.text(8, 11, 58), kFloppyText);
}

TEST(Install, LongTypedPathIsShownCutInsteadOfFailing) {
  DataScenario s;
  const std::string deep = "C:\\NV\\" + std::string(60, 'D');
  std::filesystem::create_directories(s.hostPath("NV/" + std::string(60, 'D')));
  s.backend.recordFrames(true);
  EXPECT_EQ(s.install(deep), RunEnd::kReturned);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(15, ("Ready to install " + deep + "\\").substr(0, 78)));
  expectFreshDatabase(s, "NV/" + std::string(60, 'D'));
}

TEST(DiskRetryNotice, ScreenAndAnswers) {
  DataScenario s;
  s.p().parameters.foreground = 14;
  s.p().parameters.background = 1;
  s.backend.pushKeys({"x", keys::kF1, "n"});
  EXPECT_EQ(s.run([&] { diskRetryNotice(s.p()); }), RunEnd::kReturned);
  EXPECT_EQ(s.text(7, 7, 10), "\xC9[ Notice ");
  EXPECT_EQ(s.text(8, 11, 58), kFloppyText);
  EXPECT_EQ(s.text(10, 26, 27), "Do you wish to continue Y-N");
  EXPECT_EQ(s.attributeAt(8, 11), attributeOf(14, 1));
  EXPECT_EQ(s.text(11, 5, 2), "\xB0\xB0");  // the shadow, left of the frame
  EXPECT_EQ(s.attributeAt(11, 5), 0);
  EXPECT_EQ(s.text(12, 5, 67), std::string(67, '\xB0'));

  s.backend.pushKeys({"y", keys::kEscape});
  EXPECT_EQ(s.run([&] { diskRetryNotice(s.p()); }), RunEnd::kReturned);
  EXPECT_EQ(s.text(4, 12, 55), kIntroFirstRow);
}

}  // namespace
}  // namespace acdir
