// The host file system: record files (zero bytes past the end, writes lengthening the file),
// opens to read, names found without regard to case and created as spelled, existence of any
// name, names that are no regular file, text files, pattern deletion, the error codes of host
// failures (permissions as an unprivileged user), and changes made between two lookups (by this
// process or another, in any letter case) seen at once although directory listings are kept.
#include "platform/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_code.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace acdir {
namespace {

using testing::codeOf;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

class HostFiles : public ::testing::Test {
 protected:
  TempDir tree;
  HostFileSystem files{tree.root()};
};

TEST_F(HostFiles, RecordsPastTheEndReadAsZeroAndWritesLengthenTheFile) {
  tree.file("data/recs.dat", "ABCDE");  // one whole 4-byte record and one partial
  auto file = files.openRecords("\\DATA\\RECS.DAT", 4);
  Bytes record(4);
  file->read(1, record);
  EXPECT_EQ(record, bytesOf("ABCD"));
  file->read(2, record);
  EXPECT_EQ(record, (Bytes{'E', 0, 0, 0}));
  file->read(9, record);
  EXPECT_EQ(record, Bytes(4, 0));

  file->write(4, bytesOf("WXYZ"));
  EXPECT_EQ(file->size(), 16u);
  file->write(1, bytesOf("abcd"));
  file->close();
  // The existing lower-case file was written, no second file made.
  EXPECT_EQ(tree.read("data/recs.dat"), std::string("abcdE\0\0\0\0\0\0\0WXYZ", 16));
  EXPECT_FALSE(tree.has("data/RECS.DAT"));
}

TEST_F(HostFiles, MissingFileIsCreatedAsSpelled) {
  tree.dir("nv");
  auto file = files.openRecords("\\NV\\Record.Idx", 2);
  file->write(1, Bytes{7, 0});
  file->close();
  EXPECT_EQ(tree.read("nv/Record.Idx"), std::string("\x07\0", 2));
  EXPECT_TRUE(files.exists("\\nv\\RECORD.IDX"));
}

TEST_F(HostFiles, BadRecordNumberIsRefused) {
  auto file = files.openRecords("R.DAT", 2);
  Bytes record(2);
  EXPECT_EQ(codeOf([&] { file->read(0, record); }), ErrorCode::kBadRecordNumber);
  EXPECT_EQ(codeOf([&] { file->write(-1, record); }), ErrorCode::kBadRecordNumber);
  file->close();
}

TEST_F(HostFiles, FailuresCarryTheProgramsCodes) {
  tree.dir("nv/sub");
  Bytes record(2);
  EXPECT_EQ(codeOf([&] { files.openRecords("B:\\X.DAT", 2); }), ErrorCode::kDiskNotReady);
  EXPECT_EQ(codeOf([&] { files.openRecords("\\NONE\\X.DAT", 2); }), ErrorCode::kPathNotFound);
  EXPECT_EQ(codeOf([&] { files.openRecords("\\NV\\SUB", 2); }), ErrorCode::kPermissionDenied);
  EXPECT_EQ(codeOf([&] { files.openRecords("\\NV\\", 2); }), ErrorCode::kPermissionDenied);
  EXPECT_EQ(codeOf([&] { files.readText("\\NV\\NONE.TXT"); }), ErrorCode::kFileNotFound);
  EXPECT_EQ(codeOf([&] { files.readText("\\NV\\SUB"); }), ErrorCode::kPermissionDenied);
  EXPECT_EQ(codeOf([&] { files.writeText("\\NONE\\X.TXT", "x"); }), ErrorCode::kPathNotFound);
  EXPECT_EQ(codeOf([&] { files.removeMatching("\\NONE\\*.IDX"); }), ErrorCode::kPathNotFound);
  EXPECT_EQ(codeOf([&] { files.removeMatching("Q:\\*.IDX"); }), ErrorCode::kDiskNotReady);
}

TEST_F(HostFiles, ReadOnlyDirectoryGivesPermissionDenied) {
  tree.dir("ro");
  ::chmod((tree / "ro").c_str(), 0555);
  EXPECT_TRUE(testing::asUnprivileged(tree.root(), [&] {
    EXPECT_EQ(codeOf([&] { files.openRecords("\\RO\\X.DAT", 2); }), ErrorCode::kPermissionDenied);
    EXPECT_EQ(codeOf([&] { files.writeText("\\RO\\X.TXT", "x"); }), ErrorCode::kPermissionDenied);
  }));
  EXPECT_FALSE(tree.has("ro/X.DAT"));
}

TEST_F(HostFiles, ReadOnlyFilesAreReadThroughAnOpenToRead) {
  tree.file("ro/RECORD.IDX", "ABCD");
  ::chmod((tree / "ro/RECORD.IDX").c_str(), 0444);
  ::chmod((tree / "ro").c_str(), 0555);
  EXPECT_TRUE(testing::asUnprivileged(tree.root(), [&] {
    auto file = files.openRecordsToRead("\\RO\\record.idx", 2);
    Bytes record(2);
    file->read(2, record);
    EXPECT_EQ(record, bytesOf("CD"));
    EXPECT_EQ(file->size(), 4u);
    EXPECT_EQ(codeOf([&] { file->write(1, bytesOf("xy")); }), ErrorCode::kBadFileMode);
    file->close();
    EXPECT_EQ(codeOf([&] { files.openRecords("\\RO\\RECORD.IDX", 2); }),
              ErrorCode::kPermissionDenied);
  }));
  EXPECT_EQ(tree.read("ro/RECORD.IDX"), "ABCD");
  ::chmod((tree / "ro").c_str(), 0755);
}

TEST_F(HostFiles, OpenToReadCreatesAMissingFileLikeAnyOpen) {
  tree.dir("nv");
  auto file = files.openRecordsToRead("\\NV\\Q.IDX", 2);
  Bytes record(2);
  file->read(1, record);
  EXPECT_EQ(record, Bytes(2, 0));
  file->close();
  EXPECT_EQ(tree.read("nv/Q.IDX"), "");
}

TEST_F(HostFiles, UnreadableFileExistsAndFailsAsADiskFault) {
  // A write-only file is there: taking it for missing would create the file over it.
  tree.file("NVPARM.OVL", "keep");
  ::chmod((tree / "NVPARM.OVL").c_str(), 0200);
  EXPECT_TRUE(testing::asUnprivileged(tree.root(), [&] {
    EXPECT_TRUE(files.exists("NVPARM.OVL"));
    EXPECT_EQ(codeOf([&] { files.readText("NVPARM.OVL"); }), ErrorCode::kPermissionDenied);
    EXPECT_EQ(codeOf([&] { files.openRecordsToRead("NVPARM.OVL", 2); }),
              ErrorCode::kPermissionDenied);
    EXPECT_EQ(codeOf([&] { files.openRecords("NVPARM.OVL", 2); }), ErrorCode::kPermissionDenied);
  }));
  ::chmod((tree / "NVPARM.OVL").c_str(), 0600);
  EXPECT_EQ(tree.read("NVPARM.OVL"), "keep");
}

TEST_F(HostFiles, NamesThatAreNoRegularFileAreRefusedWithoutWaiting) {
  // A FIFO with nobody at its other end would block an open or a read for ever; a device or a
  // directory holds no records. Each is refused as a disk fault at once.
  tree.dir("x/DIR.DAT");
  ASSERT_EQ(::mkfifo((tree / "x/FIFO.DAT").c_str(), 0600), 0);
  tree.link("x/NULL.DAT", "/dev/null");
  for (const char* name : {"DIR.DAT", "FIFO.DAT", "NULL.DAT"}) {
    const std::string path = std::string("\\X\\") + name;
    EXPECT_TRUE(files.exists(path)) << name;
    EXPECT_EQ(codeOf([&] { files.openRecords(path, 2); }), ErrorCode::kPermissionDenied) << name;
    EXPECT_EQ(codeOf([&] { files.openRecordsToRead(path, 2); }), ErrorCode::kPermissionDenied)
        << name;
    EXPECT_EQ(codeOf([&] { files.readText(path); }), ErrorCode::kPermissionDenied) << name;
  }
  // Writing a text: nobody reads the FIFO, so it cannot even be opened (drive not ready).
  EXPECT_EQ(codeOf([&] { files.writeText("\\X\\FIFO.DAT", "x"); }), ErrorCode::kDiskNotReady);
  EXPECT_EQ(codeOf([&] { files.writeText("\\X\\NULL.DAT", "x"); }), ErrorCode::kPermissionDenied);
}

TEST_F(HostFiles, DiskFullOnTheWayToTheDisk) {
  // A file size limit refuses the bytes past it as a full disk does (EFBIG).
  tree.dir("x");
  EXPECT_TRUE(testing::inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{6, 6};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto file = files.openRecords("\\X\\FULL.DAT", 4);
    file->write(1, bytesOf("ABCD"));
    EXPECT_EQ(codeOf([&] { file->write(2, bytesOf("EFGH")); }), ErrorCode::kDiskFull);
    file->close();
    EXPECT_EQ(codeOf([&] { files.writeText("\\X\\full.txt", "long text"); }), ErrorCode::kDiskFull);
  }));
  EXPECT_EQ(tree.read("x/FULL.DAT"), "ABCDEF");
}

