// acdir-import on fleet files as they come: --install making a database as INSTALL makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "screen/number_format.h"
#include "tests/support/fleet_database.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir::testing {
namespace {

// The tests read the returned status the same way throughout: 0 when the rows were stored or
// already there, 1 when rows were left out, 2 when the run was refused as a whole. Messages and
// the closing summary are read from err.
ToolRun importCsv(const std::vector<std::string>& args) {
  return runTool(runImport, args);
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  // Keyed by file name, so two directories compare equal whatever order the iterator yields their
  // entries in. The directory has to exist, because the iterator's constructor throws otherwise.
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Binary mode keeps the bytes as they are on disk; text mode could translate line ends on
    // Windows and hide a difference.
    std::ifstream in(entry.path(), std::ios::binary);
    all[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return all;
}

// The reference is made by running the install scenario itself, not written out by hand, so the
// import is held to whatever INSTALL produces, names and bytes alike.
TEST(ImportInstall, MakesExactlyTheFilesOfInstallThenImports) {
  DataScenario installed;
  ASSERT_EQ(installed.install(), RunEnd::kReturned);
  const std::map<std::string, std::string> expected =
      filesIn(installed.hostPath(DataScenario::kDataDir));
  // 2 + 26 files. Stopping here keeps a reference that came out empty from matching an equally
  // empty import below.
  ASSERT_EQ(expected.size(), 28u) << "RECORD.IDX, AIRCRAFT.DAT and A.IDX to Z.IDX";

  TempDir t;
  t.file("empty.csv", "");
  // An empty input, and a directory that is not there yet (its parent is).
  const ToolRun empty = importCsv({(t / "db").string(), "--install", (t / "empty.csv").string()});
  EXPECT_EQ(empty.status, 0) << empty.err;
  // The CSV lies beside db, not in it, so it does not show up in the comparison.
  EXPECT_EQ(filesIn(t / "db"), expected);

  // This time the directory exists but is empty, which --install accepts just as it accepts one it
  // has to make.
  t.dir("db2");
  t.file("two.csv", "aircraftName\r\nCESSNA 150\r\n");
  const ToolRun two = importCsv({(t / "db2").string(), "--install", (t / "two.csv").string()});
  EXPECT_EQ(two.status, 0) << two.err;
  std::map<std::string, std::string> withRow = filesIn(t / "db2");
  // The length 6 is needed: the literal holds zero bytes, and without it the string would end at
  // the first one. A missing file would give an empty string through operator[], so the check
  // fails instead of throwing.
  EXPECT_EQ(withRow["RECORD.IDX"].substr(0, 6), std::string("\x03\x00\x02\x00\x03\x00", 6));
  EXPECT_EQ(withRow["AIRCRAFT.DAT"].size(), 3u * 236);
  // CESSNA 150 is filed under C, so adding it must leave the S file byte for byte as it was.
  EXPECT_EQ(withRow["S.IDX"], expected.at("S.IDX")) << "the sample stays as INSTALL filed it";
}

TEST(ImportInstall, RefusesADirectoryHoldingAnyDatabaseFileAndABadInputInstallsNothing) {
  TempDir t;
  t.file("rows.csv", "aircraftName\r\nCESSNA 150\r\n");
  // Each pair is the file put on disk and the name the message must give. The lower-case
  // aircraft.dat shows that the search ignores case and reports the name in capitals.
  const std::vector<std::pair<std::string, std::string>> held = {
      {"RECORD.IDX", "RECORD.IDX"}, {"aircraft.dat", "AIRCRAFT.DAT"}, {"Q.IDX", "Q.IDX"}};
  for (const auto& [file, named] : held) {
    SCOPED_TRACE(file);
    const std::string dir = (t / ("db-" + file)).string();
    // Each file gets a directory of its own, so only that one can cause the refusal. Its content
    // is a mere "x": being there is enough, it need not be a readable database file.
    t.file("db-" + file + "/" + file, "x");
    const ToolRun run = importCsv({dir, "--install", (t / "rows.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("holds a database already (" + named + ")"), std::string::npos)
        << run.err;
    // Still the one file placed above: the refusal came before any of the 28 were written.
    EXPECT_EQ(filesIn(dir).size(), 1u);
  }
  t.file("bad.csv", "colour\r\nred\r\n");
  const ToolRun bad = importCsv({(t / "db3").string(), "--install", (t / "bad.csv").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(filesIn(t / "db3").empty()) << "the input is checked before anything is written";
  // The same CSV text goes in with status 0 in the test before this one, so what is refused here
  // is --dry-run together with --install.
  const ToolRun dry =
      importCsv({(t / "db3").string(), "--install", "--dry-run", (t / "rows.csv").string()});
  EXPECT_EQ(dry.status, 2);
}

// Real-world names: Nordic, Portuguese, Polish, Czech and Turkish letters, the euro sign and the
// en dash. Each row's name and notes as the editor stores them (code page 437).
struct WorldRow {
  // name and notes are the UTF-8 input; storedName and storedNotes are the expected bytes after
  // capitals and replacement. "Bodø å æ" becomes "BODO \x86 \x91": ø has no code page 437 form and
  // turns into O, while å and æ have one and keep their small letters.
  std::string name;
  std::string notes;
  std::string storedName;
  std::string storedNotes;
};
const std::vector<WorldRow> kWorldRows = {
    {"LN-\xc3\x98KS", "Bod\xc3\xb8 \xc3\xa5 \xc3\xa6", "LN-OKS", "BODO \x86 \x91"},
    {"PR-G\xc3\x83O", "S\xc3\xa3o Paulo \xe2\x80\x93 Guarulhos", "PR-GAO", "SAO PAULO - GUARULHOS"},
    {"SP-\xc5\x81\xc3\x93"
     "D",
     "\xc5\x81\xc3\xb3"
     "d\xc5\xba",
     "SP-LOD",
     "L\xa2"
     "DZ"},
    {"OK-\xc5\x98\xc3\x8d\xc5\xa0", "\xc4\x8c\xc3\xadslo", "OK-RIS", "C\xa1SLO"},
    {"TC-\xc5\x9e\xc4\x9e\xc4\xb0", "\xc4\xb0stanbul \xc4\xb1", "TC-SGI", "ISTANBUL I"},
    {"D-EURO", "\xe2\x82\xac 120 000", "D-EURO", "EUR 120 000"},
};

// Fields are joined without quoting, so a name or note added to kWorldRows must hold no comma,
// quote or line break. The header is row 1, which makes kWorldRows[0] row 2 in the messages.
std::string worldCsv() {
  std::string text = "aircraftName,userNotes\r\n";
  for (const WorldRow& r : kWorldRows) text += r.name + "," + r.notes + "\r\n";
  return text;
}

// Adds to the fixture what these tests repeat: writing an input file and reading back a stored
// name or note by record number.
struct WorldDatabase : ToolsDatabase {
  // Returns the path of the file it has just written, so the call can stand directly in an
  // argument list.
  std::string csv(const std::string& name, const std::string& text) const {
    writeHostFile(name, text);
    return hostPath(name).string();
  }
  // The name fills the first 20 characters of the record, padded on the right with blanks, which
  // are trimmed here so that tests can compare plain text.
  std::string nameOf(int n) const {
    return trimText(storedRecord(slot(n)).substr(0, 20), Trim::kRight);
  }
  // The notes are the 50 characters from offset 144, padded like the name.
  std::string notesOf(int n) const {
    return trimText(storedRecord(slot(n)).substr(144, 50), Trim::kRight);
  }
};

TEST(ImportLetters, EveryRowOfRealWorldNamesComesInWithItsChangesListed) {
  WorldDatabase d;
  const ToolRun run = importCsv({d.directory(), d.csv("world.csv", worldCsv())});
  EXPECT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < kWorldRows.size(); ++i) {
    SCOPED_TRACE(kWorldRows[i].name);
    // The fixture database holds 2 to 5; the rows take 6 on.
    EXPECT_EQ(d.nameOf(static_cast<int>(6 + i)), kWorldRows[i].storedName);
    EXPECT_EQ(d.notesOf(static_cast<int>(6 + i)), kWorldRows[i].storedNotes);
  }
  // Six rows with two values each make 12, and only the name D-EURO needs no change, hence 11.
  // Just the first 5 are listed, which ends the list at row 4's name. The stored form is shown as
  // readable UTF-8 (å), not as the raw byte \x86.
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{
                "acdir-import: 11 values with characters that code page 437 lacks were stored in "
                "their nearest form (--strict skips their rows instead), the first 5:",
                "  row 2, aircraftName: \"LN-\xc3\x98KS\" stored as \"LN-OKS\"",
                "  row 2, userNotes: \"Bod\xc3\xb8 \xc3\xa5 \xc3\xa6\" stored as \"BODO \xc3\xa5 "
                "\xc3\xa6\"",
                "  row 3, aircraftName: \"PR-G\xc3\x83O\" stored as \"PR-GAO\"",
                "  row 3, userNotes: \"S\xc3\xa3o Paulo \xe2\x80\x93 Guarulhos\" stored as \"SAO "
                "PAULO - GUARULHOS\"",
                "  row 4, aircraftName: \"SP-\xc5\x81\xc3\x93"
                "D\" stored as \"SP-LOD\"",
                "acdir-import: 6 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 "
                "rows did not fit, 0 refused"}));

  // The same rows as Windows-1252 writes those it can hold (not the Polish, Czech or Turkish).
  WorldDatabase w;
  // Here one byte stands for one character: \xd8 is Ø, \x96 the en dash, \x80 the euro sign.
  const std::string cp1252 =
      "aircraftName,userNotes\r\nLN-\xd8KS,Bod\xf8 \xe5 \xe6\r\nPR-G\xc3O,S\xe3o Paulo \x96 "
      "Guarulhos\r\nD-EURO,\x80 120 000\r\n";
  // Without --encoding the input is taken as UTF-8, and \xd8 followed by K is no valid sequence.
  // The dry run leaves w untouched, so the next import still begins at number 6.
  const ToolRun guessed = importCsv({w.directory(), "--dry-run", w.csv("w.csv", cp1252)});
  EXPECT_EQ(guessed.status, 1);
  EXPECT_EQ(linesOf(guessed.err).front(),
            "row 2, column 1 (aircraftName): character 4 (byte 0xD8) is not UTF-8 (the file looks "
            "like windows-1252: --encoding windows-1252) -- skipped");
  const ToolRun told =
      importCsv({w.directory(), "--encoding", "windows-1252", w.csv("w.csv", cp1252)});
  EXPECT_EQ(told.status, 0) << told.err;
  // Numbers 6 and 7 match the first two world rows. The third row here is D-EURO, the last of
  // kWorldRows, so the index does not carry over and its notes are checked separately below.
  for (const int n : {6, 7})
    EXPECT_EQ(w.nameOf(n), kWorldRows[static_cast<std::size_t>(n - 6)].storedName);
  EXPECT_EQ(w.notesOf(8), "EUR 120 000");
}

TEST(ImportLetters, StrictRefusesWhatHasNoCodePage437FormAsBefore) {
  WorldDatabase d;
  const auto before = d.files();
  const ToolRun run = importCsv({d.directory(), "--strict", d.csv("world.csv", worldCsv())});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = linesOf(run.err);
  // Stops the test here because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      lines.front(),
      "row 2, column 1 (aircraftName): character 4 \"\xc3\x98\" (U+00D8) has no code page 437 "
      "form -- skipped");
  // All 6 rows are refused, D-EURO too: its name would fit, but the euro sign in its notes does
  // not.
  EXPECT_EQ(lines.back(),
            "acdir-import: 0 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 rows "
            "did not fit, 6 refused");
  EXPECT_EQ(d.files(), before);
}

TEST(ImportLetters, Utf8ThatASpreadsheetReadAsWindows1252IsRefusedNotTransliterated) {
  // "CAFÉ" and a no-break space as a spreadsheet told nothing saves them again: each byte of
  // the UTF-8 became a character of its own. Their nearest forms would store "CAFA%o".
  CsvColumns columns;
  // Maps the two CSV columns to fields; the messages below show 1 as aircraftName and 19 as
  // userNotes.
  columns.fieldOf = {1, 19};
  // Calls the row conversion directly, with no database. É is C3 89 in UTF-8; read as Windows-1252
  // those bytes are Ã and ‰, which saved as UTF-8 give C3 83 E2 80 B0, the input used here.
  const ImportedRow row = importedRow(
      CsvRow{2, {"CAF\xc3\x83\xe2\x80\xb0", "PARIS\xc3\x82\xc2\xa0(ORY)"}}, columns, ImportForm{});
  // Both columns are reported, so the first bad value does not end the checking of the row.
  EXPECT_EQ(
      row.problems,
      (std::vector<std::string>{
          "row 2, column 1 (aircraftName): \"CAF\xc3\x83\xe2\x80\xb0\" is UTF-8 read as another "
          "encoding and saved again (\"CAF\xc3\x89\" was meant): open the file as UTF-8 in the "
          "spreadsheet",
          "row 2, column 2 (userNotes): \"PARIS\xc3\x82\xc2\xa0(ORY)\" is UTF-8 read as another "
          "encoding and saved again (\"PARIS\xc2\xa0(ORY)\" was meant): open the file as UTF-8 "
          "in the spreadsheet"}));
  // Letters that only look alike stay letters.
  for (const std::string text : {"\xc3\x83O", "S\xc3\xa3o", "\xc3\x98Y",
                                 "\xc3\x89"
                                 "CLAIR"}) {
    // Turned back into Windows-1252 bytes, these are not valid UTF-8: "ÃO" gives C3 4F, and 4F
    // cannot continue a sequence. That is what separates real letters from a misread file.
    EXPECT_TRUE(importedRow(CsvRow{2, {text, ""}}, columns, ImportForm{}).problems.empty()) << text;
  }
}

TEST(ImportLetters, EncodingsReadByteForByteAndTheLikelyOneIsNamed) {
  struct Case {
    std::string what;
    std::string bytes;
    // Appended after the directory and the file, so options are also tried at the end of the
    // command line.
    std::vector<std::string> args;
    std::string name;  // the stored name; empty when the row is refused
    // Compared only when name is empty; the other cases leave it blank.
    std::string firstLine;
  };
  // In code page 437 \x90 is É and \x8e is Ä, so the same stored bytes are reached from different
  // encodings. The UTF-16 text is given with a length because its zero bytes would otherwise cut
  // it short.
  const std::vector<Case> cases = {
      {"code page 437 told",
       "aircraftName\r\n\x90"
       "CLAIR \x8e\r\n",
       {"--encoding", "cp437"},
       "\x90"
       "CLAIR \x8e",
       ""},
      {"code page 437 guessed",
       "aircraftName\r\n\x90"
       "CLAIR \x8e\x99\r\n",
       {},
       "",
       "row 2, column 1 (aircraftName): character 1 (byte 0x90) is not UTF-8 (the file looks like "
       "cp437: --encoding cp437) -- skipped"},
      {"latin-1",
       "aircraftName\r\n\xc9"
       "CLAIR\r\n",
       {"--encoding", "latin-1"},
       "\x90"
       "CLAIR",
       ""},
      {"a UTF-8 mark wins over what is told",
       "\xef\xbb\xbf"
       "aircraftName\r\n\xc3\x89"
       "CLAIR\r\n",
       {"--encoding", "cp437"},
       "\x90"
       "CLAIR",
       ""},
      {"UTF-16 told by its mark",
       std::string("\xff\xfe"
                   "a\0i\0r\0c\0r\0a\0f\0t\0N\0a\0m\0e\0\r\0\n\0\xc9\0X\0\r\0\n\0",
                   34),
       {},
       "\x90X",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case, so that the row always lands on number 6.
    WorldDatabase d;
    std::vector<std::string> args{d.directory(), d.csv("in.csv", c.bytes)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = importCsv(args);
    if (c.name.empty()) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(linesOf(run.err).front(), c.firstLine);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(d.nameOf(6), c.name);
    }
  }
  WorldDatabase d;
  // An unknown encoding name refuses the whole run with 2, unlike a row that cannot be read, which
  // gives 1.
  EXPECT_EQ(importCsv({d.directory(), "--encoding", "ebcdic", d.csv("in.csv", "x")}).status, 2);
}

TEST(ExportEncoding, WritesTheSetAProgramNeedsWithTheNearestFormForTheRest) {
  WorldDatabase d;
  // É and ½ exist in all the encodings exported below; the box line ─ exists in code page 437 but
  // in neither latin-1 nor windows-1252.
  ASSERT_EQ(importCsv({d.directory(), d.csv("in.csv",
                                            "aircraftName,userNotes\r\n\xc3\x89T\xc3\x89,"
                                            "\xe2\x94\x80 \xc2\xbd\r\n")})
                .status,
            0);
  const ToolRun utf8 = runTool(runExport, {d.directory()});
  const ToolRun cp437 = runTool(runExport, {d.directory(), "--encoding", "cp437"});
  const ToolRun latin1 = runTool(runExport, {d.directory(), "--encoding", "latin-1"});
  const ToolRun cp1252 = runTool(runExport, {d.directory(), "--encoding", "windows-1252"});
  EXPECT_NE(utf8.out.find("6,\xc3\x89T\xc3\x89,"), std::string::npos);
  EXPECT_NE(cp437.out.find("6,\x90T\x90,"), std::string::npos) << "the stored bytes themselves";
  EXPECT_NE(cp437.out.find(",\xc4 \xab,\r\n"), std::string::npos);
  EXPECT_NE(latin1.out.find("6,\xc9T\xc9,"), std::string::npos);
  EXPECT_NE(latin1.out.find(",- \xbd,\r\n"), std::string::npos) << "the box line as its nearest";
  // The one character is the box line. The five records are the fixture's four, numbers 2 to 5,
  // and the one imported above.
  EXPECT_EQ(
      latin1.err,
      "acdir-export: 1 character without a latin-1 form written as the nearest form, or as ?\n"
      "acdir-export: 5 records written\n");
  // É and ½ have the same bytes in both sets and the box line is replaced alike, so the two
  // exports are identical.
  EXPECT_EQ(cp1252.out, latin1.out);
}

// The first rows of a fleet list as a spreadsheet keeps it: no record numbers.
std::string fleetCsv(int rows) {
  std::string text =
      csvRecord({"aircraftName", "engines", "manufacturer", "yearBuilt", "userNotes"});
  // Starts at 2 so that n is also the CSV row number, the header being row 1. It is not the record
  // number: after an install, row 2 is stored as number 3.
  for (int n = 2; n < 2 + rows; ++n) {
    const RecordValues v = fleetRecord(n);
    text += csvRecord({fieldValue(v, field::kAircraftName), fieldValue(v, field::kEngines),
                       fieldValue(v, field::kManufacturer), fieldValue(v, field::kYearBuilt),
                       fieldValue(v, field::kUserNotes)});
  }
  return text;
}

TEST(ImportTwice, TheSameFileAgainAddsNothingAndSaysWhy) {
  DataScenario d;
  ASSERT_EQ(d.install(), RunEnd::kReturned);
  const std::string dir = d.hostPath(DataScenario::kDataDir).string();
  d.writeHostFile("fleet.csv", fleetCsv(100));
  const std::string file = d.hostPath("fleet.csv").string();
  const ToolRun first = importCsv({dir, file});
  EXPECT_EQ(first.status, 0) << first.err;
  // Taken after the first import, as the state both later runs must leave unchanged.
  const std::string index = d.dataFile("RECORD.IDX");
  const std::string records = d.dataFile("AIRCRAFT.DAT");
  const std::string said =
      "acdir-import: 100 rows hold the values of a stored record and were not stored again (the "
      "first: row 2 is record number 3)";
  // Both runs must find the same 100 identical rows; only the wording of the summary differs.
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "--dry-run" : "stored");
    std::vector<std::string> args{dir, file};
    if (dry) args.push_back("--dry-run");
    const ToolRun again = importCsv(args);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(linesOf(again.err),
              (std::vector<std::string>{
                  said, std::string("acdir-import: ") + (dry ? "dry run, nothing written: " : "") +
                            "0 records" + (dry ? " would be" : "") +
                            " added, 0 replaced, 100 identical, 0 duplicates skipped, 0 rows did "
                            "not fit, 0 refused"}));
    EXPECT_EQ(d.dataFile("RECORD.IDX"), index);
    EXPECT_EQ(d.dataFile("AIRCRAFT.DAT"), records);
  }
  // 101 is the 100 imported rows and the sample record that INSTALL files.
  EXPECT_EQ(runTool(runCheck, {dir}).out,
            "acdir-check: " + dir + ": no faults (101 records in use)\n");
}

TEST(ImportTwice, ANameStoredWithOtherValuesIsSkippedAddedOrUpdated) {
  struct Case {
    // Empty means the default, which skips the row. The other two cases also cover both spellings,
    // --duplicates=add and --duplicates update.
    std::vector<std::string> options;
    int status;
    std::string line;     // the line before the summary
    // Two characters wide and padded with a blank, hence "1 " and "2 ".
    std::string engines;  // record 3's engines afterwards
    int slot6;            // 0: number 6 stays free
  };
  // The stored CESSNA 150 has 1 engine and the row says 2. The row's name is in small letters, so
  // a match also shows that names are compared in their stored, capital form.
  const std::vector<Case> cases = {
      {{},
       1,
       "acdir-import: 1 row names an aircraft stored under another number with other values, "
       "skipped (--duplicates=update rewrites the stored record, --duplicates=add stores a new "
       "one; the first: row 2, \"CESSNA 150\", is record number 3)",
       "1 ",
       0},
      {{"--duplicates=add"}, 0, "", "1 ", 6},
      {{"--duplicates", "update"}, 0, "", "2 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "skip" : c.options.back());
    WorldDatabase d;
    std::vector<std::string> args{d.directory(),
                                  d.csv("in.csv", "aircraftName,engines\r\ncessna 150,2\r\n")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = importCsv(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::vector<std::string> lines = linesOf(run.err);
    // The summary is the last line, so a notice stands just before it; a run that printed only the
    // summary gives "" here.
    EXPECT_EQ(lines.size() > 1 ? lines[lines.size() - 2] : "", c.line);
    // The engines field follows directly on the 20 characters of the name.
    EXPECT_EQ(d.storedRecord(d.slot(3)).substr(20, 2), c.engines);
    EXPECT_EQ(d.slot(6), c.slot6);
    EXPECT_EQ(runTool(runCheck, {d.directory()}).status, 0);
  }

  // Update finds the one record of the name; two of them refuse the row.
  WorldDatabase d;
  // Stored through the fixture, which puts the same name under a second number before the importer
  // sees it.
  ASSERT_TRUE(d.store(6, {.name = "CESSNA 150", .engines = "1"}));
  const auto before = d.files();
  const ToolRun run = importCsv({d.directory(), "--duplicates=update",
                                 d.csv("in.csv", "aircraftName,engines\r\nCESSNA 150,2\r\n")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(linesOf(run.err).front(),
            "row 2: the name \"CESSNA 150\" is stored under record numbers 3 and 6 "
            "(--duplicates=update rewrites only a name stored once) -- skipped");
  EXPECT_EQ(d.files(), before);
  EXPECT_EQ(importCsv({d.directory(), "--duplicates=merge", d.csv("in.csv", "x\r\n")}).status, 2);
}

TEST(ImportReports, RowsPastTheLastFreeNumberAreCountedWithTheRowsThatFoundNone) {
  // 10,005 rows without numbers into a fresh INSTALL: 9,997 fit, and the rows that did not are
  // said in one line whether the store found no number for them (row 9999, the 9,998th) or
  // they were counted past the last one without being kept (rows 10000 to 10006).
  DataScenario d;
  ASSERT_EQ(d.install(), RunEnd::kReturned);
  std::string text = "aircraftName\r\n";
  // M0 to M10004 all differ, so no row is set aside as a duplicate and only the lack of numbers
  // can stop one.
  for (int i = 0; i < 10005; ++i) text.append("M").append(std::to_string(i)).append("\r\n");
  d.writeHostFile("many.csv", text);
  const std::string dir = d.hostPath(DataScenario::kDataDir).string();
  // The dry run has to come first: the stored run uses up the free numbers, and a dry run after it
  // would no longer count 9997 records to add.
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "--dry-run" : "stored");
    std::vector<std::string> args{dir, d.hostPath("many.csv").string()};
    if (dry) args.push_back("-n");
    const ToolRun run = importCsv(args);
    EXPECT_EQ(run.status, 1);
    // INSTALL's sample takes one of the 9,998 numbers, leaving 9,997. Rows 2 to 9998 use them up,
    // and 10,005 - 9,997 = 8 rows remain.
    EXPECT_EQ(linesOf(run.err),
              (std::vector<std::string>{
                  "acdir-import: 8 rows did not fit: the directory holds 9,998 record numbers "
                  "(rows 9999 to 10006)",
                  std::string("acdir-import: ") + (dry ? "dry run, nothing written: " : "") +
                      "9997 records" + (dry ? " would be" : "") +
                      " added, 0 replaced, 0 identical, 0 duplicates skipped, 8 rows did not fit, "
                      "0 refused"}));
  }
}

TEST(ImportReports, NamesFiledInNoLetterFileAreCountedAndQuietSaysOnlyWhatWasNotStored) {
  WorldDatabase d;
  const ToolRun run = importCsv({d.directory(), d.csv("in.csv",
                                                      "aircraftName\r\n\xc3\x89"
                                                      "CLAIR\r\n"
                                                      "1ST FLIGHT\r\nBEECH 18\r\n")});
  // The notice alone does not raise the status, because all three records were stored. É and the
  // digit 1 are counted, BEECH 18 is not.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesOf(run.err),
            (std::vector<std::string>{
                "acdir-import: 2 names are empty or begin with no letter A to Z: their records are "
                "filed in no "
                "letter file, so GET and the lists find them by number only (the first: row 2, "
                "\"\xc3\x89"
                "CLAIR\", record number 6)",
                "acdir-import: 3 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 "
                "rows did not fit, 0 refused"}));

  const ToolRun quiet =
      importCsv({d.directory(), "--quiet", d.csv("q.csv", "aircraftName\r\nQ1\r\n")});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // Row 2 asks for number 3, which the fixture holds; row 3 leaves the number empty and gets a
  // free one. Quiet drops the summary but keeps the refusal.
  const ToolRun partly = importCsv(
      {d.directory(), "-q", d.csv("p.csv", "recordNumber,aircraftName\r\n3,X\r\n,Q2\r\n")});
  EXPECT_EQ(partly.status, 1);
  EXPECT_EQ(partly.err, "row 2: record number 3 is in use (--replace rewrites it) -- skipped\n");
  const ToolRun exported = runTool(runExport, {d.directory(), "--quiet"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.err, "");
  // Quiet silences the messages, not the exported data. Finding Q2 also shows that the row after
  // the refused one was stored.
  EXPECT_NE(exported.out.find("Q2"), std::string::npos);
  const ToolRun checked = runTool(runCheck, {d.directory(), "--quiet"});
  EXPECT_EQ(checked.status, 0);
  // The check writes its report to out, so both streams are joined to show that quiet empties it
  // too.
  EXPECT_EQ(checked.out + checked.err, "");
}

}  // namespace
}  // namespace acdir::testing
