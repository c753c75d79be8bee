// CSV in and out: the RFC 4180 reader's edge cases and refusals, a row becoming a record (code
// page 437, the stored form, widths), and acdir-export and acdir-import on a database: the round
// trip through a fresh install, numbers in use, renames, and every row a run skips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <tuple>

#include "platform/stream_files.h"
#include "tests/support/unprivileged.h"
#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Leaves out the row numbers the reader attaches, so a table can be compared with plain nested
// lists; the numbers have tests of their own.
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
    // No delimiter is given, so the reader's default, the comma, applies; the second table passes
    // others.
    const CsvTable table = readCsv(c.text);
    EXPECT_FALSE(table.error);
    EXPECT_EQ(fieldsOf(table), c.rows);
  }
  // With another delimiter the comma loses its meaning: "d,e" stays one field without quotes,
  // while the delimiter itself now needs them.
  const std::vector<std::tuple<std::string, char, std::string, Rows>> delimited = {
      {"semicolons", ';', "a;\"b;c\";d,e\r\n", {{"a", "b;c", "d,e"}}},
      {"tabs", '\t', "a\t\"b\tc\"\t\r\n", {{"a", "b\tc", ""}}},
  };
  for (const auto& [what, delimiter, text, rows] : delimited) {
    SCOPED_TRACE(what);
    const CsvTable table = readCsv(text, delimiter);
    EXPECT_FALSE(table.error);
    EXPECT_EQ(fieldsOf(table), rows);
  }
  // The text has six line ends but four records: the blank line is skipped without being counted,
  // and the line break in quotes belongs to the third record. So "e" is row 4.
  const CsvTable counted = readCsv("a\r\n\r\nb\r\n\"c\r\nd\"\r\ne\r\n");
  // An assertion and not an expectation, because the next line reads the fourth row and would go
  // past the end of a shorter table.
  ASSERT_EQ(counted.rows.size(), 4u);
  EXPECT_EQ(counted.rows[3].row, 4u) << "rows count records, not lines";
}

TEST(CsvReader, RefusesWhatIsNoCsvWithItsRowAndColumn) {
  struct Case {
    std::string what;
    std::string text;
    std::size_t row;
    // Counts fields from 1, not characters: in c,5"2 the quote is the fourth character, but the
    // error is in column 2.
    std::size_t column;
    std::string error;
  };
  // The quoted field without an end is reported where it opens, row 2, column 2. The reader
  // notices it at the end of the text, after swallowing "d,e" as well, and that place would not
  // help anyone to find the quote.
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
  // The reader drops a byte order mark at the start of its text. A first field that really starts
  // with those bytes would lose them on the way back, so the writer has to protect it.
  const Rows withMark = {{bom + "x", "y"}};
  EXPECT_EQ(fieldsOf(readCsv(csvRecord(withMark[0]))), withMark)
      << "a first field that starts with a byte order mark keeps it";
  // Written bare, a record of one empty field would be a blank line, which the reader skips. It
  // has to come back as one row with one field.
  const Rows lone = {{""}};
  EXPECT_EQ(fieldsOf(readCsv(csvRecord(lone[0]))), lone) << "a lone empty field is a record";
  const std::vector<std::string> fields = {"plain", "a,b",    "say \"hi\"", "one\r\ntwo",
                                           " lead", "trail ", "",           "\xc3\xa9"};
  const std::string line = csvRecord(fields);
  // Quotes go around a comma, a quote, a line break and a blank at either end. The empty field
  // stays bare here, since the delimiters beside it keep the record from being a blank line, and
  // the two bytes of the accented letter need none either.
  EXPECT_EQ(line,
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"one\r\ntwo\",\" lead\",\"trail \",,\xc3\xa9\r\n");
  EXPECT_EQ(fieldsOf(readCsv(line)), Rows{fields});
}

// The columns of acdir-export's header.
const CsvColumns& exportColumns() {
  // Built on the first call and shared by all later ones. The result of csvColumns is dereferenced
  // without a look at `why`, which relies on the export's own header being accepted.
  static const CsvColumns columns = [] {
    std::string why;
    return *csvColumns(CsvRow{1, csvHeader()}, why);
  }();
  return columns;
}

// A data row with `number` and the given values in field order; the rest empty.
CsvRow dataRow(std::size_t row, const std::string& number, std::vector<std::string> values) {
  // Fills up with empty strings to the full number of fields, so a case names just the leading
  // values it is about. More values than fields would be cut off without a word.
  values.resize(kFieldCount);
  // The record number takes column 1, which moves each value one to the right: the first value
  // (aircraftName) is in column 2 and the nineteenth (userNotes) in column 20, as the expected
  // messages have it.
  CsvRow r{row, {number}};
  r.fields.insert(r.fields.end(), values.begin(), values.end());
  return r;
}

