// DOS path mapping: drives from dosdevices/, C: defaulting to the current directory, logical
// "." and "..", forward slashes, case-insensitive lookup, names that cannot be, DOS name
// patterns and errno mapping.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using testing::TempDir;

// A row is read in one of two ways. With an empty host, check() compares only the error and
// ignores exists; otherwise it compares host and exists, and a DosError from resolve fails the
// test.
struct MappingCase {
  std::string dosPath;
  // "." stands for the root of the tree itself, since the empty string already marks an error.
  std::string host;  // expected path relative to the tree; empty when an error is expected
  bool exists;
  ErrorCode error;
};

// GoogleTest builds a new fixture for every test, so a test may add drive entries without changing
// what the others see. The constructor makes no entry for C:, which the first test relies on.
class DosPathMapping : public ::testing::Test {
 protected:
  DosPathMapping() {
    // The directories are in lower case while most rows ask in upper case, so a row passes only if
    // the lookup ignores case and returns the host's spelling.
    tree.file("nv/aircraft/aircraft.dat", "x");
    tree.file("NVPARM.OVL", "p");
    tree.file("floppy/DATA.TXT", "d");
    tree.dir("ddrive");
    // These two names differ only in case, so the host file system must tell cases apart. "DATA"
    // sorts before "Data" because 'A' (0x41) is less than 'a' (0x61), which is why a request for
    // "data" is expected to reach DATA.
    tree.file("twice/DATA", "upper");
    tree.file("twice/Data", "mixed");
    tree.link("dosdevices/a:", tree / "floppy");
    tree.link("dosdevices/D:", tree / "ddrive");    // entry name in upper case
    tree.link("dosdevices/e:", tree / "nowhere");   // dangling: not ready
    tree.file("dosdevices/f:", "not a directory");  // not a directory: not ready
  }

  void check(const DosPathMapper& mapper, const MappingCase& c) {
    SCOPED_TRACE(c.dosPath);
    if (c.host.empty()) {
      try {
        mapper.resolve(c.dosPath);
        // Reached only when resolve returns. The catch below takes DosError alone; an exception of
        // another type leaves check() and fails the whole test.
        ADD_FAILURE() << "expected error " << static_cast<int>(c.error);
      } catch (const DosError& e) {
        EXPECT_EQ(e.code(), c.error);
      }
      return;
    }
    HostLocation location = mapper.resolve(c.dosPath);
    // Drive roots stay reached through their dosdevices entries; compare where they lead.
    EXPECT_EQ(std::filesystem::weakly_canonical(location.path()),
              c.host == "." ? tree.root() : tree / c.host);
    EXPECT_EQ(location.exists, c.exists);
  }

  TempDir tree;
};

// Fills the error field of rows that expect a location; check() does not read it there.
constexpr ErrorCode kOk = ErrorCode::kNone;

