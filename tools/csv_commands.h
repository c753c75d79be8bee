// acdir-export DIR [--output FILE] and acdir-import DIR --input FILE [--truncate] [--replace]:
// the commands behind the programs, so that tests run them in-process. DIR is the aircraft data
// directory on the host; FILE is CSV as tools/record_csv.h describes it.
//
// acdir-export writes the header row and every record in use in record-number order, to FILE or
// to standard output, and says on standard error how many it wrote. A record whose slot points
// past the end of AIRCRAFT.DAT is left out and named there. Exit status: 0 all written, 1 some
// left out, 2 could not run.
//
// acdir-import reads the whole of FILE first (a file that is no valid CSV, or whose first row is
// not the header, stores nothing), then stores its rows in order through the record store the
// record screen saves with (data/record_store.h): a free number as ADD stores it (record index,
// record file, letter file), a number in use only with --replace, rewritten in place with its
// letter entry moved when its name's first character changed. Every row it skips is reported with
// the reason, one line each, on standard output, followed by a summary. A store that fails (a disk
// fault, a full record index) ends the import there. Exit status: 0 every row stored, 1 some
// skipped, 2 could not run or stopped.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv.h"

namespace acdir {

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The rows of the import file at host path `path`: nothing, with the reason on `err` after
// "`tool`: ", when it cannot be read, is no valid CSV or does not start with the header row.
std::optional<CsvTable> readImportFile(const std::string& path, std::ostream& err,
                                       std::string_view tool);

}  // namespace acdir