TEST(CsvColumnsOfAHeader, AnyOrderAnySubsetAnyCaseButNoUnknownOrTwice) {
  struct Case {
    std::string what;
    std::vector<std::string> header;
    // One field number for each column, in the order of the header; 0 stands for recordNumber. The
    // header Manufacturer, AIRCRAFTNAME, engines therefore gives 7, 1, 2.
    std::vector<int> fields;  // empty: refused
    std::string why;
  };
  const std::vector<Case> cases = {
      {"the export's header",
       csvHeader(),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       ""},
      {"shuffled, a subset, no record numbers, any case",
       {"Manufacturer", "AIRCRAFTNAME", "engines"},
       {7, 1, 2},
       ""},
      {"an unknown column",
       {"aircraftName", "colour"},
       {},
       "row 1, column 2: \"colour\" is no field name"},
      {"a column named twice",
       {"engines", "aircraftName", "ENGINES"},
       {},
       "row 1, column 3: engines is named twice (first in column 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::optional<CsvColumns> columns = csvColumns(CsvRow{1, c.header}, why);
    // An empty list in the table means that the header must be refused, and then the reason is
    // compared below. For an accepted header `why` has to stay empty.
    EXPECT_EQ(columns.has_value(), !c.fields.empty());
    if (columns) {
      EXPECT_EQ(columns->fieldOf, c.fields);
    }
    EXPECT_EQ(why, c.why);
  }
}

TEST(ImportedRow, TakesTheStoredFormAndRefusesWithRowAndColumn) {
  struct Case {
    std::string what;
    CsvRow row;
    bool truncate;
    std::vector<std::string> problems;
    std::string name;  // the stored name when the row is taken
  };
  // Widths count characters after trimming. "CESSNA 172 SKYHAWK  II" is cut after 20, which leaves
  // two blanks behind the 18 characters of "CESSNA 172 SKYHAWK"; these are trimmed again. In the
  // first case blanks around the number 7 do no harm, while "7a" is refused.
  const std::vector<Case> cases = {
      {"trimmed and upper-cased", dataRow(5, " 7 ", {"  cessna 150  "}), false, {}, "CESSNA 150"},
      {"letters with accents kept in code page 437",
       dataRow(5, "7", {"\xc3\xa9t\xc3\xa9"}),
       false,
       {},
       "\x82T\x82"},
      {"a character with no code page 437 form and no nearest one",
       dataRow(5, "7", {"", "", "A\xf0\x9f\x99\x82"}),
       false,
       {"row 5, column 4 (modelNumber): character 2 \"\xf0\x9f\x99\x82\" (U+1F642) has no code "
        "page 437 form and no nearest form"},
       ""},
      {"bytes that are no UTF-8",
       dataRow(6, "7", {"AB\xff"}),
       false,
       {"row 6, column 2 (aircraftName): character 3 (byte 0xFF) is not UTF-8"},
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
    // The second flag of the form is verbatim, off here, so values are trimmed and upper-cased.
    const ImportedRow r = importedRow(c.row, exportColumns(), ImportForm{c.truncate, false});
    EXPECT_EQ(r.problems, c.problems);
    // Number and name are compared for accepted rows alone; each of those carries the number 7, so
    // one constant serves them all.
    if (c.problems.empty()) {
      EXPECT_EQ(r.recordNumber, 7);
      EXPECT_EQ(fieldValue(r.values, field::kAircraftName), c.name);
    }
    // Every case with truncation on cuts exactly one value and must leave one note about it. The
    // other cases change nothing that the user has to be told.
    EXPECT_EQ(r.notes.size(), c.truncate ? 1u : 0u);
  }
}

TEST(ImportedRow, VerbatimKeepsBlanksAndLetterCaseAndAnEmptyNumberIsLeftToTheStore) {
  std::string why;
  // The name comes before the number here, so the rows below are read by their header and not by
  // the order the export uses.
  const CsvColumns columns = *csvColumns(CsvRow{1, {"aircraftName", "recordNumber"}}, why);
  const ImportedRow verbatim =
      importedRow(CsvRow{2, {"  Cessna 150 ", "7"}}, columns, ImportForm{false, true});
  EXPECT_TRUE(verbatim.problems.empty());
  EXPECT_EQ(fieldValue(verbatim.values, field::kAircraftName), "  Cessna 150 ");
  const ImportedRow cut =
      importedRow(CsvRow{2, {" a very long aircraft name", ""}}, columns, ImportForm{true, true});
  // The leading blank counts towards the 20 characters when it is kept, so the cut falls one
  // letter earlier and "aircraft" loses its t.
  EXPECT_EQ(fieldValue(cut.values, field::kAircraftName), " a very long aircraf");
  EXPECT_EQ(cut.recordNumber, 0) << "an empty number takes the lowest free one when stored";
  // A number of blanks counts as empty, also in the default form.
  EXPECT_EQ(importedRow(CsvRow{2, {"X", " "}}, columns, ImportForm{}).recordNumber, 0);
}

// Runs the export as check() in the tests of acdir-check does: status and both output streams come
// back as one value.
ToolRun exportCsv(const std::vector<std::string>& args) {
  return runTool(runExport, args);
}
// The same for the import. Its summary and its remarks about rows arrive in `err`, because
// standard output is kept for data.
ToolRun importCsv(const std::vector<std::string>& args) {
  return runTool(runImport, args);
}

// A tools database with helpers for CSV files beside it. recordOf goes from the number through its
// slot to the position, which matters once the two differ: after skipped rows, number 10 may be
// stored at position 7.
struct CsvDatabase : ToolsDatabase {
  // The stored bytes of record number `n`.
  std::string recordOf(int n) const { return storedRecord(slot(n)); }
  // A path at the top of the temporary tree, outside NV/AIRCRAFT, as a string to put among the
  // arguments.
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
  // The quotes and the comma in the name force the writer to quote the field and double its
  // quotes; a mistake in either shows up in the second file.
  fieldValue(w.values, field::kAircraftName) = "PIPER \"CUB\", J-3";
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, \xAE would run on into the A, D and F of ADF.
  fieldValue(w.values, field::kAvionics) =
      "KX155, \xAE"
      "ADF\xAF \x82";                                            // « » é
  fieldValue(w.values, field::kUserNotes) = "\x82\x01\x0d\xff";  // é, glyphs of controls, the mark
  w.recordNumber = 9999;
  w.isNew = 1;
  ASSERT_TRUE(storeNewRecord(d.p()));

  const ToolRun first = exportCsv({d.directory(), "--output", d.csvPath("first.csv")});
  ASSERT_EQ(first.status, 0) << first.err;
  // The four records of the fixture and the new one. The message goes to standard error even
  // though the data went to a file.
  EXPECT_EQ(first.err, "acdir-export: 5 records written to " + d.csvPath("first.csv") + "\n");

  for (const bool verbatim : {false, true}) {
    SCOPED_TRACE(verbatim ? "--verbatim" : "the editor's form");
    DataScenario fresh;
    ASSERT_EQ(fresh.install(), RunEnd::kReturned);
    const std::string freshDir = fresh.hostPath(DataScenario::kDataDir).string();
    // A fresh install already holds one of the five numbers, so without --replace that row would
    // be skipped. This is where the 4 added and 1 replaced of the summary come from.
    std::vector<std::string> args{freshDir, "--input", d.csvPath("first.csv"), "--replace"};
    if (verbatim) args.push_back("--verbatim");
    const ToolRun imported = importCsv(args);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err,
              "acdir-import: 4 records added, 1 replaced, 0 identical, 0 duplicates skipped, 0 "
              "rows did not fit, 0 refused\n");
    EXPECT_EQ(imported.out, "") << "standard output carries data only";

    const ToolRun second = exportCsv({freshDir, "--output", d.csvPath("second.csv")});
    ASSERT_EQ(second.status, 0);
    // Equal bytes prove more than equal records: order, quoting and characters all have to survive
    // export, import and export. Both forms give the same file because these values have no
    // lower-case ASCII letters and no blanks at their ends.
    EXPECT_EQ(d.readHostFile("second.csv"), d.readHostFile("first.csv"));
    EXPECT_EQ(runTool(runCheck, {freshDir}).status, 0) << "the imported database checks clean";
  }

  const std::string text = d.readHostFile("first.csv");
  // The checks from here on look at the text itself. The round trip alone would also pass if
  // export and import shared the same wrong conversion.
  EXPECT_NE(text.find("9999,\"PIPER \"\"CUB\"\", J-3\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"KX155, \xc2\xab"
                      "ADF\xc2\xbb \xc3\xa9\""),
            std::string::npos)
      << text;
  // The four stored bytes as UTF-8: 0x82 is the accented e, 0x01 and 0x0D are the pictures code
  // page 437 has for them (U+263A and U+266A) and not control characters, and 0xFF is the no-break
  // space.
  EXPECT_NE(text.find("\xc3\xa9\xe2\x98\xba\xe2\x99\xaa\xc2\xa0"), std::string::npos);
}

TEST(CsvCommands, OnlyVerbatimGivesBackLowerCaseAndLeadingBlanks) {
  CsvDatabase d;
  // Puts a name into the database that an import in its default form would change, so the two
  // forms must now give different results.
  d.store(6, {.name = "  piper lower", .engines = "1"});
  ASSERT_EQ(exportCsv({d.directory(), "--output", d.csvPath("first.csv")}).status, 0);
  for (const bool verbatim : {false, true}) {
    SCOPED_TRACE(verbatim ? "--verbatim" : "the editor's form");
    DataScenario fresh;
    ASSERT_EQ(fresh.install(), RunEnd::kReturned);
    const std::string freshDir = fresh.hostPath(DataScenario::kDataDir).string();
    std::vector<std::string> args{freshDir, d.csvPath("first.csv"), "--replace"};
    if (verbatim) args.push_back("--verbatim");
    ASSERT_EQ(importCsv(args).status, 0);
    const ToolRun second = exportCsv({freshDir});
    // The files have to be equal with --verbatim and different without it; the comparison is
    // tested against the flag itself. In the export the kept leading blanks are also the reason
    // for the quotes around the name.
    EXPECT_EQ(second.out == d.readHostFile("first.csv"), verbatim);
    EXPECT_NE(second.out.find(verbatim ? "6,\"  piper lower\"" : "6,PIPER LOWER"),
              std::string::npos)
        << second.out;
  }
}

TEST(CsvCommands, ImportStoresAsAddDoesAndReportsEveryRowItSkips) {
  CsvDatabase d;
  // Rows count from the header, so number 6 is in row 2 and number 10 in row 7. Between these two
  // good rows lie four that must be skipped, each for another reason: a number in use, a character
  // that cannot be stored, a value too wide and too few fields.
  const std::string rows = d.header() + "6,Cessna 182,1,182Q,,,,CESSNA,,,,,,,,,,,,,\r\n" +
                           "3,CESSNA 150 AGAIN,,,,,,,,,,,,,,,,,,,\r\n" +
                           "7,BEECH \xf0\x9f\x99\x82,,,,,,,,,,,,,,,,,,,\r\n" +
                           "8,BONANZA,TWO,,,,,,,,,,,,,,,,,,\r\n" + "9,ZLIN,1\r\n" +
                           "10,ARCHER,1,,,,,PIPER,,,,,,,,,,,,,\r\n";
  d.writeCsv("in.csv", rows);
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{
                "row 3: record number 3 is in use (--replace rewrites it) -- skipped",
                "row 4, column 2 (aircraftName): character 7 \"\xf0\x9f\x99\x82\" (U+1F642) has no "
                "code page 437 form and no nearest form -- skipped",
                "row 5, column 3 (engines): 3 characters, wider than its 2 (--truncate cuts it) -- "
                "skipped",
                "row 6: 3 fields, not 21 -- skipped",
                "acdir-import: 2 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 "
                "rows did not fit, 4 refused"}));
  EXPECT_EQ(d.slot(6), 6);
  // Skipped rows use up no position: number 10 gets position 7, directly after number 6 at
  // position 6.
  EXPECT_EQ(d.slot(10), 7);
  EXPECT_EQ(d.slot(7), 0);
  // The name is filled with blanks to 20 characters and the engines to 2, so the first 22 bytes
  // show both fields, with the name in upper case.
  EXPECT_EQ(d.storedRecord(6).substr(0, 22), "CESSNA 182          1 ");
  EXPECT_EQ(d.storedRecord(3).substr(0, 10), "CESSNA 150") << "a number in use is kept";
  // Each stored row is also filed under its letter. C.IDX gets the new Cessna behind 3 and 4, and
  // A.IDX the first entry of its list.
  EXPECT_EQ(d.dataFile("C.IDX"), int16s({4, 3, 4, 6}));
  EXPECT_EQ(d.dataFile("A.IDX"), int16s({2, 10}));
  EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
}

