// acdir-export and acdir-import.
#include "tools/csv_commands.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <span>

#include "data/database_image.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_batch.h"
#include "data/record_store.h"
#include "platform/command_line.h"
#include "platform/cp437.h"
#include "platform/error_code.h"
#include "platform/progress_line.h"
#include "platform/stop_signals.h"
#include "platform/stream_files.h"
#include "shell/install.h"
#include "shell/parameters.h"
#include "tools/csv.h"
#include "tools/batch_size.h"
#include "tools/record_csv.h"
#include "tools/stored_records.h"
#include "tools/tool_database.h"
#include "tools/tool_options.h"

namespace acdir {
namespace {

constexpr const char* kExportUsage =
    "usage: acdir-export [OPTION]... DIR\n"
    "Writes every record of the aircraft database in DIR as CSV (RFC 4180, UTF-8): a header row\n"
    "of field names, then one row per record, its record number first.\n"
    "  -o, --output FILE  write to FILE (a temporary file renamed at the end) instead of standard\n"
    "                     output (- is standard output)\n"
    "  -q, --quiet        say nothing on success (no count of records written)\n"
    "      --encoding ENC the encoding written: utf-8 (the default), windows-1252, latin-1 or\n"
    "                     cp437; a character it lacks is written as its nearest form or ?\n"
    "      --wait SECONDS wait at most this long (default 30) while another program holds the\n"
    "                     database, then give up with status 2\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "Exit status: 0 all written, 1 some records left out (see standard error), 2 could not run.\n";

constexpr const char* kImportUsage =
    "usage: acdir-import [OPTION]... DIR [FILE]\n"
    "Stores the rows of a CSV file (- or no FILE with --input -: standard input) in the aircraft\n"
    "database in DIR, the way the record screen's ADD and save store them. Row 1 names the\n"
    "columns: any of acdir-export's field names, in any order, in any letter case; a missing\n"
    "field is empty. A row without a recordNumber takes the lowest free record number.\n"
    "  -i, --input FILE     the CSV file (instead of the FILE operand)\n"
    "  -d, --delimiter SEP  the field separator: , (the default), ; or tab\n"
    "  -n, --dry-run        check every row and say what would be stored; write nothing\n"
    "      --replace        rewrite a record whose number is in use instead of skipping its row\n"
    "      --duplicates WHAT\n"
    "                       a row without a number whose name is stored under another number\n"
    "                       with other values: skip (the default), add or update (rewrite the\n"
    "                       one stored record of that name); a row equal to a stored record is\n"
    "                       never stored again\n"
    "      --truncate       cut a value wider than its field instead of skipping its row\n"
    "      --encoding ENC   the file's encoding: utf-8 (the default), windows-1252, latin-1 or\n"
    "                       cp437 (a byte order mark is honoured whatever is given)\n"
    "      --strict         skip a row with a character that has no code page 437 form instead\n"
    "                       of storing its nearest form (O for a slashed O, EUR for the euro)\n"
    "      --verbatim       store values exactly as given (no trimming, no upper-casing)\n"
    "  -q, --quiet          say nothing when every row is stored, only what was not\n"
    "      --install        first make a new database in DIR as INSTALL makes it (DIR made\n"
    "                       when missing; refused where a database is); FILE may be empty\n"
    "      --wait SECONDS   wait at most this long (default 30) while another program holds the\n"
    "                       database, then give up with status 2\n"
    "      --no-lock        on a file system that takes no locks, store without the database\n"
    "                       lock (nothing then keeps other programs out)\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "Exit status: 0 every row stored (or stored already), 1 some rows refused, skipped as\n"
    "duplicates or not fitting, 2 could not run or stopped.\n";

const ProgramSpec kExport{
    "acdir-export",
    kExportUsage,
    {{"output", 'o', true}, {"encoding", 0, true}, {"quiet", 'q', false}, {kWaitOption, 0, true}}};
const ProgramSpec kImport{"acdir-import",
                          kImportUsage,
                          {{"input", 'i', true},
                           {"delimiter", 'd', true},
                           {"dry-run", 'n', false},
                           {"replace", 0, false},
                           {"truncate", 0, false},
                           {"verbatim", 0, false},
                           {"strict", 0, false},
                           {"duplicates", 0, true},
                           {"quiet", 'q', false},
                           {"encoding", 0, true},
                           {"install", 0, false},
                           {kWaitOption, 0, true},
                           {kNoLockOption, 0, false}}};

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Every name a file of the database can have in its data directory.
std::vector<std::string> databaseFileNames() {
  std::vector<std::string> names{std::string(kRecordIndexFile), std::string(kAircraftFile)};
  for (char c : kFilingCharacters) names.push_back(std::string(1, c) + ".IDX");
  return names;
}

bool sameLetters(std::string a, std::string b) {
  for (std::string* s : {&a, &b}) {
    for (char& c : *s) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return a == b;
}

// Whether `output` names one of the database's own files: a data file's name in the data
// directory (which a later store would create), reached by any path or symbolic link, or one of
// its files under another name (a hard link). Only a file with more than one name is held
// against each file of the database, so that the usual output costs a few stats of the data
// directory, not a lookup of every name a data file can have.
bool isDatabaseFile(ToolDatabase& database, const std::string& dir, const std::string& output) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(output, ec);
  if (ec) path = output;
  const std::optional<FileIdentity> parent =
      fileIdentity(path.has_parent_path() ? path.parent_path().string() : ".");
  if (parent && parent == fileIdentity(dir)) {
    for (const std::string& name : databaseFileNames()) {
      if (sameLetters(path.filename().string(), name)) return true;
    }
  }
  const std::optional<FileIdentity> target = fileIdentity(output);
  if (!target || target->names < 2) return false;
  for (const std::string& name : databaseFileNames()) {
    const std::optional<std::string> host =
        database.files().hostPathOf(dataFilePath(database.state(), name));
    if (host && fileIdentity(*host) == target) return true;
  }
  return false;
}

// For --install: the directory made when it is missing (its parent must exist).
bool makeInstallDirectory(const std::string& dir, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (std::filesystem::create_directory(dir, ec)) return true;
  err << "acdir-import: cannot make the directory " << dir << ": "
      << (ec ? ec.message() : std::string("a file of that name is in the way")) << '\n';
  return false;
}

// For --install: whether `dir` holds any file of a database already (said on `err`).
bool holdsDatabaseFile(ToolDatabase& database, const std::string& dir, std::ostream& err) {
  for (const std::string& name : databaseFileNames()) {
    if (database.has(name)) {
      err << "acdir-import: " << dir << " holds a database already (" << name
          << "); --install makes one only where there is none, nothing was changed\n";
      return true;
    }
  }
  return false;
}

// The encoding --encoding names (UTF-8 without it); a usage error otherwise, with its status
// in `status`.
std::optional<TextEncoding> encodingOption(const ProgramSpec& program, const CommandLine& line,
                                           int& status, std::ostream& err) {
  const std::optional<std::string> given = line.value("encoding");
  if (!given) return TextEncoding::kUtf8;
  if (std::optional<TextEncoding> named = textEncodingNamed(*given)) return named;
  status = usageError(
      program, "--encoding is utf-8, windows-1252, latin-1 or cp437, not \"" + *given + "\"", err);
  return std::nullopt;
}

// The one directory operand; a usage error otherwise.
std::optional<int> directoryOperand(const ProgramSpec& program, const CommandLine& line,
                                    std::size_t most, std::ostream& err) {
  if (line.operands.empty()) return usageError(program, "no directory given", err);
  if (line.operands.size() > most) {
    return usageError(program, "unexpected operand " + line.operands[most], err);
  }
  return std::nullopt;
}

}  // namespace

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kExport, args, line, out, err)) return *end;
  if (std::optional<int> end = directoryOperand(kExport, line, 1, err)) return *end;
  const std::string& dir = line.operands[0];
  const std::optional<std::string> output = line.value("output");
  const bool toStandardOutput = !output || *output == "-";
  int status = kUsageError;
  const std::optional<TextEncoding> encoding = encodingOption(kExport, line, status, err);
  if (!encoding) return status;
  const std::optional<std::chrono::milliseconds> limit = lockWaitLimit(kExport, line, status, err);
  if (!limit) return status;
  try {
    ToolDatabase database(dir);
    database.reportLockingOn(err, "acdir-export", *limit, false);
    if (!holdsDatabase(database, dir, err, "acdir-export")) return 2;
    // The program's parameter file, wherever the program is started: named so in any case.
    if (!toStandardOutput &&
        sameLetters(std::filesystem::path(*output).filename().string(), kParameterFile)) {
      err << "acdir-export: " << *output << " is the program's parameter file; nothing was "
          << "written\n";
      return 2;
    }
    if (!toStandardOutput && isDatabaseFile(database, dir, *output)) {
      err << "acdir-export: " << *output << " is a file of the database in " << dir
          << "; nothing was written\n";
      return 2;
    }
    DatabaseImage image;
    {
      const DatabaseLock lock(database.state(), LockMode::kShared);
      image = readDatabaseImage(database.state(), database.files());
    }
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
    if (*encoding != TextEncoding::kUtf8) {
      EncodedText encoded = fromUtf8(csv, *encoding);
      csv = std::move(encoded.bytes);
      if (encoded.replaced != 0) {
        err << "acdir-export: " << plural(encoded.replaced, "character", "characters")
            << " without a " << textEncodingName(*encoding)
            << " form written as the nearest form, or as ?\n";
      }
    }
    if (toStandardOutput) {
      out << csv;
      if (const std::optional<std::string> why = writeFailure(out)) {
        if (wroteIntoBrokenPipe(out)) return 2;  // the reader went away: said by its own end
        err << "acdir-export: cannot write standard output: " << *why << '\n';
        return 2;
      }
    } else {
      ReplacingFile file;
      if (!file.open(*output) || !file.write(csv) || !file.commit()) {
        err << "acdir-export: " << file.error() << "; nothing was written\n";
        return 2;
      }
    }
    if (!line.has("quiet")) {
      err << "acdir-export: " << plural(written, "record", "records") << " written"
          << (toStandardOutput ? "" : " to " + *output) << '\n';
    }
    return leftOut == 0 ? 0 : 1;
  } catch (const DosError& e) {
    err << "acdir-export: " << failureText(dir, *limit, e) << '\n';
    return 2;
  }
}

