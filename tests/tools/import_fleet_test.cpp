// acdir-import on fleet files as they come: --install making a database as INSTALL makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/tools_fixture.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir::testing {
namespace {

ToolRun importCsv(const std::vector<std::string>& args) { return runTool(runImport, args); }

// Every file of a directory with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return all;
}

TEST(ImportInstall, MakesExactlyTheFilesOfInstallThenImports) {
  DataScenario installed;
  ASSERT_EQ(installed.install(), RunEnd::kReturned);
  const std::map<std::string, std::string> expected =
      filesIn(installed.hostPath(DataScenario::kDataDir));
  ASSERT_EQ(expected.size(), 28u) << "RECORD.IDX, AIRCRAFT.DAT and A.IDX to Z.IDX";

  TempDir t;
  t.file("empty.csv", "");
  // An empty input, and a directory that is not there yet (its parent is).
  const ToolRun empty = importCsv({(t / "db").string(), "--install", (t / "empty.csv").string()});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(filesIn(t / "db"), expected);

  t.dir("db2");
  t.file("two.csv", "aircraftName\r\nCESSNA 150\r\n");
  const ToolRun two = importCsv({(t / "db2").string(), "--install", (t / "two.csv").string()});
  EXPECT_EQ(two.status, 0) << two.err;
  std::map<std::string, std::string> withRow = filesIn(t / "db2");
  EXPECT_EQ(withRow["RECORD.IDX"].substr(0, 6), std::string("\x03\x00\x02\x00\x03\x00", 6));
  EXPECT_EQ(withRow["AIRCRAFT.DAT"].size(), 3u * 236);
  EXPECT_EQ(withRow["S.IDX"], expected.at("S.IDX")) << "the sample stays as INSTALL filed it";
}

TEST(ImportInstall, RefusesADirectoryHoldingAnyDatabaseFileAndABadInputInstallsNothing) {
  TempDir t;
  t.file("rows.csv", "aircraftName\r\nCESSNA 150\r\n");
  const std::vector<std::pair<std::string, std::string>> held = {
      {"RECORD.IDX", "RECORD.IDX"}, {"aircraft.dat", "AIRCRAFT.DAT"}, {"Q.IDX", "Q.IDX"}};
  for (const auto& [file, named] : held) {
    SCOPED_TRACE(file);
    const std::string dir = (t / ("db-" + file)).string();
    t.file("db-" + file + "/" + file, "x");
    const ToolRun run = importCsv({dir, "--install", (t / "rows.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("holds a database already (" + named + ")"), std::string::npos)
        << run.err;
    EXPECT_EQ(filesIn(dir).size(), 1u);
  }
  t.file("bad.csv", "colour\r\nred\r\n");
  const ToolRun bad = importCsv({(t / "db3").string(), "--install", (t / "bad.csv").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(filesIn(t / "db3").empty()) << "the input is checked before anything is written";
  const ToolRun dry =
      importCsv({(t / "db3").string(), "--install", "--dry-run", (t / "rows.csv").string()});
  EXPECT_EQ(dry.status, 2);
}

}  // namespace
}  // namespace acdir::testing