TEST_F(HostFiles, ExistsForEveryNameThatIsThere) {
  tree.file("nv/aircraft.dat", "x");
  tree.link("dangling", tree / "gone");
  EXPECT_TRUE(files.exists("\\NV\\AIRCRAFT.DAT"));
  EXPECT_TRUE(files.exists("c:nv\\Aircraft.Dat"));
  EXPECT_TRUE(files.exists("NV/AIRCRAFT.DAT"));
  EXPECT_TRUE(files.exists("\\NV"));      // a directory is a name that is there
  EXPECT_TRUE(files.exists("DANGLING"));  // so is a link to nothing
  EXPECT_FALSE(files.exists("\\NV\\RECORD.IDX"));
  EXPECT_FALSE(files.exists("\\NV\\"));
  EXPECT_FALSE(files.exists("B:\\X"));
  EXPECT_FALSE(files.exists("\\NONE\\X"));
  EXPECT_FALSE(files.exists("*.DAT"));
  // A link to nothing is read as a path that leads nowhere, not as a missing file.
  EXPECT_EQ(codeOf([&] { files.readText("DANGLING"); }), ErrorCode::kPathNotFound);
}

TEST_F(HostFiles, TextIsWrittenAsSpelledReplacedAndReadBackByteForByte) {
  const std::string line = "\"C:\\NV\\\",\"PILOT\xFF\",15,0\r\n";
  files.writeText("NvParm.Ovl", line + line);
  EXPECT_EQ(tree.read("NvParm.Ovl"), line + line);
  files.writeText("NVPARM.OVL", line);  // replaces the same file, shorter
  EXPECT_EQ(tree.read("NvParm.Ovl"), line);
  EXPECT_FALSE(tree.has("NVPARM.OVL"));
  EXPECT_EQ(files.readText("nvparm.ovl"), line);
}

