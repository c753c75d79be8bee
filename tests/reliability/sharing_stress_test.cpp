// Several programs on one directory at once: the built acdir-import and acdir-check --repair,
// and the program itself (the real record screens on the headless backend) in child processes,
// storing, renaming and deleting with disjoint and with the same record numbers. After every
// trial the database must hold every committed row whole and findable under its letter, no two
// numbers on one position, and acdir-check must find nothing.
//
// Short runs here; ACDIR_RELIABILITY_FULL=1 (make reliability-full) runs the full trials: 20
// pairs of imports of 400 rows each, 100 pairs of program copies saving at the same moment (and
// 100 with the same numbers), 3 repairs during an import. The figures are printed as
// "[figures]" lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/database_image.h"
#include "platform/key_codes.h"
#include "records/work_with.h"
#include "shell/start_program.h"
#include "tests/records/record_fixture.h"
#include "tests/reliability/operation_runs.h"
#include "tests/reliability/reliability_database.h"
#include "tools/csv.h"
#include "tools/record_csv.h"
#include "tools/tool_database.h"

extern char** environ;

namespace acdir::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A name of 13 characters filed under a letter that changes with the number and `tag`.
std::string planeName(int number, char tag = 'A') {
  char text[16];
  std::snprintf(text, sizeof text, "%cPLANE %04d %c", 'A' + (number * 7 + tag) % 26, number, tag);
  return text;
}

// The number → acceptable names of the rows committed so far.
using Expected = std::map<int, std::set<std::string>>;

struct SharedDatabase {
  SharedDatabase() {
    static const TempDir& kTemplate = []() -> const TempDir& {
      static TempDir copy;
      DataScenario s;
      EXPECT_EQ(s.install(), RunEnd::kReturned);  // SKYHAWK N1190F under 2
      fs::copy(s.hostPath(DataScenario::kDataDir), copy.path());
      return copy;
    }();
    fs::copy(kTemplate.path(), dir.path());
    expected[2] = {"SKYHAWK N1190F"};
  }
  fs::path path() const { return dir.path(); }

  // An import file of the given numbers, named with `tag`.
  std::string csv(const std::vector<int>& numbers, char tag) const {
    std::string text = csvRecord(csvHeader());
    for (int n : numbers)
      text += std::to_string(n) + "," + planeName(n, tag) + ",1" + std::string(18, ',') + "\r\n";
    const fs::path file = files.path() / (std::string("rows-") + tag + ".csv");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return file.string();
  }

  // Every committed row whole and findable under its letter (and no deleted number anywhere),
  // no two numbers on one position, acdir-check clean.
  void expectWhole(const std::string& trial) const {
    SCOPED_TRACE(trial);
    const CheckRun check = runAcdirCheck(dir.path());
    EXPECT_EQ(check.status, 0) << check.out;
    ToolDatabase database(dir.path());
    const Contents c = contentsOf(readDatabaseImage(database.state(), database.files()));
    for (const auto& [number, names] : expected) {
      auto record = c.records.find(number);
      ASSERT_NE(record, c.records.end()) << "record number " << number << " lost";
      const std::string name =
          trimText(fieldValue(record->second, field::kAircraftName), Trim::kBoth);
      EXPECT_TRUE(names.count(name)) << number << " holds " << name;
      for (const auto& [file, entries] : c.filed) {
        const bool own = !name.empty() && file == std::string(1, name[0]) + ".IDX";
        EXPECT_EQ(entries.count(number), own ? 1u : 0u) << number << " in " << file;
      }
    }
    for (int number : deleted) {
      EXPECT_EQ(c.records.count(number), 0u) << number << " not deleted";
      for (const auto& [file, entries] : c.filed) EXPECT_EQ(entries.count(number), 0u) << file;
    }
  }

  TempDir dir;
  TempDir files;
  Expected expected;
  std::set<int> deleted;
};