std::optional<ImportTable> readImportFile(const std::string& path, const ImportInput& how,
                                          std::ostream& err, std::string_view tool) {
  InputText input = readInputFile(path);
  const std::string name = path == "-" ? std::string("standard input") : path;
  if (!input.error.empty()) {
    err << tool << ": " << input.error << "; nothing was imported\n";
    return std::nullopt;
  }
  std::string likely;
  if (std::optional<std::string> utf16 = utf16ToUtf8(input.bytes)) {
    input.bytes = std::move(*utf16);
  } else if (how.encoding != TextEncoding::kUtf8 && !input.bytes.starts_with("\xEF\xBB\xBF")) {
    input.bytes = toUtf8(input.bytes, how.encoding);
  } else if (!isUtf8(input.bytes)) {
    likely = textEncodingName(likelyEncoding(input.bytes));
  }
  ImportTable imported{std::move(input.bytes), how.delimiter, {}, 0, likely};
  // Every row read once to check that the whole file is CSV before anything is stored; the rows
  // are kept only while they are turned into records, later.
  CsvReader reader(imported.text, how.delimiter);
  CsvRow header;
  const bool any = reader.next(header);
  for (CsvRow row; reader.next(row);) ++imported.dataRows;
  if (const std::optional<CsvError>& error = reader.error()) {
    err << tool << ": " << name << ": row " << error->row << ", column " << error->column << ": "
        << error->what << "; nothing was imported\n";
    return std::nullopt;
  }
  if (!any && how.mayBeEmpty) return imported;
  if (!any) {
    err << tool << ": " << name << " is empty: row 1 must name the columns, as in\n"
        << csvRecord(csvHeader()) << "nothing was imported\n";
    return std::nullopt;
  }
  std::string why;
  std::optional<CsvColumns> columns = csvColumns(header, why);
  if (!columns) {
    err << tool << ": " << name << ": " << why << " (row 1 names the columns, from\n"
        << csvRecord(csvHeader()) << "); nothing was imported\n";
    return std::nullopt;
  }
  imported.columns = std::move(*columns);
  return imported;
}