TEST_F(HostFiles, RemoveMatchingDeletesMatchingFilesOnly) {
  tree.file("nv/A.IDX");
  tree.file("nv/b.idx");
  tree.file("nv/RECORD.IDX");
  tree.file("nv/AIRCRAFT.DAT");
  tree.dir("nv/DIR.IDX");
  tree.file("other/C.IDX");
  files.removeMatching("\\NV\\*.IDX");
  EXPECT_FALSE(tree.has("nv/A.IDX"));
  EXPECT_FALSE(tree.has("nv/b.idx"));
  EXPECT_FALSE(tree.has("nv/RECORD.IDX"));
  EXPECT_TRUE(tree.has("nv/AIRCRAFT.DAT"));
  EXPECT_TRUE(tree.has("nv/DIR.IDX"));
  EXPECT_TRUE(tree.has("other/C.IDX"));
  files.removeMatching("\\NV\\*.IDX");  // nothing left to match: no error
  files.removeMatching("\\NV\\aircraft.dat");
  EXPECT_FALSE(tree.has("nv/AIRCRAFT.DAT"));
}

TEST_F(HostFiles, NamesMatchingListsWhatIsThereNowAsSpelled) {
  tree.file("nv/A.IDX");
  tree.file("nv/b.idx");
  tree.file("nv/AIRCRAFT.DAT");
  tree.dir("nv/DIR.IDX");  // listed too: whoever reads it learns it is no file
  tree.file("other/C.IDX");
  auto sorted = [](std::optional<std::vector<std::string>> names) {
    if (names) std::sort(names->begin(), names->end());
    return names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(sorted(files.namesMatching("\\NV\\*.IDX")), (Names{"A.IDX", "DIR.IDX", "b.idx"}));
  tree.file("nv/Z.IDX");
  std::filesystem::remove(tree.root() / "nv" / "A.IDX");
  EXPECT_EQ(sorted(files.namesMatching("\\nv\\*.idx")), (Names{"DIR.IDX", "Z.IDX", "b.idx"}));
  EXPECT_EQ(files.namesMatching("\\NV\\*.TXT"), Names{});
  EXPECT_EQ(files.namesMatching("\\MISSING\\*.IDX"), std::nullopt);
}

TEST_F(HostFiles, HostPathOfExistingFilesOnly) {
  tree.file("nv/NV.EXE");
  EXPECT_EQ(files.hostPathOf("\\NV\\nv.exe"), (tree / "nv/NV.EXE").string());
  EXPECT_EQ(files.hostPathOf("\\NV\\NONE.EXE"), std::nullopt);
  EXPECT_EQ(files.hostPathOf("\\NV"), std::nullopt);
  EXPECT_EQ(files.hostPathOf("B:\\NV.EXE"), std::nullopt);
  EXPECT_EQ(files.currentDrive(), 'C');
}

// The whole content of a file as the record layer reads it (opening creates a missing file).
std::string contentOf(FileSystem& files, const std::string& dosPath) {
  auto file = files.openRecords(dosPath, 1);
  std::string content;
  Bytes byte(1);
  for (std::uint64_t i = 1; i <= file->size(); ++i) {
    file->read(static_cast<std::int64_t>(i), byte);
    content += static_cast<char>(byte[0]);
  }
  file->close();
  return content;
}

// One change between two lookups: `before` looks up (and so reads and keeps the listings of the
// directories on the way), `change` alters the tree, `after` must see the change.
struct Change {
  std::string what;
  std::function<void()> setUp, before, change, after;
};

TEST_F(HostFiles, ChangesBetweenTwoLookupsAreSeenAtOnce) {
  // Runs `command` in the tree's root in another process.
  auto elsewhere = [&](const std::string& command) {
    const std::string line = "cd '" + tree.root().string() + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  };
  const Change changes[] = {
      {"created in another letter case by another process", [&] { tree.dir("c1"); },
       [&] { EXPECT_FALSE(files.exists("\\C1\\LOG.DAT")); },
       [&] { elsewhere("printf new > c1/log.dat"); },
       [&] {
         EXPECT_TRUE(files.exists("\\C1\\LOG.DAT"));
         EXPECT_EQ(contentOf(files, "\\C1\\LOG.DAT"), "new");
         EXPECT_FALSE(tree.has("c1/LOG.DAT"));
       }},
      {"deleted by another process", [&] { tree.file("c2/log.dat", "old"); },
       [&] { EXPECT_TRUE(files.exists("\\C2\\LOG.DAT")); }, [&] { elsewhere("rm c2/log.dat"); },
       [&] {
         EXPECT_FALSE(files.exists("\\C2\\LOG.DAT"));
         EXPECT_EQ(contentOf(files, "\\C2\\LOG.DAT"), "");  // created anew, as spelled
         EXPECT_TRUE(tree.has("c2/LOG.DAT"));
       }},
      {"renamed to another letter case by another process", [&] { tree.file("c3/log.dat", "old"); },
       [&] { EXPECT_EQ(contentOf(files, "\\C3\\LOG.DAT"), "old"); },
       [&] { elsewhere("mv c3/log.dat c3/Log.Dat"); },
       [&] {
         EXPECT_EQ(files.hostPathOf("\\C3\\LOG.DAT"), (tree / "c3/Log.Dat").string());
         EXPECT_EQ(contentOf(files, "\\C3\\LOG.DAT"), "old");
         EXPECT_FALSE(tree.has("c3/LOG.DAT"));
       }},
      {"renamed away and another renamed in by another process",
       [&] {
         tree.file("c4/a.dat", "first");
         tree.file("c4/b.tmp", "second");
       },
       [&] { EXPECT_EQ(contentOf(files, "\\C4\\A.DAT"), "first"); },
       [&] { elsewhere("mv c4/a.dat c4/a.old && mv c4/b.tmp c4/A.dat"); },
       [&] { EXPECT_EQ(contentOf(files, "\\C4\\A.DAT"), "second"); }},
      {"created by this process in another letter case", [&] { tree.dir("c5"); },
       [&] { EXPECT_FALSE(files.exists("\\C5\\NEW.IDX")); },
       [&] {
         auto file = files.openRecords("\\C5\\New.Idx", 2);
         file->write(1, Bytes{7, 0});
         file->close();
       },
       [&] {
         EXPECT_TRUE(files.exists("\\C5\\NEW.IDX"));
         EXPECT_EQ(contentOf(files, "\\c5\\new.idx"), std::string("\x07\0", 2));
         EXPECT_FALSE(tree.has("c5/new.idx"));
       }},
      {"the exact spelling appears beside another case", [&] { tree.file("c6/data", "lower"); },
       [&] { EXPECT_EQ(contentOf(files, "\\C6\\DATA"), "lower"); },
       [&] { elsewhere("printf upper > c6/DATA"); },
       [&] {
         EXPECT_EQ(contentOf(files, "\\C6\\DATA"), "upper");
         EXPECT_EQ(contentOf(files, "\\C6\\data"), "lower");
         EXPECT_EQ(contentOf(files, "\\C6\\Data"), "upper");  // the first in name order
       }},
      {"a directory replaced by a file", [&] { tree.file("c7/sub/rec.dat", "r"); },
       [&] {
         EXPECT_TRUE(files.exists("\\C7\\SUB\\REC.DAT"));
         EXPECT_TRUE(files.exists("\\c7\\sub\\rec.dat"));
       },
       [&] { elsewhere("rm -r c7/sub && printf file > c7/sub"); },
       [&] {
         EXPECT_FALSE(files.exists("\\C7\\SUB\\REC.DAT"));
         EXPECT_FALSE(files.exists("\\c7\\sub\\rec.dat"));
         EXPECT_EQ(codeOf([&] { files.openRecords("\\C7\\SUB\\REC.DAT", 2); }),
                   ErrorCode::kPathNotFound);
         EXPECT_TRUE(files.exists("\\C7\\SUB"));
       }},
      {"a file replaced by a directory", [&] { tree.file("c8/rec.dat", "r"); },
       [&] { EXPECT_TRUE(files.exists("\\C8\\REC.DAT")); },
       [&] { elsewhere("rm c8/rec.dat && mkdir c8/rec.dat"); },
       [&] {
         EXPECT_TRUE(files.exists("\\C8\\REC.DAT"));  // a name that is there
         EXPECT_EQ(codeOf([&] { files.openRecords("\\C8\\REC.DAT", 2); }),
                   ErrorCode::kPermissionDenied);
       }},
      // Last: it changes the current directory, whose listing the others keep.
      {"drive C: mapped elsewhere by another process, between a test and an open",
       [&] {
         tree.file("NV/X.DAT", "here");
         tree.file("cdrive/NV/X.DAT", "mapped");
       },
       [&] { EXPECT_TRUE(files.exists("\\NV\\X.DAT")); },
       [&] { elsewhere("mkdir DosDevices && ln -s ../cdrive DosDevices/C:"); },
       [&] { EXPECT_EQ(contentOf(files, "\\NV\\X.DAT"), "mapped"); }},
  };
  for (const Change& c : changes) c.setUp();
  // Every directory older than a listing needs to be kept, so that the lookups below use kept
  // listings.
  std::this_thread::sleep_for(DirectoryNames::kFineSettle + std::chrono::milliseconds(200));
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.before();
    c.change();
    c.after();
  }
}