// The tree's root is both the root of C: and its current directory here, so "C:NV" and "\NV" lead
// to the same place. In "\NV\..\..\..\NewFile.Dat" the first ".." returns to the root and the
// other two stay there; the missing file keeps the spelling asked for. Rows with a zero byte give
// the string's length, because construction from a plain literal would stop at that byte.
TEST_F(DosPathMapping, WithoutCEntryDriveCIsTheCurrentDirectory) {
  const MappingCase cases[] = {
      {"NVPARM.OVL", "NVPARM.OVL", true, kOk},
      {"nvparm.ovl", "NVPARM.OVL", true, kOk},
      {"\\NV\\AIRCRAFT\\AIRCRAFT.DAT", "nv/aircraft/aircraft.dat", true, kOk},
      {"c:\\Nv\\aircraft\\RECORD.IDX", "nv/aircraft/RECORD.IDX", false, kOk},
      {"C:NV\\AIRCRAFT\\", "nv/aircraft", true, kOk},
      {"C:", ".", true, kOk},
      {"\\", ".", true, kOk},
      {"C:\\NV\\\\AIRCRAFT\\aircraft.dat", "nv/aircraft/aircraft.dat", true, kOk},
      {"\\NV\\..\\..\\..\\NewFile.Dat", "NewFile.Dat", false, kOk},
      {"..\\..\\NVPARM.OVL", "NVPARM.OVL", true, kOk},
      {"NV\\.\\AIRCRAFT\\..\\AIRCRAFT\\AIRCRAFT.DAT", "nv/aircraft/aircraft.dat", true, kOk},
      {"NV\\AIRCRAFT\\..", "nv", true, kOk},
      {"\\TWICE\\DATA", "twice/DATA", true, kOk},  // the exact spelling wins
      {"\\TWICE\\Data", "twice/Data", true, kOk},
      {"\\TWICE\\data", "twice/DATA", true, kOk},  // otherwise the first in name order
      {"A:\\DATA.TXT", "floppy/DATA.TXT", true, kOk},
      {"a:data.txt", "floppy/DATA.TXT", true, kOk},
      {"A:\\..\\NVPARM.OVL", "floppy/NVPARM.OVL", false, kOk},  // ".." never leaves the drive
      {"d:\\x", "ddrive/x", false, kOk},
      {"B:\\X", "", false, ErrorCode::kDiskNotReady},
      {"E:\\X", "", false, ErrorCode::kDiskNotReady},
      {"F:\\X", "", false, ErrorCode::kDiskNotReady},
      {"\\MISSING\\X", "", false, ErrorCode::kPathNotFound},
      {"\\NV\\AIRCRAFT\\AIRCRAFT.DAT\\X", "", false, ErrorCode::kPathNotFound},
      // A forward slash separates as a backslash does.
      {"\\NV/..\\NVPARM.OVL", "NVPARM.OVL", true, kOk},
      {"c:/nv/aircraft/", "nv/aircraft", true, kOk},
      {"C:/NV/AIRCRAFT\\AIRCRAFT.DAT", "nv/aircraft/aircraft.dat", true, kOk},
      // A directory part that no directory can have leads nowhere, like a missing directory.
      {"..\\dosdevices\\a:\\DATA.TXT", "", false, ErrorCode::kPathNotFound},
      {"C:\\NV\\N*W\\A.IDX", "", false, ErrorCode::kPathNotFound},
      {"C:\\NV\\NE?\\A.IDX", "", false, ErrorCode::kPathNotFound},
      {"C:\\NV\\NEW:X\\", "", false, ErrorCode::kPathNotFound},
      {"C::\\NV\\A.IDX", "", false, ErrorCode::kPathNotFound},
      {std::string("NV\\A\0B\\A.IDX", 11), "", false, ErrorCode::kPathNotFound},
      {"1:\\X", "", false, ErrorCode::kPathNotFound},
      // In the file name itself the same characters are a bad file name.
      {std::string("NV\\A\0B", 6), "", false, ErrorCode::kBadFileName},
      {"*.IDX", "", false, ErrorCode::kBadFileName},
      {"NV\\A:B", "", false, ErrorCode::kBadFileName},
  };
  // One mapper serves all rows, so each row after the first also runs on whatever state the
  // earlier lookups left in it.
  DosPathMapper mapper(tree.root());
  for (const MappingCase& c : cases) check(mapper, c);
}

// NVPARM.OVL exists in the tree's root but not in cdrive, so expecting it to be missing shows that
// relative names follow the entry as well. "..\..\X" stops at cdrive, the new root of the drive.
TEST_F(DosPathMapping, CEntryMovesDriveCAndItsCurrentDirectory) {
  tree.file("cdrive/NV/Aircraft.dat", "c");
  // The link is in place before the mapper is built, so this test does not cover an entry that
  // appears later.
  tree.link("dosdevices/C:", tree / "cdrive");
  const MappingCase cases[] = {
      {"NVPARM.OVL", "cdrive/NVPARM.OVL", false, kOk},
      {"\\nv\\AIRCRAFT.DAT", "cdrive/NV/Aircraft.dat", true, kOk},
      {"..\\..\\X", "cdrive/X", false, kOk},
      {"C:\\", "cdrive", true, kOk},
  };
  DosPathMapper mapper(tree.root());
  for (const MappingCase& c : cases) check(mapper, c);
}