CsvReader ImportTable::rows() const {
  CsvReader reader(text, delimiter);
  CsvRow header;
  reader.next(header);
  return reader;
}

namespace {

// The field separator --delimiter names; nothing for one that cannot be.
std::optional<char> delimiterOf(const std::string& given) {
  if (given == "tab" || given == "\\t" || given == "\t") return '\t';
  if (given.size() == 1 && given != "\"" && given != "\r" && given != "\n") return given[0];
  return std::nullopt;
}

// The rows of one import, stored (or, in a dry run, counted) in file order.
class ImportRun {
 public:
  ImportRun(ToolDatabase& database, const ImportTable& input, const CommandLine& line,
            const StopSignals& stop, std::ostream& err)
      : database_(database),
        stop_(stop),
        input_(input),
        err_(err),
        replace_(line.has("replace")),
        dryRun_(line.has("dry-run")),
        quiet_(line.has("quiet")),
        duplicates_(
            duplicatesNamed(line.value("duplicates").value_or("skip")).value_or(Duplicates::kSkip)),
        form_{line.has("truncate"), line.has("verbatim"), line.has("strict"),
              input.likelyEncoding} {}

  int run() {
    takeRows();
    const std::optional<std::size_t> stoppedAt = dryRun_ ? countRows() : storeRows();
    reportProblemsBefore(stoppedAt.value_or(rows_.size()));
    if (!stoppedAt) countBeyondTheLastNumber();
    if (!quiet_) reportChanges();
    reportStoredAlready();
    if (notFitting_ != 0) {
      err_ << "acdir-import: " << plural(notFitting_, "row", "rows")
           << (notFitting_ == 1 ? " does" : " did") << " not fit: the directory holds 9,998 record "
           << "numbers ("
           << (notFitting_ == 1 ? "row " + std::to_string(firstNotFitting_)
                                : "rows " + std::to_string(firstNotFitting_) + " to " +
                                      std::to_string(lastNotFitting_))
           << ")\n";
    }
    if (stoppedAt) {
      summary(*stoppedAt < rows_.size() ? " before row " + std::to_string(rowOf(*stoppedAt)) : "");
      return 2;
    }
    if (!quiet_) reportUnfiled();
    if (!quiet_) summary("");
    return skipped_ == 0 && notFitting_ == 0 && duplicatesSkipped_ == 0 ? 0 : 1;
  }