TEST(CsvCommands, ReplaceRewritesInPlaceAndMovesTheLetterEntryOfARename) {
  CsvDatabase d;
  // Two kinds of rename: number 3 goes from C to P, while number 4 keeps its first letter, so its
  // entry may not move.
  d.writeCsv("in.csv", d.header() + "3,PIPER 150,,,,,,,,,,,,,,,,,,,\r\n" +
                           "4,CESSNA 172 RENEWED,1,,,,,,,,,,,,,,,,,,\r\n");
  const auto index = d.dataFile("RECORD.IDX");
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv"), "--replace"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(d.dataFile("RECORD.IDX"), index) << "a replace binds no new position";
  EXPECT_EQ(d.storedRecord(3).substr(0, 9), "PIPER 150");
  EXPECT_EQ(d.storedRecord(4).substr(0, 18), "CESSNA 172 RENEWED");
  // Number 3 has left C.IDX: the 4 moves up, the header falls from 3 to 2 and the old last value
  // stays behind it. In P.IDX number 3 is added after the 5.
  EXPECT_EQ(d.dataFile("C.IDX"), int16s({2, 4, 4}));
  EXPECT_EQ(d.dataFile("P.IDX"), int16s({3, 5, 3}));
  EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
}

TEST(CsvCommands, TruncateCutsAndNotes) {
  CsvDatabase d;
  d.writeCsv("in.csv", d.header() + "6,CESSNA 172 SKYHAWK II XP,12345,,,,,,,,,,,,,,,,,,\r\n");
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv"), "--truncate"});
  // Cut values are noted but not refused, so the run still ends with 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{
                "row 2, column 2 (aircraftName): 24 characters, wider than its 20, cut to 20",
                "row 2, column 3 (engines): 5 characters, wider than its 2, cut to 2",
                "acdir-import: 1 record added, 0 replaced, 0 identical, 0 duplicates skipped, 0 "
                "rows did not fit, 0 refused"}));
  // The 20 characters of the cut name run straight into the 2 of the engines: "CESSNA 172 SKYHAWK
  // I" and "12", with no blank between the fields.
  EXPECT_EQ(d.storedRecord(6).substr(0, 22), "CESSNA 172 SKYHAWK I12");
}

