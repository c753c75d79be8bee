// acdir-export DIR [--output FILE] and acdir-import DIR [--input] FILE [OPTION]...: the commands
// behind the programs, so that tests run them in-process. DIR is the aircraft data directory on
// the host; FILE is CSV as tools/record_csv.h describes it.
//
// acdir-export writes the header row and every record in use in record-number order, to FILE or
// to standard output ("-" or no --output), and says on standard error how many it wrote. A
// record whose slot points past the end of AIRCRAFT.DAT is left out and named there. Every write
// is checked; FILE is written under a temporary name and renamed at the end, so a failed export
// never leaves a part of its CSV under the name asked for; a FILE that is one of the database's
// own files is refused. When the reader of standard output goes away (`| head`), the export ends
// without a word. Exit status: 0 all written, 1 some left out, 2 could not run.
//
// acdir-import reads the whole of FILE first ("-": standard input; a regular file or a pipe of
// at most 64 MiB): a file that is no valid CSV, or whose first row names a column that is no
// field, stores nothing. It then stores its rows in order through the record store the record
// screen saves with (data/record_store.h): a row with a free number as ADD stores it (record index,
// record file, letter file), a number in use only with --replace (rewritten in place, its letter
// entry moved when its name's first character changed). A row without a number takes the lowest
// number that is free and that no other row of the file names; rows that find none are counted as
// not fitting. Every row it skips is reported with the reason, one line each, followed by a
// summary, all on standard error; with --dry-run it says what would be stored and writes nothing. A
// store that fails (a disk fault, a full record index) ends the import there. Exit status: 0 every
// row stored, 1 some skipped or not fitting, 2 could not run or stopped.
//
// With --install the import first makes a new database in DIR (made when missing) through
// INSTALL's own file work (shell/install.h), so the files are those INSTALL writes, byte for
// byte; a DIR that holds any file of a database is refused, and FILE (read and checked first)
// may be empty.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "tools/csv.h"
#include "tools/record_csv.h"
#include "tools/tool_database.h"

namespace acdir {

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// acdir-import with `front` in front of the database's files (tools/tool_database.h).
int runImportWith(const FilesInFront& front, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err);

// An import file read whole and checked: its text (as UTF-8), its header's columns and its data
// rows, which are read again one at a time (so that they need not all be kept at once).
struct ImportTable {
  std::string text;
  char delimiter = ',';
  CsvColumns columns;
  std::size_t dataRows = 0;  // the rows after the header
  // The encoding the file is likely in when it was to be UTF-8 and is not ("windows-1252");
  // empty otherwise.
  std::string likelyEncoding;

  // A reader of the data rows: the header is read already.
  CsvReader rows() const;
};

// How an import file is read: its field separator, its encoding (UTF-8 unless given; a UTF-8
// or UTF-16 byte order mark is honoured whatever is given), and whether it may be empty.
struct ImportInput {
  char delimiter = ',';
  TextEncoding encoding = TextEncoding::kUtf8;
  bool mayBeEmpty = false;
};

// Reads the import file at host path `path` ("-": standard input) as `how` says: nothing, with
// the reason on `err` after "`tool`: ", when it cannot be read, is no valid CSV or its header
// names no known columns, or is empty unless it may be.
std::optional<ImportTable> readImportFile(const std::string& path, const ImportInput& how,
                                          std::ostream& err, std::string_view tool);

}  // namespace acdir