 private:
  static bool progressShown(std::ostream& err) {
    return &err == &std::cerr && standardErrorIsTerminal();
  }

  std::size_t rowOf(std::size_t i) const { return rows_[i].row; }

  // What becomes of a row besides the store's own outcome.
  enum class RowKind {
    kStore,      // stored as its number (or the lowest free one) says
    kIdentical,  // a stored record holds exactly its values: not stored again
    kDuplicate,  // its name is stored under another number with other values: skipped
    kUpdate,     // the same, rewritten in place of the one stored record of that name
  };

  // The rows of the file turned into records, in file order. Only the rows that can still be
  // stored are kept: a row without a record number whose values or name are stored already is
  // counted (compare), and so is each such row past the 9,998th that is to take a free number,
  // as no free number can be left for it; their problems, if any, are kept to be reported.
  void takeRows() {
    constexpr std::size_t kMostNew = kLastRecordNumber - kFirstRecordNumber + 1;
    std::optional<StoredRecords> stored;  // read for the first row without a number
    std::size_t unnumbered = 0;
    CsvReader reader = input_.rows();
    for (CsvRow csv; reader.next(csv);) {
      ImportedRow row = importedRow(csv, input_.columns, form_);
      RowKind kind = RowKind::kStore;
      if (row.problems.empty() && row.recordNumber == 0) {
        if (!stored) stored = StoredRecords::read(database_);
        kind = compare(row, *stored);
        if (kind == RowKind::kIdentical || kind == RowKind::kDuplicate) continue;
        if (row.problems.empty() && kind == RowKind::kStore && ++unnumbered > kMostNew) {
          beyond_.note(row.row);
          for (const std::string& change : row.changes) beyondChanges_.note(change);
          continue;
        }
      }
      if (row.problems.empty() && row.recordNumber != 0 && kind == RowKind::kStore) {
        named_[static_cast<std::size_t>(row.recordNumber)] = true;
      }
      rows_.push_back(std::move(row));
      kinds_.push_back(kind);
    }
  }