TEST(CsvCommands, AnInputThatCannotBeTakenStoresNothing) {
  struct Case {
    std::string what;
    std::string text;  // written to in.csv, unless the input is another path
    std::string input;
    std::string error;
  };
  CsvDatabase d;
  // The stray quote comes after a good row on purpose: number 6 must not be stored either, so the
  // whole text has to be read and accepted before the first row is. The paths at the end of the
  // table must be refused by their kind, as reading /dev/zero would not come to an end.
  const std::vector<Case> cases = {
      {"a stray quote", d.header() + "6,ONE,,,,,,,,,,,,,,,,,,,\r\n7,TW\"O\r\n", "",
       "in.csv: row 3, column 2: a double quote inside an unquoted field; nothing was imported"},
      {"a first row of data", "6,ONE,,,,,,,,,,,,,,,,,,,\r\n", "",
       "in.csv: row 1, column 1: \"6\" is no field name"},
      {"an unknown column", "aircraftName,colour\r\nX,RED\r\n", "",
       "row 1, column 2: \"colour\" is no field name"},
      {"an empty file", "", "", "in.csv is empty: row 1 must name the columns"},
      {"a directory", "", d.directory(), d.directory() + " is a directory"},
      {"a device", "", "/dev/zero", "/dev/zero is a character device"},
      {"a file that is not there", "", d.csvPath("none.csv"),
       "cannot read " + d.csvPath("none.csv") + ": No such file or directory"},
  };
  const auto before = d.files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for every case, so no case reads what the one before it left there.
    d.writeCsv("in.csv", c.text);
    const ToolRun run = importCsv({d.directory(), c.input.empty() ? d.csvPath("in.csv") : c.input});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(d.files(), before);
  }
}

