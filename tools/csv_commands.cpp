// acdir-export and acdir-import.
#include "tools/csv_commands.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "data/database_image.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/error_code.h"
#include "tools/csv.h"
#include "tools/record_csv.h"
#include "tools/tool_database.h"
#include "tools/tool_options.h"

namespace acdir {
namespace {

constexpr const char* kExportUsage =
    "usage: acdir-export DIR [--output FILE]\n"
    "Writes every record of the aircraft database in DIR as CSV (RFC 4180, UTF-8): a header row\n"
    "of field names, then one row per record, its record number first. Without --output the\n"
    "CSV goes to standard output.\n"
    "Exit status: 0 all written, 1 some records left out (see standard error), 2 could not run.\n";

constexpr const char* kImportUsage =
    "usage: acdir-import DIR --input FILE [--truncate] [--replace]\n"
    "Stores the rows of a CSV file (as acdir-export writes it) in the aircraft database in DIR,\n"
    "the way the record screen's ADD and save store them.\n"
    "  --truncate  cut a value wider than its field instead of skipping its row\n"
    "  --replace   rewrite a record whose number is in use instead of skipping its row\n"
    "Exit status: 0 every row stored, 1 some rows skipped, 2 could not run or stopped.\n";

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool readHostFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Stores one row through the save; false when the store failed (`why` says how).
bool storeRow(ToolDatabase& database, const ImportedRow& row, bool replace, bool& inUse,
              bool& replaced, std::string& why) {
  DataState& p = database.state();
  WorkingRecord& w = p.workingRecord;
  w.recordNumber = static_cast<std::int16_t>(row.recordNumber);
  readRecord(p);
  if (std::optional<DosError> fault = database.takeFault()) {
    why = fault->what();
    return false;
  }
  inUse = !w.slotEmpty;
  replaced = false;
  if (inUse && !replace) return true;
  const std::string filedName = inUse ? fieldValue(w.values, field::kAircraftName) : "";
  w.values = row.values;
  w.isNew = inUse ? 0 : 1;
  // The outcome is read from the fault and from isNew below, as the record screen's save sets
  // them; the record display the screen would clear is no part of a tool.
  if (w.isNew == 1) {
    storeNewRecord(p);
  } else {
    rewriteRecord(p, filedName);
  }
  if (std::optional<DosError> fault = database.takeFault()) {
    why = fault->what();
    return false;
  }
  if (w.isNew != 0) {
    why = database.lastNotice();
    return false;
  }
  replaced = inUse;
  return true;
}

}  // namespace

std::optional<CsvTable> readImportFile(const std::string& path, std::ostream& err,
                                       std::string_view tool) {
  std::string text;
  if (!readHostFile(path, text)) {
    err << tool << ": cannot read " << path << '\n';
    return std::nullopt;
  }
  CsvTable table = readCsv(text);
  if (table.error) {
    err << tool << ": " << path << ": row " << table.error->row << ", column "
        << table.error->column << ": " << table.error->what << "; nothing was imported\n";
    return std::nullopt;
  }
  if (table.rows.empty() || table.rows.front().fields != csvHeader()) {
    err << tool << ": " << path << ": row 1 must be the header row:\n"
        << csvRecord(csvHeader()) << "nothing was imported\n";
    return std::nullopt;
  }
  return table;
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ToolOptions options;
  if (!parseToolOptions(args, {}, {"--output"}, options, err)) {
    err << kExportUsage;
    return 2;
  }
  if (options.help) {
    out << kExportUsage;
    return 0;
  }
  const std::string& dir = options.directory;
  try {
    ToolDatabase database(dir);
    if (!holdsDatabase(database, dir, err, "acdir-export")) return 2;
    const DatabaseImage image = readDatabaseImage(database.state(), database.files());
    const std::int64_t positions = recordCount(image.aircraft.view());
    std::string csv = csvRecord(csvHeader());
    std::size_t written = 0;
    std::size_t leftOut = 0;
    for (int n = kFirstRecordNumber; n <= kLastRecordNumber; ++n) {
      const std::int16_t slot = image.slotOf(n);
      if (slot == 0) continue;
      if (slot > positions) {
        err << "acdir-export: record number " << n << " left out: its slot points past the end "
            << "of AIRCRAFT.DAT (acdir-check --repair frees it)\n";
        ++leftOut;
        continue;
      }
      csv += csvRecord(exportedRow(n, *image.recordOf(n)));
      ++written;
    }
    const std::string output = options.value("--output");
    if (output.empty()) {
      out << csv << std::flush;
    } else {
      std::ofstream file(output, std::ios::binary | std::ios::trunc);
      file << csv;
      file.close();
      if (!file) {
        err << "acdir-export: cannot write " << output << '\n';
        return 2;
      }
    }
    err << "acdir-export: " << plural(written, "record", "records") << " written"
        << (output.empty() ? "" : " to " + output) << '\n';
    return leftOut == 0 ? 0 : 1;
  } catch (const DosError& e) {
    err << "acdir-export: " << dir << ": " << e.what() << '\n';
    return 2;
  }
}

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ToolOptions options;
  if (!parseToolOptions(args, {"--truncate", "--replace"}, {"--input"}, options, err) ||
      (!options.help && options.value("--input").empty())) {
    if (!options.help && options.value("--input").empty()) err << "--input FILE is needed\n";
    err << kImportUsage;
    return 2;
  }
  if (options.help) {
    out << kImportUsage;
    return 0;
  }
  const std::string& dir = options.directory;
  const std::optional<CsvTable> table =
      readImportFile(options.value("--input"), err, "acdir-import");
  if (!table) return 2;
  try {
    ToolDatabase database(dir);
    if (!holdsDatabase(database, dir, err, "acdir-import")) return 2;
    std::size_t added = 0;
    std::size_t replaced = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 1; i < table->rows.size(); ++i) {
      const CsvRow& row = table->rows[i];
      const ImportedRow record = importedRow(row, options.has("--truncate"));
      for (const std::string& note : record.notes) out << note << '\n';
      if (!record.problems.empty()) {
        for (const std::string& problem : record.problems) out << problem << " -- skipped\n";
        ++skipped;
        continue;
      }
      bool inUse = false;
      bool rewritten = false;
      std::string why;
      if (!storeRow(database, record, options.has("--replace"), inUse, rewritten, why)) {
        err << "acdir-import: row " << row.row << ": record number " << record.recordNumber
            << " could not be stored: " << why << "; the import stopped there\n";
        out << "acdir-import: " << plural(added, "record", "records") << " added, " << replaced
            << " replaced, " << plural(skipped, "row", "rows") << " skipped before row " << row.row
            << '\n';
        return 2;
      }
      if (inUse && !rewritten) {
        out << "row " << row.row << ": record number " << record.recordNumber
            << " is in use (--replace rewrites it) -- skipped\n";
        ++skipped;
      } else if (rewritten) {
        ++replaced;
      } else {
        ++added;
      }
    }
    out << "acdir-import: " << plural(added, "record", "records") << " added, " << replaced
        << " replaced, " << plural(skipped, "row", "rows") << " skipped\n";
    return skipped == 0 ? 0 : 1;
  } catch (const DosError& e) {
    err << "acdir-import: " << dir << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace acdir