  // A row without a record number against the records stored now: identical to one, or naming
  // one under another number (a duplicate, with --duplicates=update the one record it takes the
  // number of; refused when several carry the name), or neither.
  RowKind compare(ImportedRow& row, const StoredRecords& stored) {
    if (stored.empty()) return RowKind::kStore;
    const AircraftRecord record = encodeRecord(row.values);
    if (const int same = stored.identicalTo(record)) {
      if (identical_++ == 0) {
        firstIdentical_ =
            "row " + std::to_string(row.row) + " is record number " + std::to_string(same);
      }
      return RowKind::kIdentical;
    }
    const std::vector<int> numbers = stored.numbersNamed(record);
    if (numbers.empty() || duplicates_ == Duplicates::kAdd) return RowKind::kStore;
    const std::string name =
        "\"" + cp437ToUtf8(trimText(fieldValue(row.values, field::kAircraftName), Trim::kRight)) +
        "\"";
    if (duplicates_ == Duplicates::kSkip) {
      if (duplicatesSkipped_++ == 0) {
        firstDuplicate_ = "row " + std::to_string(row.row) + ", " + name + ", is record number " +
                          std::to_string(numbers.front());
      }
      return RowKind::kDuplicate;
    }
    if (numbers.size() == 1) {
      row.recordNumber = numbers.front();
      return RowKind::kUpdate;
    }
    std::string list;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      list += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
    }
    row.problems.push_back("row " + std::to_string(row.row) + ": the name " + name +
                           " is stored under record numbers " + list +
                           " (--duplicates=update rewrites only a name stored once)");
    return RowKind::kStore;
  }

  // The rows past the last free number, which were counted and not kept, join those that found
  // no free number in the store; they all come after them in the file.
  void countBeyondTheLastNumber() {
    if (beyond_.count != 0) {
      if (notFitting_ == 0) firstNotFitting_ = beyond_.first;
      notFitting_ += beyond_.count;
      lastNotFitting_ = beyond_.last;
    }
    changed_ += beyondChanges_.count;
    for (const std::string& change : beyondChanges_.firstFew) {
      if (firstChanges_.size() < kChangesShown) firstChanges_.push_back(change);
    }
  }

  // The rows not stored because they are stored already, each kind in one line.
  void reportStoredAlready() {
    if (identical_ != 0 && !quiet_) {
      err_ << "acdir-import: " << plural(identical_, "row holds", "rows hold")
           << " the values of a stored record and " << (identical_ == 1 ? "was" : "were")
           << " not stored again (the first: " << firstIdentical_ << ")\n";
    }
    if (duplicatesSkipped_ != 0) {
      err_ << "acdir-import: " << plural(duplicatesSkipped_, "row names", "rows name")
           << " an aircraft stored under another number with other values, skipped "
           << "(--duplicates=update rewrites the stored record, --duplicates=add stores a new "
           << "one; the first: " << firstDuplicate_ << ")\n";
    }
  }

  // A record stored (or, in a dry run, to be stored) from row index `i` under `number`: names
  // that begin with no letter A to Z are found by number only.
  void noteStored(std::size_t i, int number) {
    const std::string& name = fieldValue(rows_[i].values, field::kAircraftName);
    const std::optional<char> filed = filingCharacterOf(name);
    if (filed && *filed >= 'A' && *filed <= 'Z') return;
    if (unfiled_++ == 0) {
      firstUnfiled_ = "row " + std::to_string(rowOf(i)) + ", \"" +
                      cp437ToUtf8(trimText(name, Trim::kRight)) + "\", record number " +
                      std::to_string(number);
    }
  }

  void reportUnfiled() {
    if (unfiled_ == 0) return;
    err_ << "acdir-import: " << plural(unfiled_, "name is", "names are")
         << " empty or begin with no letter A to Z: "
         << (unfiled_ == 1 ? "its record is" : "their records are")
         << " filed in no letter file, so GET and the lists find "
         << (unfiled_ == 1 ? "it" : "them") << " by number only (the first: " << firstUnfiled_
         << ")\n";
  }

  // Reports the refused rows before row index `end` not reported yet, in file order.
  void reportProblemsBefore(std::size_t end) {
    for (; reported_ < end && reported_ < rows_.size(); ++reported_) {
      const ImportedRow& row = rows_[reported_];
      for (const std::string& note : row.notes) err_ << note << '\n';
      for (const std::string& problem : row.problems) err_ << problem << " -- skipped\n";
      if (!row.problems.empty()) ++skipped_;
      if (row.problems.empty()) noteChanges(row.changes);
    }
  }

  void noteChanges(const std::vector<std::string>& changes) {
    for (const std::string& change : changes) {
      if (firstChanges_.size() < kChangesShown) firstChanges_.push_back(change);
    }
    changed_ += changes.size();
  }