TEST(InputFile, TakesAFileOrAPipeUpToItsLimitAndNothingElse) {
  TempDir dir;
  const std::string file = (dir.path() / "in.csv").string();
  std::ofstream(file) << "0123456789";
  // The limit is inclusive: ten bytes pass with a limit of 10 and are too many with a limit of 9.
  EXPECT_EQ(readInputFile(file, 10).bytes, "0123456789");
  EXPECT_EQ(readInputFile(file, 9).error, file + " is larger than 9 bytes");
  const std::string fifo = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe waits for its other end, so reader and writer need a process each. The
  // body gets its own child, which keeps the test process out of the forking.
  EXPECT_TRUE(inChild([&] {
    // The writer leaves through _exit, so it does not run on into the expectations or the cleanup
    // that belong to the process it was forked from.
    if (::fork() == 0) {
      std::ofstream(fifo) << std::string(100, 'x');
      ::_exit(0);
    }
    EXPECT_EQ(readInputFile(fifo, 99).error, fifo + " is larger than 99 bytes")
        << "a pipe is read only up to its limit";
  }));
}

// A database whose numbers are all in use but 3, 9997 and 9998 (their slots all name position
// 2, which the import does not mind).
void fillAllBut3And9997And9998(CsvDatabase& d) {
  std::string index = d.dataFile("RECORD.IDX");
  // Slot n lies at byte (n - 1) * 2, low byte first; the high byte is zero, which is enough for
  // the small positions used here. For n = 3 these are bytes 4 and 5.
  const auto setSlot = [&](int n, char position) {
    index[static_cast<std::size_t>(n - 1) * 2] = position;
    index[static_cast<std::size_t>(n - 1) * 2 + 1] = '\0';
  };
  // Numbers 2 to 5 are in use from the fixture, so the loop starts at 6. Number 3 is freed
  // afterwards, and the index is written once, when it is complete.
  for (int n = 6; n <= kLastRecordNumber; ++n) {
    if (n != 9997 && n != 9998) setSlot(n, 2);
  }
  setSlot(3, 0);
  d.writeDataFile("RECORD.IDX", index);
}

TEST(CsvCommands, AFleetFileInAnyColumnOrderWithoutNumbersTakesTheLowestFreeOnes) {
  CsvDatabase d;
  // Columns shuffled and some missing, names in any case; no recordNumber column.
  d.writeCsv("fleet.csv",
             "Manufacturer,engines,AIRCRAFTNAME\r\nCessna,1,c182 one\r\nBoeing,4,b747 two\r\n");
  const ToolRun run = importCsv({d.directory(), d.csvPath("fleet.csv")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "acdir-import: 2 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 rows "
            "did not fit, 0 refused\n");
  // Numbers 2 to 5 are taken, so the rows get 6 and 7 in the order of the file.
  EXPECT_EQ(d.recordOf(6).substr(0, 22), "C182 ONE            1 ");
  // The manufacturer was the first column of the file but lands at byte 52, its place in the
  // record: the header decides where a value goes.
  EXPECT_EQ(d.recordOf(6).substr(52, 15), "CESSNA         ");
  EXPECT_EQ(d.recordOf(7).substr(0, 8), "B747 TWO");
  EXPECT_EQ(d.dataFile("B.IDX"), int16s({2, 7}));

  // A number that a later row names is not taken by a row without one.
  d.writeCsv("mixed.csv", "aircraftName,recordNumber\r\nAUTO ONE,\r\nNAMED,8\r\nAUTO TWO,\r\n");
  // Numbers 6 and 7 went to the first file. AUTO ONE comes before NAMED but may not take 8, so it
  // gets 9 and AUTO TWO 10. The numbers that rows name must therefore be known before the first
  // row without one is stored. The option takes its value after an equals sign here.
  ASSERT_EQ(importCsv({d.directory(), "--input=" + d.csvPath("mixed.csv")}).status, 0);
  EXPECT_EQ(d.recordOf(9).substr(0, 8), "AUTO ONE");
  EXPECT_EQ(d.recordOf(8).substr(0, 5), "NAMED");
  EXPECT_EQ(d.recordOf(10).substr(0, 8), "AUTO TWO");
  EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
}

TEST(CsvCommands, RowsBeyondTheFreeNumbersAreReportedInOneLine) {
  CsvDatabase d;
  fillAllBut3And9997And9998(d);
  std::string rows = "aircraftName\r\n";
  // Six planes for three free numbers: PLANE 1 to 3 get 3, 9997 and 9998, and PLANE 4 to 6 are
  // left over. The header is row 1, so these are rows 5 to 7 of the message.
  for (int i = 1; i <= 6; ++i) rows += "PLANE " + std::to_string(i) + "\r\n";
  d.writeCsv("fleet.csv", rows);
  const ToolRun run = importCsv({d.directory(), d.csvPath("fleet.csv")});
  // Rows that find no number make the run end with 1, although none was refused and three were
  // stored.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{"acdir-import: 3 rows did not fit: the directory holds 9,998 "
                                      "record numbers (rows 5 to 7)",
                                      "acdir-import: 3 records added, 0 replaced, 0 identical, 0 "
                                      "duplicates skipped, 3 rows did not fit, 0 refused"}));
  EXPECT_EQ(d.recordOf(3).substr(0, 7), "PLANE 1");
  EXPECT_EQ(d.recordOf(9998).substr(0, 7), "PLANE 3");
}