TEST_F(DosPathMapping, WildcardsOnlyInTheLastComponentWhenAllowed) {
  DosPathMapper mapper(tree.root());
  // The second argument allows a pattern in the last component, which comes back unchanged in name
  // while directory holds the resolved host path. Without it, "*.IDX" is a kBadFileName, as in the
  // table of the first test.
  HostLocation location = mapper.resolve("\\nv\\AIRCRAFT\\*.IDX", true);
  EXPECT_EQ(location.directory, tree / "nv/aircraft");
  EXPECT_EQ(location.name, "*.IDX");
  // Allowing patterns does not extend to directory parts. Only the exception's type is checked
  // here, not its code.
  EXPECT_THROW(mapper.resolve("\\N?\\AIRCRAFT\\*.IDX", true), DosError);
  EXPECT_EQ(mapper.resolve("nv/aircraft/*.IDX", true).directory, tree / "nv/aircraft");
}

TEST(DosNames, HighBytesBecomeTheirCodePage437Glyphs) {
  // The byte 0x84 becomes U+00E4, which is C3 A4 in UTF-8. The hex escapes end correctly only
  // because N is no hex digit; a following letter from A to F would be read as part of the escape.
  EXPECT_EQ(hostNameOf("PL\x84NE"), "PL\xC3\xA4NE");  // 0x84 is a with diaeresis
  EXPECT_EQ(hostNameOf("PLAIN.TXT"), "PLAIN.TXT");
}

// "*" may match nothing, as in "*.IDX" against ".IDX", while "?" does not stretch over the two
// letters of "AB.IDX". A trailing ".*" also accepts a name without a dot, so "NAME.*" matches
// "NAME", but it does not let extra letters through, so "NAMES" fails.
TEST(DosNames, PatternsMatchWithoutRegardToCase) {
  struct {
    const char* pattern;
    const char* name;
    bool matches;
  } const cases[] = {
      {"*.IDX", "A.IDX", true},   {"*.IDX", "b.idx", true},
      {"*.IDX", "A.DAT", false},  {"*.IDX", "A.IDXX", false},
      {"*.IDX", ".IDX", true},    {"?.IDX", "AB.IDX", false},
      {"?.IDX", "z.IDX", true},   {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxx", false}, {"*.*", "README", true},
      {"*.*", "A.B", true},       {"NAME.*", "NAME", true},
      {"NAME.*", "NAMES", false}, {"RECORD.IDX", "record.idx", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name);
    EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " ";
  }
}

TEST(DosErrors, HostErrnoMapsToTheProgramsCodes) {
  struct {
    int errnum;
    // The code the caller wants for ENOENT, which alone cannot tell a missing file from a missing
    // directory. The other rows pass kFileNotFound and expect a different code, so the argument
    // must not override them.
    ErrorCode missing;
    ErrorCode expected;
  } const cases[] = {
      {ENOENT, ErrorCode::kFileNotFound, ErrorCode::kFileNotFound},
      {ENOENT, ErrorCode::kPathNotFound, ErrorCode::kPathNotFound},
      {ENOTDIR, ErrorCode::kFileNotFound, ErrorCode::kPathNotFound},
      {EACCES, ErrorCode::kFileNotFound, ErrorCode::kPermissionDenied},
      {EPERM, ErrorCode::kFileNotFound, ErrorCode::kPermissionDenied},
      {EROFS, ErrorCode::kFileNotFound, ErrorCode::kPermissionDenied},
      {EISDIR, ErrorCode::kFileNotFound, ErrorCode::kPermissionDenied},
      {ENOSPC, ErrorCode::kFileNotFound, ErrorCode::kDiskFull},
      {EDQUOT, ErrorCode::kFileNotFound, ErrorCode::kDiskFull},
      {EIO, ErrorCode::kFileNotFound, ErrorCode::kDiskNotReady},
      {ENAMETOOLONG, ErrorCode::kFileNotFound, ErrorCode::kBadFileName},
      {EMFILE, ErrorCode::kFileNotFound, ErrorCode::kDeviceIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.errnum);
    EXPECT_EQ(errorCodeOfErrno(c.errnum, c.missing), c.expected);
  }
  EXPECT_EQ(classOf(ErrorCode::kDeviceIoError), ErrorClass::kFatal);
}

}  // namespace
}  // namespace acdir