  // The values stored in their nearest form, counted, with the first few.
  void reportChanges() {
    if (changed_ == 0) return;
    err_ << "acdir-import: " << plural(changed_, "value", "values")
         << " with characters that code page 437 lacks " << (dryRun_ ? "would be" : "were")
         << " stored in their nearest form (--strict skips their rows instead)"
         << (changed_ > firstChanges_.size() ? ", the first " + std::to_string(kChangesShown) : "")
         << ":\n";
    for (const std::string& change : firstChanges_) err_ << "  " << change << '\n';
  }

  // The rows that can be stored, as entries of the bulk store, and the row index of each.
  // A plan (`plan`) passes over a number in use; the store stops at one it rewrites.
  void collectEntries(bool plan) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const ImportedRow& row = rows_[i];
      if (!row.problems.empty() || !stores(i)) continue;
      entries_.push_back({static_cast<std::int16_t>(row.recordNumber), &row.values,
                          !plan && rewrites(i) && row.recordNumber != 0});
      rowIndex_.push_back(i);
    }
  }

  // A dry run: every row planned as one batch through the bulk store's own rules, from what the
  // directory holds now, writing nothing. A row whose number is in use counts as replaced when
  // it would be rewritten.
  std::optional<std::size_t> countRows() {
    collectEntries(true);
    std::vector<BatchOutcome> outcomes;
    const BatchRun run = planNewRecords(database_.state(), entries_, named_, outcomes);
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
      const std::size_t i = rowIndex_[k];
      reportProblemsBefore(i + 1);
      rows_[i].recordNumber = outcomes[k].recordNumber;
      switch (outcomes[k].result.kind) {
        case StoreKind::kNoNumber:
          notFit(rowOf(i));
          break;
        case StoreKind::kInUse:
          if (rewrites(i)) {
            ++replaced_;
            noteStored(i, outcomes[k].recordNumber);
          } else {
            skipInUse(i);
          }
          break;
        default:
          ++added_;
          noteStored(i, outcomes[k].recordNumber);
      }
    }
    if (!run.failed() || outcomes.size() == entries_.size()) return std::nullopt;
    return stopAt(outcomes.size(), run.end);
  }

  // The rows stored in batches as BatchSize sizes them (tools/batch_size.h), a number in use
  // rewritten on its own with --replace. Returns the row the import stopped before, if it did
  // (a failed store, SIGINT or SIGTERM between two batches).
  std::optional<std::size_t> storeRows() {
    collectEntries(false);
    const StopSignals& stop = stop_;
    ProgressLine progress(err_, "acdir-import", rows_.size(), progressShown(err_));
    BatchSize batchSize(entries_.size());
    std::size_t next = 0;
    while (next < entries_.size()) {
      if (stop.requested()) {
        progress.finish();
        err_ << "acdir-import: stopped by signal " << stop.signal();
        if (next == 0) {
          err_ << " before any row was stored\n";
        } else {
          err_ << " between two batches; every row before row " << rowOf(rowIndex_[next])
               << " is stored as reported\n";
        }
        return rowIndex_[next];
      }
      const Stopwatch batchTime;
      std::vector<BatchOutcome> outcomes;
      const BatchRun run =
          storeNewRecords(database_.state(), std::span<const BatchEntry>(entries_).subspan(next),
                          named_, batchSize.entries(), outcomes);
      batchSize.took(batchTime.elapsed());
      for (std::size_t k = 0; k < outcomes.size(); ++k) {
        const std::size_t i = rowIndex_[next + k];
        reportProblemsBefore(i + 1);
        if (!take(i, outcomes[k])) {
          progress.finish();
          return i;
        }
      }
      next += outcomes.size();
      if (run.failed() && next == entries_.size()) {
        // Every row was written but the batch's files could not be closed (synced).
        progress.finish();
        err_ << "acdir-import: the last rows could not be written to the disk for sure: "
             << database_.reasonOf(run.end) << "; run acdir-check\n";
        return rows_.size();
      }
      if (run.failed()) {
        progress.finish();
        return stopAt(next, run.end);
      }
      progress.update(next < rowIndex_.size() ? rowIndex_[next] : rows_.size());
    }
    progress.finish();
    return std::nullopt;
  }

  // One row's outcome. False when a rewrite failed, which ends the import.
  bool take(std::size_t i, const BatchOutcome& outcome) {
    switch (outcome.result.kind) {
      case StoreKind::kNoNumber:
        notFit(rowOf(i));
        return true;
      case StoreKind::kInUse:
        break;
      default:
        ++added_;
        noteStored(i, outcome.recordNumber);
        return true;
    }
    if (!rewrites(i)) return skipInUse(i);
    return rewriteRow(i);
  }

  // Rewrites the record of a row whose number is in use, through the record store the record
  // screen saves with, the name compared (an update) and the rewrite under one exclusive lock.
  // False when the store failed, which it says. A number freed meanwhile is stored anew.
  bool rewriteRow(std::size_t i) {
    const ImportedRow& row = rows_[i];
    DataState& p = database_.state();
    WorkingRecord& w = p.workingRecord;
    StoreResult result;
    try {
      const DatabaseLock lock(p, LockMode::kExclusive);
      w.recordNumber = static_cast<std::int16_t>(row.recordNumber);
      if (kinds_[i] == RowKind::kUpdate && readRecord(p) &&
          fieldValue(encodeAndCut(w.values), field::kAircraftName) !=
              fieldValue(encodeAndCut(row.values), field::kAircraftName)) {
        // Another program gave the number to another aircraft since the names were compared.
        err_ << "row " << rowOf(i) << ": record number " << row.recordNumber
             << " holds another name since the import began -- skipped\n";
        ++skipped_;
        return true;
      }
      w.values = row.values;
      w.isNew = 0;
      result = rewriteRecord(p);
    } catch (const DosError& e) {
      result = {StoreKind::kDiskFault, e};  // the lock not taken in time
    }
    if (!result || result.fault) {
      err_ << "acdir-import: row " << rowOf(i) << ": record number " << row.recordNumber
           << " could not be stored: " << database_.reasonOf(result)
           << "; the import stopped there\n";
      return false;
    }
    ++(result.inPlace ? replaced_ : added_);
    noteStored(i, row.recordNumber);
    return true;
  }

  // The store ended at entry `k` for `why`: the rows before it reported, the reason said.
  std::size_t stopAt(std::size_t k, const StoreResult& why) {
    const std::size_t i = rowIndex_[k];
    reportProblemsBefore(i);
    err_ << "acdir-import: row " << rowOf(i) << ": ";
    if (entries_[k].recordNumber != 0) err_ << "record number " << entries_[k].recordNumber << " ";
    err_ << (dryRun_ ? "would not be stored: " : "could not be stored: ")
         << database_.reasonOf(why)
         << (dryRun_ ? "; the import would stop there\n" : "; the import stopped there\n");
    return i;
  }

  bool skipInUse(std::size_t i) {
    err_ << "row " << rowOf(i) << ": record number " << rows_[i].recordNumber
         << " is in use (--replace rewrites it) -- skipped\n";
    ++skipped_;
    return true;
  }

  void notFit(std::size_t row) {
    if (notFitting_++ == 0) firstNotFitting_ = row;
    lastNotFitting_ = row;
  }

  // Whether row index `i` goes to the store at all, and whether a number in use is rewritten.
  bool stores(std::size_t i) const {
    return kinds_[i] == RowKind::kStore || kinds_[i] == RowKind::kUpdate;
  }
  bool rewrites(std::size_t i) const { return replace_ || kinds_[i] == RowKind::kUpdate; }

  // Values in the form they are stored in (padded to their widths).
  static RecordValues encodeAndCut(const RecordValues& values) {
    return decodeRecord(encodeRecord(values));
  }

  // Every row counted: stored, stored already, not fitting or refused.
  void summary(const std::string& where) {
    const char* would = dryRun_ ? " would be" : "";
    err_ << "acdir-import: " << (dryRun_ ? "dry run, nothing written: " : "")
         << plural(added_, "record", "records") << would << " added, " << replaced_ << " replaced, "
         << identical_ << " identical, " << duplicatesSkipped_
         << (duplicatesSkipped_ == 1 ? " duplicate" : " duplicates") << " skipped, "
         << plural(notFitting_, "row", "rows") << " did not fit, " << skipped_ << " refused"
         << where << '\n';
  }

  ToolDatabase& database_;
  const StopSignals& stop_;
  const ImportTable& input_;
  std::ostream& err_;
  const bool replace_;
  const bool dryRun_;
  const bool quiet_;
  const Duplicates duplicates_;
  const ImportForm form_;
  std::vector<ImportedRow> rows_;
  std::vector<RowKind> kinds_;  // one per row kept
  // Rows counted and not kept: those past the last free number, and their changed values.
  struct Counted {
    std::size_t count = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    void note(std::size_t row) {
      if (count++ == 0) first = row;
      last = row;
    }
  } beyond_;
  struct Changes {
    std::size_t count = 0;
    std::vector<std::string> firstFew;
    void note(const std::string& change) {
      if (count++ < kChangesShown) firstFew.push_back(change);
    }
  } beyondChanges_;
  std::vector<BatchEntry> entries_;     // the rows that can be stored, in file order
  std::vector<std::size_t> rowIndex_;  // the row of each entry
  std::vector<bool> named_ = std::vector<bool>(kLastRecordNumber + 1, false);
  static constexpr std::size_t kChangesShown = 5;
  std::size_t reported_ = 0;  // the rows before this one are reported
  std::size_t changed_ = 0;   // values stored in their nearest form
  std::vector<std::string> firstChanges_;
  std::size_t added_ = 0;
  std::size_t replaced_ = 0;
  std::size_t skipped_ = 0;
  std::size_t notFitting_ = 0;
  std::size_t firstNotFitting_ = 0;
  std::size_t lastNotFitting_ = 0;
  std::size_t identical_ = 0;
  std::string firstIdentical_;
  std::size_t duplicatesSkipped_ = 0;
  std::string firstDuplicate_;
  std::size_t unfiled_ = 0;
  std::string firstUnfiled_;
};

}  // namespace

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return runImportWith({}, args, out, err);
}

