// The Windows file system: DOS paths as Windows paths or through a directory's drive map, files
// shared with other programs while open, and the database lock on the same bytes as the Linux
// build's, excluding other handles (other programs, other desks) as Windows byte-range locks do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_code.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using testing::TempDir;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Win32Paths, ADirectoryIsDriveCAndItsMapGivesTheOtherDrives) {
  TempDir dir;
  dir.dir("dosdevices/d");
  dir.dir("NV/AIRCRAFT");
  HostFileSystem files(dir.path());
  const std::wstring root = dir.path().wstring();
  struct Case {
    const char* dosPath;
    std::wstring windowsPath;
  };
  const Case cases[] = {
      {"C:\\NV\\AIRCRAFT\\RECORD.IDX", root + L"\\NV\\AIRCRAFT\\RECORD.IDX"},
      {"c:/nv/aircraft/record.idx", root + L"\\nv\\aircraft\\record.idx"},
      {"NV\\AIRCRAFT\\A.IDX", root + L"\\NV\\AIRCRAFT\\A.IDX"},
      {"C:\\..\\..\\NV\\.\\A.IDX", root + L"\\NV\\A.IDX"},  // never above the drive's root
      {"D:\\X.DAT", root + L"\\dosdevices\\d\\X.DAT"},
      {"C:\\\x82T\x90.DAT", root + L"\\\u00e9T\u00c9.DAT"},  // code page 437 letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    bool directory = true;
    EXPECT_EQ(files.windowsPathOf(c.dosPath, false, directory), c.windowsPath);
    EXPECT_FALSE(directory);
  }
  bool directory = false;
  files.windowsPathOf("C:\\NV\\AIRCRAFT\\", false, directory);
  EXPECT_TRUE(directory);
  EXPECT_EQ(files.currentDrive(), 'C');

  struct Refused {
    const char* dosPath;
    ErrorCode code;
  };
  const Refused refused[] = {
      {"E:\\X.DAT", ErrorCode::kDiskNotReady},      // a drive the map has not
      {"C:\\N*\\X.DAT", ErrorCode::kPathNotFound},  // a wildcard in a directory
      {"C:\\NV\\A|B", ErrorCode::kBadFileName},
      {"C:\\NV\\A*.IDX", ErrorCode::kBadFileName},  // a wildcard where a name is needed
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.dosPath);
    try {
      files.windowsPathOf(r.dosPath, false, directory);
      ADD_FAILURE() << "taken";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), r.code);
    }
  }
  EXPECT_FALSE(files.exists("E:\\X.DAT"));
}

TEST(Win32Paths, TheProcessFileSystemTakesWindowsPathsAsTheyAre) {
  HostFileSystem files;
  bool directory = false;
  EXPECT_EQ(files.windowsPathOf("C:\\NV\\AIRCRAFT\\RECORD.IDX", false, directory),
            L"C:\\NV\\AIRCRAFT\\RECORD.IDX");
  EXPECT_EQ(files.windowsPathOf("\\\\SERVER\\SHARE\\NV\\A.IDX", false, directory),
            L"\\\\SERVER\\SHARE\\NV\\A.IDX");
  const std::wstring here = std::filesystem::current_path().wstring();
  EXPECT_EQ(files.windowsPathOf("NVPARM.OVL", false, directory),
            (here.back() == L'\\' ? here : here + L"\\") + L"NVPARM.OVL");
}

TEST(Win32Files, RecordsAreSharedWithOtherProgramsWhileOpenAndNamesMatchInAnyCase) {
  TempDir dir;
  dir.dir("NV");
  HostFileSystem files(dir.path());
  HostFileSystem other(dir.path());
  std::unique_ptr<RecordFile> mine = files.openRecords("C:\\NV\\RECORD.IDX", 2);
  // Another program opens, writes and reads the same file meanwhile.
  std::unique_ptr<RecordFile> theirs = other.openRecords("c:\\nv\\record.idx", 2);
  theirs->write(3, bytes("AB"));
  theirs->close();
  std::vector<std::uint8_t> record(2);
  mine->read(3, record);
  EXPECT_EQ(record, bytes("AB"));
  mine->read(9, record);  // past the end: zeros
  EXPECT_EQ(record, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(mine->size(), 6u);
  mine->close();
  EXPECT_TRUE(files.exists("C:\\nv\\Record.Idx"));
  EXPECT_EQ(dir.read("NV/RECORD.IDX"), std::string("\0\0\0\0AB", 6));

  std::unique_ptr<RecordFile> reading = files.openRecordsToRead("C:\\NV\\RECORD.IDX", 2);
  try {
    reading->write(1, bytes("XY"));
    ADD_FAILURE() << "written through a file opened to read";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kBadFileMode);
  }
  reading->close();

  dir.file("NV/A.IDX", "1");
  dir.file("NV/B.IDX", "2");
  dir.file("NV/KEEP.DAT", "3");
  files.removeMatching("C:\\NV\\*.idx");
  EXPECT_FALSE(dir.has("NV/A.IDX"));
  EXPECT_FALSE(dir.has("NV/RECORD.IDX"));
  EXPECT_TRUE(dir.has("NV/KEEP.DAT"));
  try {
    files.openRecords("C:\\NV\\", 2);  // a directory is no file
    ADD_FAILURE() << "opened";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kPermissionDenied);
  }
}

// The lock through two handles of the file. Wine lets one process's shared lock stand beside
// its own exclusive one on another handle (Windows does not), so between handles of one process
// only exclusive against exclusive is asked here; the lock between programs, Windows and Linux,
// is proven by tests/windows/interplay_test.sh.
class Win32Lock : public ::testing::Test {
 protected:
  void SetUp() override { dir.file("RECORD.IDX", std::string(20, '\0')); }
  TempDir dir;
  HostFileSystem one{dir.path()};
  HostFileSystem two{dir.path()};
  const std::string path = "C:\\RECORD.IDX";
};

TEST_F(Win32Lock, AnExclusiveLockExcludesAnotherForTheWholeLimit) {
  LockResult held = one.lockFile(path, LockMode::kExclusive, milliseconds(1000));
  ASSERT_EQ(held.status, LockResult::Status::kHeld);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(two.lockFile(path, LockMode::kExclusive, milliseconds(300)).status,
            LockResult::Status::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
  EXPECT_EQ(two.lockFile(path, LockMode::kExclusive, milliseconds(0)).status,
            LockResult::Status::kTimedOut);
  held.lock.reset();
  EXPECT_EQ(two.lockFile(path, LockMode::kExclusive, milliseconds(0)).status,
            LockResult::Status::kHeld);
  EXPECT_EQ(one.lockFile("C:\\MISSING.IDX", LockMode::kShared, milliseconds(100)).status,
            LockResult::Status::kNoFile);
}

TEST_F(Win32Lock, AWaiterGetsTheLockWhenItIsReleased) {
  LockResult held = one.lockFile(path, LockMode::kExclusive, milliseconds(1000));
  ASSERT_EQ(held.status, LockResult::Status::kHeld);
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(200));
    held.lock.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  LockResult waited = two.lockFile(path, LockMode::kExclusive, milliseconds(5000));
  const auto took = std::chrono::steady_clock::now() - start;
  releaser.join();
  EXPECT_EQ(waited.status, LockResult::Status::kHeld);
  EXPECT_LT(took, milliseconds(2000));
}

}  // namespace
}  // namespace acdir
