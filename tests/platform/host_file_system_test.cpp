// The host file system: record files (zero bytes past the end, writes lengthening the file),
// names found without regard to case and created as spelled, existence, text files, pattern
// deletion and the error codes of host failures.
#include "platform/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/error_code.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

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
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  tree.dir("ro");
  ::chmod((tree / "ro").c_str(), 0555);
  EXPECT_EQ(codeOf([&] { files.openRecords("\\RO\\X.DAT", 2); }), ErrorCode::kPermissionDenied);
  EXPECT_EQ(codeOf([&] { files.writeText("\\RO\\X.TXT", "x"); }), ErrorCode::kPermissionDenied);
  ::chmod((tree / "ro").c_str(), 0755);
}

TEST_F(HostFiles, DiskFullOnTheWayToTheDisk) {
  // /dev/full takes the open and refuses every write with ENOSPC.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  tree.link("dosdevices/x:", tree / "x");
  tree.link("x/FULL.DAT", "/dev/full");
  auto file = files.openRecords("X:\\FULL.DAT", 4);
  EXPECT_EQ(codeOf([&] { file->write(1, bytesOf("ABCD")); }), ErrorCode::kDiskFull);
  file->close();
  EXPECT_EQ(codeOf([&] { files.writeText("X:\\full.dat", "text"); }), ErrorCode::kDiskFull);
}

TEST_F(HostFiles, ExistsOnlyForReadableFiles) {
  tree.file("nv/aircraft.dat", "x");
  tree.link("dangling", tree / "gone");
  EXPECT_TRUE(files.exists("\\NV\\AIRCRAFT.DAT"));
  EXPECT_TRUE(files.exists("c:nv\\Aircraft.Dat"));
  EXPECT_FALSE(files.exists("\\NV\\RECORD.IDX"));
  EXPECT_FALSE(files.exists("\\NV"));
  EXPECT_FALSE(files.exists("\\NV\\"));
  EXPECT_FALSE(files.exists("DANGLING"));
  EXPECT_FALSE(files.exists("B:\\X"));
  EXPECT_FALSE(files.exists("\\NONE\\X"));
  EXPECT_FALSE(files.exists("NV/AIRCRAFT.DAT"));
  EXPECT_FALSE(files.exists("*.DAT"));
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

TEST_F(HostFiles, HostPathOfExistingFilesOnly) {
  tree.file("nv/NV.EXE");
  EXPECT_EQ(files.hostPathOf("\\NV\\nv.exe"), (tree / "nv/NV.EXE").string());
  EXPECT_EQ(files.hostPathOf("\\NV\\NONE.EXE"), std::nullopt);
  EXPECT_EQ(files.hostPathOf("\\NV"), std::nullopt);
  EXPECT_EQ(files.hostPathOf("B:\\NV.EXE"), std::nullopt);
  EXPECT_EQ(files.currentDrive(), 'C');
}

}  // namespace
}  // namespace acdir
