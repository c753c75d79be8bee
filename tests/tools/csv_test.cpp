// CSV in and out: the RFC 4180 reader's edge cases and refusals, a row becoming a record (code
// page 437, the stored form, widths), and acdir-export and acdir-import on a database: the round
// trip through a fresh install, numbers in use, renames, and every row a run skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows fieldsOf(const CsvTable& table) {
  Rows rows;
  for (const CsvRow& r : table.rows) rows.push_back(r.fields);
  return rows;
}

TEST(CsvReader, ReadsRfc4180AndTheCommonVariants) {
  struct Case {
    std::string what;
    std::string text;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"CR LF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF alone, no end on the last line", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"CR alone", "a\rb\r", {{"a"}, {"b"}}},
      {"empty fields", ",,\r\n", {{"", "", ""}}},
      {"a comma in quotes", "\"a,b\",c\r\n", {{"a,b", "c"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\r\n", {{"say \"hi\"", ""}}},
      {"CR LF inside quotes", "\"one\r\ntwo\",x\r\nnext\r\n", {{"one\r\ntwo", "x"}, {"next"}}},
      {"blanks kept", " a , b \r\n", {{" a ", " b "}}},
      {"blank lines skipped", "a\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
      {"a byte order mark dropped", "\xEF\xBB\xBFrecordNumber,x\r\n", {{"recordNumber", "x"}}},
      {"UTF-8 passed through", "\xc3\xa9,\xe2\x82\xac\r\n", {{"\xc3\xa9", "\xe2\x82\xac"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvTable table = readCsv(c.text);
    EXPECT_FALSE(table.error);
    EXPECT_EQ(fieldsOf(table), c.rows);
  }
  const CsvTable counted = readCsv("a\r\n\r\nb\r\n\"c\r\nd\"\r\ne\r\n");
  ASSERT_EQ(counted.rows.size(), 4u);
  EXPECT_EQ(counted.rows[3].row, 4u) << "rows count records, not lines";
}

TEST(CsvReader, RefusesWhatIsNoCsvWithItsRowAndColumn) {
  struct Case {
    std::string what;
    std::string text;
    std::size_t row;
    std::size_t column;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a quote inside an unquoted field", "a,b\r\nc,5\"2\r\n", 2, 2,
       "a double quote inside an unquoted field"},
      {"text after the closing quote", "\"a\"b,c\r\n", 1, 1, "a character after the closing quote"},
      {"a quoted field that never ends", "a\r\nb,\"c\r\nd,e\r\n", 2, 2,
       "a quoted field that never ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvTable table = readCsv(c.text);
    ASSERT_TRUE(table.error);
    EXPECT_EQ(table.error->row, c.row);
    EXPECT_EQ(table.error->column, c.column);
    EXPECT_EQ(table.error->what, c.error);
  }
}

TEST(CsvWriter, QuotesOnlyWhatNeedsItAndReadsBackTheSame) {
  const std::string bom = "\xEF\xBB\xBF";
  const Rows withMark = {{bom + "x", "y"}};
  EXPECT_EQ(fieldsOf(readCsv(csvRecord(withMark[0]))), withMark)
      << "a first field that starts with a byte order mark keeps it";
  const Rows lone = {{""}};
  EXPECT_EQ(fieldsOf(readCsv(csvRecord(lone[0]))), lone) << "a lone empty field is a record";
  const std::vector<std::string> fields = {"plain", "a,b",    "say \"hi\"", "one\r\ntwo",
                                           " lead", "trail ", "",           "\xc3\xa9"};
  const std::string line = csvRecord(fields);
  EXPECT_EQ(line,
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"one\r\ntwo\",\" lead\",\"trail \",,\xc3\xa9\r\n");
  EXPECT_EQ(fieldsOf(readCsv(line)), Rows{fields});
}

// A data row with `number` and the given values in field order; the rest empty.
CsvRow dataRow(std::size_t row, const std::string& number, std::vector<std::string> values) {
  values.resize(kFieldCount);
  CsvRow r{row, {number}};
  r.fields.insert(r.fields.end(), values.begin(), values.end());
  return r;
}

TEST(ImportedRow, TakesTheStoredFormAndRefusesWithRowAndColumn) {
  struct Case {
    std::string what;
    CsvRow row;
    bool truncate;
    std::vector<std::string> problems;
    std::string name;  // the stored name when the row is taken
  };
  const std::vector<Case> cases = {
      {"trimmed and upper-cased", dataRow(5, " 7 ", {"  cessna 150  "}), false, {}, "CESSNA 150"},
      {"letters with accents kept in code page 437",
       dataRow(5, "7", {"\xc3\xa9t\xc3\xa9"}),
       false,
       {},
       "\x82T\x82"},
      {"a character with no code page 437 form",
       dataRow(5, "7", {"", "", "A\xe2\x82\xac"}),
       false,
       {"row 5, column 4 (modelNumber): character 2 \"\xe2\x82\xac\" (U+20AC) has no code page 437 "
        "form"},
       ""},
      {"bytes that are no UTF-8",
       dataRow(6, "7", {"AB\xff"}),
       false,
       {"row 6, column 2 (aircraftName): character 3 is not UTF-8"},
       ""},
      {"a control character",
       dataRow(
           6, "7",
           {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "ONE\r\nTWO"}),
       false,
       {"row 6, column 20 (userNotes): character 4 (U+000D) is a control character"},
       ""},
      {"a value wider than its field",
       dataRow(8, "7", {"", "123"}),
       false,
       {"row 8, column 3 (engines): 3 characters, wider than its 2 (--truncate cuts it)"},
       ""},
      {"a wide value cut with --truncate",
       dataRow(8, "7", {"A VERY LONG AIRCRAFT NAME"}),
       true,
       {},
       "A VERY LONG AIRCRAFT"},
      {"a cut ending in a blank loses it",
       dataRow(8, "7", {"CESSNA 172 SKYHAWK  II"}),
       true,
       {},
       "CESSNA 172 SKYHAWK"},
      {"record number 1",
       dataRow(9, "1", {"X"}),
       false,
       {"row 9, column 1 (recordNumber): \"1\" is no record number (2 to 9999)"},
       ""},
      {"record number 10000",
       dataRow(9, "10000", {"X"}),
       false,
       {"row 9, column 1 (recordNumber): \"10000\" is no record number (2 to 9999)"},
       ""},
      {"a record number that is no number",
       dataRow(9, "7a", {"X"}),
       false,
       {"row 9, column 1 (recordNumber): \"7a\" is no record number (2 to 9999)"},
       ""},
      {"too few fields", CsvRow{4, {"7", "X"}}, false, {"row 4: 2 fields, not 21"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportedRow r = importedRow(c.row, c.truncate);
    EXPECT_EQ(r.problems, c.problems);
    if (c.problems.empty()) {
      EXPECT_EQ(r.recordNumber, 7);
      EXPECT_EQ(fieldValue(r.values, field::kAircraftName), c.name);
    }
    EXPECT_EQ(r.notes.size(), c.truncate ? 1u : 0u);
  }
}

ToolRun exportCsv(const std::vector<std::string>& args) {
  return runTool(runExport, args);
}
ToolRun importCsv(const std::vector<std::string>& args) {
  return runTool(runImport, args);
}

struct CsvDatabase : ToolsDatabase {
  std::string csvPath(const std::string& name) const { return hostPath(name).string(); }
  void writeCsv(const std::string& name, const std::string& text) const {
    writeHostFile(name, text);
  }
  std::string header() const { return csvRecord(csvHeader()); }
};

TEST(CsvCommands, RoundTripThroughAFreshInstallGivesTheSameFile) {
  CsvDatabase d;
  WorkingRecord& w = d.p().workingRecord;
  w.values = {};
  fieldValue(w.values, field::kAircraftName) = "PIPER \"CUB\", J-3";
  fieldValue(w.values, field::kAvionics) =
      "KX155, \xAE"
      "ADF\xAF \x82";                                            // « » é
  fieldValue(w.values, field::kUserNotes) = "\x82\x01\x0d\xff";  // é, glyphs of controls, the mark
  w.recordNumber = 9999;
  w.isNew = 1;
  ASSERT_TRUE(storeNewRecord(d.p()));

  const ToolRun first = exportCsv({d.directory(), "--output", d.csvPath("first.csv")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "acdir-export: 5 records written to " + d.csvPath("first.csv") + "\n");

  DataScenario fresh;
  ASSERT_EQ(fresh.install(), RunEnd::kReturned);
  const std::string freshDir = fresh.hostPath(DataScenario::kDataDir).string();
  const ToolRun imported = importCsv({freshDir, "--input", d.csvPath("first.csv"), "--replace"});
  EXPECT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(imported.out, "acdir-import: 4 records added, 1 replaced, 0 rows skipped\n");

  const ToolRun second = exportCsv({freshDir, "--output", d.csvPath("second.csv")});
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(d.readHostFile("second.csv"), d.readHostFile("first.csv"));
  EXPECT_EQ(runTool(runCheck, {freshDir}).status, 0) << "the imported database checks clean";

  const std::string text = d.readHostFile("first.csv");
  EXPECT_NE(text.find("9999,\"PIPER \"\"CUB\"\", J-3\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"KX155, \xc2\xab"
                      "ADF\xc2\xbb \xc3\xa9\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\xc3\xa9\xe2\x98\xba\xe2\x99\xaa\xc2\xa0"), std::string::npos);
}

TEST(CsvCommands, ImportStoresAsAddDoesAndReportsEveryRowItSkips) {
  CsvDatabase d;
  const std::string rows = d.header() + "6,Cessna 182,1,182Q,,,,CESSNA,,,,,,,,,,,,,\r\n" +
                           "3,CESSNA 150 AGAIN,,,,,,,,,,,,,,,,,,,\r\n" +
                           "7,BEECH \xe2\x82\xac,,,,,,,,,,,,,,,,,,,\r\n" +
                           "8,BONANZA,TWO,,,,,,,,,,,,,,,,,,\r\n" + "9,ZLIN,1\r\n" +
                           "10,ARCHER,1,,,,,PIPER,,,,,,,,,,,,,\r\n";
  d.writeCsv("in.csv", rows);
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(linesOf(run.out),
            (std::vector<std::string>{
                "row 3: record number 3 is in use (--replace rewrites it) -- skipped",
                "row 4, column 2 (aircraftName): character 7 \"\xe2\x82\xac\" (U+20AC) has no code "
                "page 437 form -- skipped",
                "row 5, column 3 (engines): 3 characters, wider than its 2 (--truncate cuts it) -- "
                "skipped",
                "row 6: 3 fields, not 21 -- skipped",
                "acdir-import: 2 records added, 0 replaced, 4 rows skipped"}));
  EXPECT_EQ(d.slot(6), 6);
  EXPECT_EQ(d.slot(10), 7);
  EXPECT_EQ(d.slot(7), 0);
  EXPECT_EQ(d.storedRecord(6).substr(0, 22), "CESSNA 182          1 ");
  EXPECT_EQ(d.storedRecord(3).substr(0, 10), "CESSNA 150") << "a number in use is kept";
  EXPECT_EQ(d.dataFile("C.IDX"), int16s({4, 3, 4, 6}));
  EXPECT_EQ(d.dataFile("A.IDX"), int16s({2, 10}));
  EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
}

TEST(CsvCommands, ReplaceRewritesInPlaceAndMovesTheLetterEntryOfARename) {
  CsvDatabase d;
  d.writeCsv("in.csv", d.header() + "3,PIPER 150,,,,,,,,,,,,,,,,,,,\r\n" +
                           "4,CESSNA 172 RENEWED,1,,,,,,,,,,,,,,,,,,\r\n");
  const auto index = d.dataFile("RECORD.IDX");
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv"), "--replace"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(d.dataFile("RECORD.IDX"), index) << "a replace binds no new position";
  EXPECT_EQ(d.storedRecord(3).substr(0, 9), "PIPER 150");
  EXPECT_EQ(d.storedRecord(4).substr(0, 18), "CESSNA 172 RENEWED");
  EXPECT_EQ(d.dataFile("C.IDX"), int16s({2, 4, 4}));
  EXPECT_EQ(d.dataFile("P.IDX"), int16s({3, 5, 3}));
  EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
}

TEST(CsvCommands, TruncateCutsAndNotes) {
  CsvDatabase d;
  d.writeCsv("in.csv", d.header() + "6,CESSNA 172 SKYHAWK II XP,12345,,,,,,,,,,,,,,,,,,\r\n");
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv"), "--truncate"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesOf(run.out),
            (std::vector<std::string>{
                "row 2, column 2 (aircraftName): 24 characters, wider than its 20, cut to 20",
                "row 2, column 3 (engines): 5 characters, wider than its 2, cut to 2",
                "acdir-import: 1 record added, 0 replaced, 0 rows skipped"}));
  EXPECT_EQ(d.storedRecord(6).substr(0, 22), "CESSNA 172 SKYHAWK I12");
}

TEST(CsvCommands, AFileThatIsNoValidCsvOrLacksTheHeaderStoresNothing) {
  struct Case {
    std::string what;
    std::string text;
    std::string error;
  };
  CsvDatabase d;
  const std::vector<Case> cases = {
      {"a stray quote", d.header() + "6,ONE,,,,,,,,,,,,,,,,,,,\r\n7,TW\"O\r\n",
       "in.csv: row 3, column 2: a double quote inside an unquoted field; nothing was imported"},
      {"no header", "6,ONE,,,,,,,,,,,,,,,,,,,\r\n", "row 1 must be the header row"},
      {"an empty file", "", "row 1 must be the header row"},
  };
  const auto before = d.files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.writeCsv("in.csv", c.text);
    const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(d.files(), before);
  }
}

TEST(CsvCommands, ExportLeavesOutARecordPastTheEndAndWritesToStandardOutput) {
  CsvDatabase d;
  d.setIndex("RECORD.IDX", 7, 40);
  const ToolRun run = exportCsv({d.directory()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("record number 7 left out"), std::string::npos) << run.err;
  const CsvTable table = readCsv(run.out);
  ASSERT_EQ(table.rows.size(), 5u);
  EXPECT_EQ(table.rows[0].fields, csvHeader());
  EXPECT_EQ(table.rows[4].fields[0], "5");
}

TEST(CsvCommands, ExitStatusOfTheWaysARunCannotStart) {
  CsvDatabase d;
  TempDir empty;
  struct Case {
    std::string what;
    ToolCommand command;
    std::vector<std::string> args;
    int status;
    std::string text;  // in standard output for status 0, in standard error otherwise
  };
  const std::vector<Case> cases = {
      {"export --help", runExport, {"--help"}, 0, "usage: acdir-export DIR [--output FILE]"},
      {"import --help",
       runImport,
       {"--help"},
       0,
       "usage: acdir-import DIR --input FILE [--truncate] [--replace]"},
      {"import without --input", runImport, {d.directory()}, 2, "--input FILE is needed"},
      {"import of a file that is not there",
       runImport,
       {d.directory(), "--input", d.csvPath("none.csv")},
       2,
       "cannot read"},
      {"export of no database", runExport, {empty.path().string()}, 2, "holds no database"},
      {"export to a file that cannot be written",
       runExport,
       {d.directory(), "--output", d.csvPath("no/such/dir.csv")},
       2,
       "cannot write"},
      {"export with an unknown option",
       runExport,
       {d.directory(), "--replace"},
       2,
       "unknown option --replace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = runTool(c.command, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.text), std::string::npos)
        << run.out << run.err;
  }
}

TEST(CsvCommands, ADiskFaultStopsTheImportWithNothingHalfStored) {
  CsvDatabase d;
  d.writeCsv("in.csv", d.header() + "6,ONE,,,,,,,,,,,,,,,,,,,\r\n7,TWO,,,,,,,,,,,,,,,,,,,\r\n");
  std::filesystem::remove(d.hostPath("NV/AIRCRAFT/T.IDX"));
  std::filesystem::create_directory(d.hostPath("NV/AIRCRAFT/T.IDX"));
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("row 3: record number 7 could not be stored"), std::string::npos)
      << run.err;
  EXPECT_EQ(d.slot(6), 6) << "the row before the fault is stored";
  EXPECT_EQ(d.slot(7), 0) << "the failed store binds nothing";
}

}  // namespace
}  // namespace acdir::testing