TEST(CsvCommands, SemicolonsAndTabsAsSpreadsheetsWriteThem) {
  struct Case {
    std::string what;
    // Either the character itself or the word "tab", as a tab is awkward to type on a command
    // line.
    std::string delimiter;
    std::string text;
  };
  // The semicolon in the name needs quotes in the first file and none in the second; both must
  // give the same stored record.
  const std::vector<Case> cases = {
      {"semicolons", ";", "recordNumber;aircraftName;engines\r\n6;\"MOONEY; M20\";1\r\n"},
      {"tabs", "tab", "recordNumber\taircraftName\tengines\r\n6\tMOONEY; M20\t1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CsvDatabase d;
    d.writeCsv("in.csv", c.text);
    const ToolRun run = importCsv({d.directory(), d.csvPath("in.csv"), "--delimiter", c.delimiter});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(d.recordOf(6).substr(0, 22), "MOONEY; M20         1 ");
  }
}

TEST(CsvCommands, ADryRunSaysWhatWouldBeStoredAndWritesNothing) {
  CsvDatabase d;
  // Two rows without a number, number 9 with an empty name, number 3, which is in use, and one row
  // with a character that cannot be stored. The first three would be added; number 3 is replaced
  // or refused, depending on --replace.
  d.writeCsv("in.csv",
             "recordNumber,aircraftName\r\n3,CESSNA AGAIN\r\n,NEW ONE\r\n9,\r\n,NEW TWO\r\n7,BEECH "
             "\xf0\x9f\x99\x82\r\n");
  const auto before = d.files();
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "--replace" : "without --replace");
    std::vector<std::string> args{d.directory(), d.csvPath("in.csv"), "--dry-run"};
    if (replace) args.push_back("--replace");
    const ToolRun run = importCsv(args);
    // The last row is refused in both passes, so the status is 1 even where --replace takes number
    // 3.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(linesOf(run.err).back(),
              replace
                  ? "acdir-import: dry run, nothing written: 3 records would be added, 1 "
                    "replaced, 0 identical, 0 duplicates skipped, 0 rows did not fit, 1 refused"
                  : "acdir-import: dry run, nothing written: 3 records would be added, 0 "
                    "replaced, 0 identical, 0 duplicates skipped, 0 rows did not fit, 2 refused");
    // The second pass counts as the first did and finds the same files, so neither dry run may
    // have stored a row.
    EXPECT_EQ(d.files(), before);
  }
}