// Descriptors this process holds open now.
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST_F(HostFiles, DataDirectoryIsHeldOnlyWhileTheLockIsHeldAndOthersFilesAreSeen) {
  tree.file("NV/FILE/RECORD.IDX", "");
  auto elsewhere = [&](const std::string& command) {
    const std::string line = "cd '" + tree.root().string() + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  };
  auto lock = [&] {
    LockResult held =
        files.lockFile("\\NV\\FILE\\RECORD.IDX", LockMode::kExclusive, std::chrono::seconds(0));
    EXPECT_EQ(held.status, LockResult::Status::kHeld);
    return held;
  };
  const std::size_t before = openDescriptors();
  {
    const LockResult held = lock();
    EXPECT_EQ(openDescriptors(), before + 2);  // the lock's file and its directory
    EXPECT_FALSE(files.exists("\\NV\\FILE\\A.IDX"));
  }
  EXPECT_EQ(openDescriptors(), before);

  // Created by another process, in another letter case, while no lock is held.
  elsewhere("printf new > NV/FILE/a.idx");
  {
    const LockResult held = lock();
    EXPECT_TRUE(files.exists("\\NV\\FILE\\A.IDX"));
    EXPECT_EQ(contentOf(files, "\\NV\\FILE\\A.IDX"), "new");
  }
  EXPECT_EQ(openDescriptors(), before);

  // The whole directory replaced while no lock is held: the next lock reaches the new one.
  elsewhere(
      "mv NV/FILE NV/OLD && mkdir NV/FILE && cp NV/OLD/RECORD.IDX NV/FILE/ && "
      "printf fresh > NV/FILE/A.IDX");
  {
    const LockResult held = lock();
    EXPECT_EQ(contentOf(files, "\\NV\\FILE\\A.IDX"), "fresh");
    EXPECT_EQ(contentOf(files, "\\NV\\FILE\\a.idx"), "fresh");  // the old a.idx went with NV/OLD
    EXPECT_FALSE(tree.has("NV/FILE/a.idx"));
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace acdir