int runImportWith(const FilesInFront& front, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err) {
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kImport, args, line, out, err)) return *end;
  if (std::optional<int> end = directoryOperand(kImport, line, 2, err)) return *end;
  const std::string& dir = line.operands[0];
  std::optional<std::string> input = line.value("input");
  if (line.operands.size() == 2) {
    if (input) return usageError(kImport, "give the input once: --input FILE or FILE", err);
    input = line.operands[1];
  }
  if (!input) return usageError(kImport, "no input given (FILE, or - for standard input)", err);
  const std::optional<char> delimiter = delimiterOf(line.value("delimiter").value_or(","));
  if (!delimiter) {
    return usageError(
        kImport,
        "--delimiter is one character (, ; |) or tab, not \"" + *line.value("delimiter") + "\"",
        err);
  }
  int status = kUsageError;
  const std::optional<TextEncoding> encoding = encodingOption(kImport, line, status, err);
  if (!encoding) return status;
  if (const std::optional<std::string> duplicates = line.value("duplicates");
      duplicates && !duplicatesNamed(*duplicates)) {
    return usageError(kImport, "--duplicates is skip, add or update, not \"" + *duplicates + "\"",
                      err);
  }
  const std::optional<std::chrono::milliseconds> limit = lockWaitLimit(kImport, line, status, err);
  if (!limit) return status;
  const bool install = line.has("install");
  if (install && line.has("dry-run")) {
    return usageError(kImport, "--install writes a database: it cannot be a --dry-run", err);
  }
  try {
    // From here on SIGINT and SIGTERM stop the import before its next batch (before the first,
    // when they come while the file is read).
    const StopSignals stop;
    if (install && !makeInstallDirectory(dir, err)) return 2;
    ToolDatabase database(dir, front);
    database.reportLockingOn(err, "acdir-import", *limit, line.has(kNoLockOption));
    if (install && holdsDatabaseFile(database, dir, err)) return 2;
    if (!install && !holdsDatabase(database, dir, err, "acdir-import")) return 2;
    const std::optional<ImportTable> table =
        readImportFile(*input, {*delimiter, *encoding, install}, err, "acdir-import");
    if (!table) {
      // A signal while the file was read (a pipe, a FIFO waiting for its writer).
      if (stop.requested()) {
        err << "acdir-import: stopped by signal " << stop.signal()
            << " before any row was stored\n";
      }
      return 2;
    }
    if (install) {
      // INSTALL's own file work, on the directory as the tools reach it.
      if (const StoreResult installed = writeInstalledDatabase(database.state()); !installed) {
        err << "acdir-import: " << dir << ": the database could not be installed: "
            << (installed.fault ? database.reasonOf(*installed.fault)
                                : std::string("it did not complete"))
            << "; nothing was imported\n";
        return 2;
      }
      if (!line.has("quiet")) err << "acdir-import: installed a new database in " << dir << '\n';
    }
    return ImportRun(database, *table, line, stop, err).run();
  } catch (const DosError& e) {
    err << "acdir-import: " << failureText(dir, *limit, e) << '\n';
    return 2;
  }
}

}  // namespace acdir