// A tool run as a child process, its output to a file.
struct ToolChild {
  ToolChild(const char* binary, std::vector<std::string> args, const fs::path& output) {
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  int wait() {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid = -1;
};

// The program in a child process: the record screens on the headless backend, its data
// directory C:\NV\AIRCRAFT\ a link to the shared one. It works through `keys` once the parent
// says go, and exits 0 when the screens came back with no disk fault.
class ProgramChild {
 public:
  ProgramChild(const fs::path& shared, const std::vector<std::string>& keys, int go) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    int status = 3;
    {
      Scenario s;
      fs::create_directories(s.hostPath("NV"));
      fs::create_directory_symlink(shared, s.hostPath("NV/AIRCRAFT"));
      buildLockTexts(s.p());
      for (const std::string& k : keys) {
        if (k.empty()) {
          s.backend.pushDelay(50ms);  // so that the editor's drop of typed-ahead keys finds none
        } else {
          s.backend.pushKey(k);
        }
      }
      s.backend.pushKey(keys::kEscape);
      char byte = 0;
      if (::read(go, &byte, 1) == 1) {
        const RunEnd end = s.run([&] { workWithRecords(s.p(), s.p().records); });
        status = end == RunEnd::kReturned && s.p().error.errorCode == 0 ? 0 : 1;
      }
    }
    ::_exit(status);
  }
  int wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// Keys: an empty key is a pause before the next.
std::vector<std::string> line(const std::string& text) {
  return typed(text) + std::vector<std::string>{keys::kEnter};
}
std::vector<std::string> editedFields(const std::string& name) {
  std::vector<std::string> k{""};
  k = k + line(name);
  for (int i = 0; i < 19; ++i) k = k + std::vector<std::string>{"", keys::kEnter};
  return k + std::vector<std::string>{keys::kF1};
}
std::vector<std::string> addKeys(int number, const std::string& name) {
  return std::vector<std::string>{keys::kF2} + line(std::to_string(number)) + editedFields(name);
}
std::vector<std::string> renameKeys(int number, const std::string& name) {
  return std::vector<std::string>{keys::kF1} + line(std::to_string(number)) + editedFields(name);
}
std::vector<std::string> deleteKeys(int number) {
  return std::vector<std::string>{keys::kF3} + line(std::to_string(number)) +
         std::vector<std::string>{"Y"};
}

// A pipe whose write end lets every waiting child go at once.
struct StartingGun {
  StartingGun() { EXPECT_EQ(::pipe(fds), 0); }
  ~StartingGun() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void fire(int children) {
    const std::string bytes(static_cast<std::size_t>(children), 'g');
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(children));
  }
  int fds[2];
};

std::vector<int> numbersFrom(int first, int count, int step) {
  std::vector<int> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(first + i * step);
  return numbers;
}

int trials(int shortRun, int fullRun) {
  return fullRuns() ? fullRun : shortRun;
}

// The failures of the running test so far, to count the trials that ended clean.
int failuresSoFar() {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    failures += result->GetTestPartResult(i).failed();
  return failures;
}

TEST(SharingStress, TwoImportsAtOnceLoseNothing) {
  const int rows = fullRuns() ? 400 : 150;
  const int count = trials(2, 20);
  int clean = 0;
  for (int trial = 1; trial <= count; ++trial) {
    const int failed = failuresSoFar();
    SharedDatabase d;
    const std::vector<int> even = numbersFrom(100, rows, 2);
    const std::vector<int> odd = numbersFrom(101, rows, 2);
    ToolChild a(ACDIR_IMPORT_BINARY, {d.path().string(), "--input", d.csv(even, 'A')},
                d.files.path() / "a.out");
    ToolChild b(ACDIR_IMPORT_BINARY, {d.path().string(), "--input", d.csv(odd, 'B')},
                d.files.path() / "b.out");
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    for (int n : even) d.expected[n] = {planeName(n, 'A')};
    for (int n : odd) d.expected[n] = {planeName(n, 'B')};
    d.expectWhole("import pair " + std::to_string(trial));
    clean += failuresSoFar() == failed;
  }
  std::printf("[figures] two imports of %d rows at once: %d trials, %d clean\n", rows, count,
              clean);
}

// Two copies of the program saving an ADD at the same moment: disjoint numbers, then the same
// number with different names (the last save wins, whole).
TEST(SharingStress, TwoProgramsSavingAtTheSameMomentLoseNothing) {
  for (bool sameNumber : {false, true}) {
    const int pairs = trials(5, 100);
    SharedDatabase d;
    int clean = 0;
    for (int pair = 1; pair <= pairs; ++pair) {
      const int failed = failuresSoFar();
      const int first = 1000 + pair * 2;
      const int second = sameNumber ? first : first + 1;
      StartingGun gun;
      ProgramChild a(d.path(), addKeys(first, planeName(first, 'A')), gun.fds[0]);
      ProgramChild b(d.path(), addKeys(second, planeName(second, 'B')), gun.fds[0]);
      gun.fire(2);
      EXPECT_EQ(a.wait(), 0);
      EXPECT_EQ(b.wait(), 0);
      if (sameNumber) {
        d.expected[first] = {planeName(first, 'A'), planeName(first, 'B')};
      } else {
        d.expected[first] = {planeName(first, 'A')};
        d.expected[second] = {planeName(second, 'B')};
      }
      d.expectWhole((sameNumber ? "same number, pair " : "pair ") + std::to_string(pair));
      clean += failuresSoFar() == failed;
    }
    std::printf("[figures] two program copies saving an ADD at once (%s): %d pairs, %d clean\n",
                sameNumber ? "same number" : "disjoint numbers", pairs, clean);
  }
}

TEST(SharingStress, ARepairDuringAnImportWritesBackNoStalePicture) {
  const int rows = 400;
  const int count = trials(1, 3);
  int clean = 0;
  for (int trial = 1; trial <= count; ++trial) {
    const int failed = failuresSoFar();
    SharedDatabase d;
    // A fault for the repair to mend: a letter entry naming a free number.
    d.dir.file("Q.IDX", int16s({2, 77}));  // the fresh Q.IDX holds only its header
    const std::vector<int> numbers = numbersFrom(200, rows, 1);
    ToolChild import(ACDIR_IMPORT_BINARY, {d.path().string(), "--input", d.csv(numbers, 'C')},
                     d.files.path() / "import.out");
    ::usleep(static_cast<useconds_t>(5'000 + trial * 10'000));  // well inside the import
    ToolChild repair(ACDIR_CHECK_BINARY, {d.path().string(), "--repair"},
                     d.files.path() / "repair.out");
    EXPECT_EQ(import.wait(), 0);
    EXPECT_EQ(repair.wait(), 1);  // it found and repaired the fault
    for (int n : numbers) d.expected[n] = {planeName(n, 'C')};
    d.expectWhole("repair during import " + std::to_string(trial));
    clean += failuresSoFar() == failed;
  }
  std::printf("[figures] acdir-check --repair during an import of %d rows: %d trials, %d clean\n",
              rows, count, clean);
}

// The program renames and deletes records while an import stores others and renames some of
// the same records (--replace).
TEST(SharingStress, RenamesAndDeletesDuringAnImportKeepEveryRecordFindable) {
  SharedDatabase d;
  const std::vector<int> base = numbersFrom(300, 12, 1);
  ToolChild seed(ACDIR_IMPORT_BINARY, {d.path().string(), "--input", d.csv(base, 'D')},
                 d.files.path() / "seed.out");
  ASSERT_EQ(seed.wait(), 0);
  std::vector<std::string> keys;
  for (int i = 0; i < 6; ++i) keys = keys + renameKeys(300 + i, planeName(300 + i, 'E'));
  for (int i = 6; i < 9; ++i) keys = keys + deleteKeys(300 + i);
  std::vector<int> replaced = {303, 304, 305, 309, 310};
  const std::vector<int> added = numbersFrom(400, 150, 1);
  std::vector<int> imported = replaced;
  imported.insert(imported.end(), added.begin(), added.end());
  StartingGun gun;
  ProgramChild program(d.path(), keys, gun.fds[0]);
  ToolChild import(ACDIR_IMPORT_BINARY,
                   {d.path().string(), "--input", d.csv(imported, 'F'), "--replace"},
                   d.files.path() / "import.out");
  gun.fire(1);
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(import.wait(), 0);
  for (int n : base) d.expected[n] = {planeName(n, 'D')};
  for (int i = 0; i < 6; ++i) d.expected[300 + i].insert(planeName(300 + i, 'E'));
  for (int n : replaced) d.expected[n].insert(planeName(n, 'F'));
  for (int n : added) d.expected[n] = {planeName(n, 'F')};
  for (int n : {306, 307, 308}) {
    d.expected.erase(n);
    d.deleted.insert(n);
  }
  d.expectWhole("renames and deletes during an import");
}

}  // namespace
}  // namespace acdir::testing