TEST(CsvCommands, ExportLeavesOutARecordPastTheEndAndWritesToStandardOutput) {
  CsvDatabase d;
  // Number 7 names position 40 in a file of five, so there are no bytes to export. The other
  // records must still come out, and status 1 tells that the export is not complete.
  d.setIndex("RECORD.IDX", 7, 40);
  const ToolRun run = exportCsv({d.directory()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("record number 7 left out"), std::string::npos) << run.err;
  const CsvTable table = readCsv(run.out);
  // The header and the numbers 2 to 5, without a row for number 7.
  ASSERT_EQ(table.rows.size(), 5u);
  EXPECT_EQ(table.rows[0].fields, csvHeader());
  EXPECT_EQ(table.rows[4].fields[0], "5");
}

TEST(CsvCommands, ExportWritesWhatItSaysOrSaysWhyNot) {
  CsvDatabase d;
  const auto before = d.files();
  // Standard output onto a full device.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    // runExport is called directly, because its output has to reach this descriptor and not be
    // collected as a string. Writes to /dev/full fail for want of space, so the command must
    // notice that its buffered output did not arrive before it reports success.
    DescriptorBuffer buffer(full);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(runExport({d.directory()}, out, err), 2);
    EXPECT_EQ(err.str(), "acdir-export: cannot write standard output: No space left on device\n");
  }
  ::close(full);
  // Onto the database's own files, by name (in any letter case) or through another name.
  std::filesystem::create_symlink(d.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"), d.hostPath("link.csv"));
  // A hard link has a path of its own with nothing in it that leads to RECORD.IDX, so comparing
  // names cannot find it; the command has to see that both are the same file. The linked directory
  // does the same for b.idx.
  std::filesystem::create_hard_link(d.hostPath("NV/AIRCRAFT/RECORD.IDX"), d.hostPath("hard.csv"));
  std::filesystem::create_directory_symlink(d.hostPath("NV/AIRCRAFT"), d.hostPath("data"));
  for (const std::string& output :
       {d.directory() + "/AIRCRAFT.DAT", d.directory() + "/c.idx", d.directory() + "/Q.IDX",
        d.csvPath("link.csv"), d.csvPath("hard.csv"), d.csvPath("data") + "/b.idx"}) {
    SCOPED_TRACE(output);
    const ToolRun run = exportCsv({d.directory(), "--output", output});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is a file of the database"), std::string::npos) << run.err;
    EXPECT_EQ(d.files(), before);
  }
  // A device is written into, never replaced.
  EXPECT_EQ(exportCsv({d.directory(), "--output", "/dev/null"}).status, 0);
  // Replacing the output by a finished file, as for an ordinary name, would remove the device when
  // the tests run as root.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  const ToolRun fullDevice = exportCsv({d.directory(), "--output", "/dev/full"});
  EXPECT_EQ(fullDevice.status, 2);
  EXPECT_EQ(fullDevice.err,
            "acdir-export: cannot write /dev/full: No space left on device; nothing was written\n");
  // A file written whole under its name, or not at all.
  const ToolRun written = exportCsv({d.directory(), "--output=" + d.csvPath("out.csv")});
  EXPECT_EQ(written.status, 0);
  // The header and the four records of the fixture.
  EXPECT_EQ(readCsv(d.readHostFile("out.csv")).rows.size(), 5u);
  d.writeCsv("out.csv", "an older export");
  // Without write permission on the directory no new file can be put there, although the old
  // out.csv itself belongs to the user. This needs a user whom permissions bind, hence the child
  // process.
  const bool refused = asUnprivileged(d.hostPath(""), [&] {
    std::filesystem::permissions(
        d.hostPath(""), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const ToolRun run = exportCsv({d.directory(), "--output", d.csvPath("out.csv")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write " + d.csvPath("out.csv") + ": Permission denied"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(d.readHostFile("out.csv"), "an older export") << "the file asked for is untouched";
  });
  // True when every expectation in the child held, not merely when the export was refused.
  EXPECT_TRUE(refused);
}

// An output name is never written through a link that leads elsewhere: another user's link in a
// directory everybody may write is refused, a link to a device or a pipe is refused, and a file
// that replaces a name takes no set-id bit and nothing from a file a link led to.
TEST(CsvCommands, ExportNeverWritesThroughALinkOrCopiesASetIdBit) {
  CsvDatabase d;
  // lstat describes a link itself and not what it leads to; with stat the checks for S_ISLNK below
  // would see the target and could not hold.
  const auto modeOf = [](const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
  };
  // umask gives the old value just as it sets a new one, so reading it takes two calls, and the
  // second puts it back for the rest of the process.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A set-user-ID file as the target, by name and through the user's own link.
  d.writeCsv("suid.bin", "a program");
  ::chmod(d.csvPath("suid.bin").c_str(), 04755);
  std::filesystem::create_symlink(d.hostPath("suid.bin"), d.hostPath("own.csv"));
  ASSERT_EQ(exportCsv({d.directory(), "-o", d.csvPath("own.csv")}).status, 0);
  EXPECT_TRUE(S_ISREG(modeOf(d.hostPath("own.csv")))) << "the link is replaced by the file";
  // The new file gets the mode of any newly made file. Neither the set-user-ID bit nor the execute
  // bits of suid.bin may come along through the link.
  EXPECT_EQ(modeOf(d.hostPath("own.csv")) & 07777, 0666 & ~mask);
  EXPECT_EQ(d.readHostFile("suid.bin"), "a program");
  ASSERT_EQ(exportCsv({d.directory(), "-o", d.csvPath("suid.bin")}).status, 0);
  // Named directly, the file is replaced and keeps its ordinary permissions: 04755 becomes 0755,
  // as the data in it is no longer the program that had the bit.
  EXPECT_EQ(modeOf(d.hostPath("suid.bin")) & 07777, 0755u);
  // A link to a pipe or a device is refused; the pipe named itself is written into.
  ASSERT_EQ(::mkfifo(d.csvPath("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(d.hostPath("pipe"), d.hostPath("to-pipe.csv"));
  std::filesystem::create_symlink("/dev/null", d.hostPath("to-null.csv"));
  // The refusal has to come before the file is opened: a plain open of a pipe for writing waits
  // until somebody reads, and here nobody does.
  for (const char* name : {"to-pipe.csv", "to-null.csv"}) {
    SCOPED_TRACE(name);
    const ToolRun run = exportCsv({d.directory(), "-o", d.csvPath(name)});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is a symbolic link to a"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISLNK(modeOf(d.hostPath(name))));
  }
  // The program's parameter file, in any letter case, wherever it is.
  d.writeCsv("nvparm.ovl", "\"A\",\"B\"");
  const ToolRun parameters = exportCsv({d.directory(), "-o", d.csvPath("nvparm.ovl")});
  EXPECT_EQ(parameters.status, 2);
  EXPECT_NE(parameters.err.find("is the program's parameter file"), std::string::npos)
      << parameters.err;
  EXPECT_EQ(d.readHostFile("nvparm.ovl"), "\"A\",\"B\"");
  // Another user's link in a sticky directory everybody may write, to a file of this user's.
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  std::filesystem::create_directory(d.hostPath("pub"));
  ::chmod(d.csvPath("pub").c_str(), 01777);
  d.writeCsv("mine.csv", "kept");
  ::chmod(d.csvPath("mine.csv").c_str(), 0666);
  // The pipe as second target shows which reason wins: the maker of the link is what counts,
  // before the kind of file it leads to.
  for (const std::string& target : {d.csvPath("mine.csv"), d.csvPath("pipe")}) {
    SCOPED_TRACE(target);
    const std::filesystem::path planted = d.hostPath("pub/out.csv");
    // Clears the link of the pass before, since create_symlink fails on a name that exists. In the
    // first pass there is nothing to remove, which is no error.
    std::filesystem::remove(planted);
    std::filesystem::create_symlink(target, planted);
    // lchown changes the owner of the link and leaves its target alone, so mine.csv still belongs
    // to the user who runs the export.
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    const ToolRun run = exportCsv({d.directory(), "-o", planted.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("a symbolic link that another user made"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISLNK(modeOf(planted)));
  }
  // Neither content nor mode of the link's target may change, even though its mode would let
  // anybody write to it.
  EXPECT_EQ(d.readHostFile("mine.csv"), "kept");
  EXPECT_EQ(modeOf(d.hostPath("mine.csv")) & 07777, 0666u);
}

TEST(CsvCommands, ExitStatusOfTheWaysARunCannotStart) {
  CsvDatabase d;
  TempDir empty;
  struct Case {
    std::string what;
    // The command to run is part of the case, so one table serves the export and the import.
    ToolCommand command;
    std::vector<std::string> args;
    int status;
    std::string text;  // in standard output for status 0, in standard error otherwise
  };
  const std::string hint = "\nTry 'acdir-import --help' for more information.\n";
  // Cases that name a.csv never create it: the faults of the command line have to be reported
  // before the input is opened. After "--" the word --output is an operand, so it is complained
  // about as a directory and not as an option without its value.
  const std::vector<Case> cases = {
      {"export --help", runExport, {"--help"}, 0, "usage: acdir-export [OPTION]... DIR"},
      {"import -h", runImport, {"-h"}, 0, "usage: acdir-import [OPTION]... DIR [FILE]"},
      {"import --version", runImport, {"--version"}, 0, "acdir-import 1."},
      {"import without input",
       runImport,
       {d.directory()},
       2,
       "acdir-import: no input given (FILE, or - for standard input)" + hint},
      {"import with two inputs",
       runImport,
       {d.directory(), "a.csv", "--input", "b.csv"},
       2,
       "give the input once"},
      {"import with a delimiter that cannot be",
       runImport,
       {d.directory(), "a.csv", "--delimiter", "ab"},
       2,
       "--delimiter is one character"},
      {"import with a value missing",
       runImport,
       {d.directory(), "--input"},
       2,
       "acdir-import: --input needs a value" + hint},
      {"import with a flag given a value",
       runImport,
       {d.directory(), "a.csv", "--replace=yes"},
       2,
       "acdir-import: --replace takes no value" + hint},
      {"export of no database", runExport, {empty.path().string()}, 2, "holds no database"},
      {"export to a file that cannot be written",
       runExport,
       {d.directory(), "--output", d.csvPath("no/such/dir.csv")},
       2,
       "cannot write " + d.csvPath("no/such/dir.csv") +
           ": No such file or directory; nothing was written"},
      {"export with an unknown option",
       runExport,
       {d.directory(), "--replace"},
       2,
       "acdir-export: unknown option --replace\nTry 'acdir-export --help' for more information.\n"},
      {"export after --", runExport, {"--", "--output"}, 2, "--output is no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = runTool(c.command, c.args);
    EXPECT_EQ(run.status, c.status);
    // Help and version belong on standard output and errors on standard error; the status picks
    // the stream, so a text on the wrong one fails.
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.text), std::string::npos)
        << run.out << run.err;
  }
}

TEST(CsvCommands, ADiskFaultStopsTheImportWithNothingHalfStored) {
  CsvDatabase d;
  d.writeCsv("in.csv", d.header() + "6,ONE,,,,,,,,,,,,,,,,,,,\r\n7,TWO,,,,,,,,,,,,,,,,,,,\r\n");
  // TWO is filed under T, and a directory in the place of T.IDX makes that fail. ONE in the row
  // before needs another letter file and is not affected.
  std::filesystem::remove(d.hostPath("NV/AIRCRAFT/T.IDX"));
  std::filesystem::create_directory(d.hostPath("NV/AIRCRAFT/T.IDX"));
  const ToolRun run = importCsv({d.directory(), "--input", d.csvPath("in.csv")});
  // A fault of the disk ends the run with 2, unlike a refused row, which is skipped and gives 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("row 3: record number 7 could not be stored"), std::string::npos)
      << run.err;
  EXPECT_EQ(d.slot(6), 6) << "the row before the fault is stored";
  // The slot of number 7 must be free after the failure, or the index would name a record that no
  // letter file lists.
  EXPECT_EQ(d.slot(7), 0) << "the failed store binds nothing";
}

}  // namespace
}  // namespace acdir::testing
