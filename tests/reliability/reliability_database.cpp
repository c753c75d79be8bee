// Building, reading and checking the harnesses' databases.
#include "tests/reliability/reliability_database.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "data/letter_index.h"
#include "data/record_file.h"
#include "platform/key_codes.h"
#include "shell/install.h"
#include "tools/check_command.h"

namespace acdir::testing {

// Gives the harnesses two views of a database: the raw bytes of its files, and its contents as
// records and letter file entries, which can be equal when the bytes are not. Databases are made
// by running the install dialogue and then writing records straight into the index, data and
// letter files, without the editor. The checker is called in the same process on a directory.
FileSet filesIn(const std::filesystem::path& directory) {
  FileSet files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void replaceFiles(const std::filesystem::path& directory, const FileSet& files) {
  // Clearing the directory first keeps files left from earlier out of the copy, so that filesIn
  // gives back exactly `files`.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  for (const auto& [name, bytes] : files) {
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
}

RunEnd installThroughDialogue(Rig& rig) {
  rig.backend.pushText("C:\\NV\\AIRCRAFT");
  rig.backend.pushKeys({keys::kEnter, "Y", "Y"});
  const RunEnd end = rig.run([&] { installDatabase(rig.program); });
  // The second Y is left over when there was no overwrite warning.
  while (rig.backend.pendingKeys() > 0) rig.backend.readKey(std::chrono::milliseconds(0));
  return end;
}

void storeRecords(Rig& rig, const std::vector<NewRecord>& records) {
  Program& p = rig.program;
  FileSystem& files = rig.files;
  std::vector<int> positions;
  {
    std::unique_ptr<RecordFile> index =
        files.openRecords(dataFilePath(p, kRecordIndexFile), kIndexRecordLength);
    // Slot 1 of the index holds the last position in use, and the slot of a record's number holds
    // its position in the data file. If slot 1 holds 1, three new records get positions 2, 3 and
    // 4, and slot 1 ends at 4. The numbers must be new: a repeated one would have its slot moved
    // to the later position and be filed twice. Positions must fit in 16 bits, signed.
    int last = readIndexValue(*index, 1);
    for (const NewRecord& r : records) {
      positions.push_back(++last);
      writeIndexValue(*index, r.number, static_cast<std::int16_t>(last));
    }
    writeIndexValue(*index, 1, static_cast<std::int16_t>(last));
    index->close();
  }
  {
    std::unique_ptr<RecordFile> data =
        files.openRecords(dataFilePath(p, kAircraftFile), kRecordLength);
    for (std::size_t i = 0; i < records.size(); ++i) {
      data->write(positions[i], encodeRecord(records[i].values).bytes);
    }
    data->close();
  }
  // Grouping by path opens each letter file once and keeps the order of `records` within it. A
  // record whose name gives no letter file is stored but not filed.
  std::map<std::string, std::vector<int>> byLetterFile;
  for (const NewRecord& r : records) {
    if (auto path = letterFileForName(p, fieldValue(r.values, field::kAircraftName))) {
      byLetterFile[*path].push_back(r.number);
    }
  }
  for (const auto& [path, numbers] : byLetterFile) {
    LetterIndex letters(files, path);
    for (int n : numbers) letters.append(static_cast<std::int16_t>(n));
    letters.close();
  }
}

NewRecord recordNamed(int number, const std::string& name, const std::string& engines,
                      const std::string& manufacturer) {
  NewRecord r{number, {}};
  fieldValue(r.values, field::kAircraftName) = name;
  fieldValue(r.values, field::kEngines) = engines;
  fieldValue(r.values, field::kManufacturer) = manufacturer;
  return r;
}

// The values depend on the number alone, so a record can be made again for comparison. `first`
// must not be negative, as the number also picks the table entries.
std::vector<NewRecord> varietyOfRecords(int first, int count) {
  static const char* const kTypes[] = {
      "AERONCA CHAMP", "BARON",       "CESSNA 172", "DAKOTA",    "EXTRA 300", "FUNK B",
      "GRUMMAN AA5",   "HUSKY",       "ISLANDER",   "JODEL",     "KING AIR",  "LAKE BUCC",
      "MOONEY M20",    "NAVION",      "ORION",      "PIPER CUB", "QUICKIE",   "RALLYE",
      "SKYLANE",       "TAYLORCRAFT", "ULTRA",      "VAGABOND",  "WACO",      "XTREME",
      "YAK 52",        "ZLIN 242"};
  static const char* const kMakers[] = {"CESSNA", "PIPER", "BEECH", "MOONEY", "GRUMMAN", ""};
  std::vector<NewRecord> records;
  for (int i = 0; i < count; ++i) {
    const int number = first + i;
    NewRecord r{number, {}};
    // 7 and 26 share no factor, so 26 numbers in a row use each type once, and with it each first
    // letter: 1 gives HUSKY, 2 gives ORION.
    const std::string type = kTypes[(number * 7) % 26];
    fieldValue(r.values, field::kAircraftName) = type + " N" + std::to_string(number);
    fieldValue(r.values, field::kEngines) = std::to_string(1 + number % 4);
    fieldValue(r.values, field::kModelNumber) = std::to_string(100 + number % 900);
    fieldValue(r.values, field::kTotalHours) = std::to_string(number * 3 % 9000);
    fieldValue(r.values, field::kSmoh) = std::to_string(number % 1500);
    fieldValue(r.values, field::kManufacturer) = kMakers[number % 6];
    fieldValue(r.values, field::kYearBuilt) = std::to_string(1940 + number % 80);
    fieldValue(r.values, field::kUserNotes) = "NOTE " + std::to_string(number);
    records.push_back(std::move(r));
  }
  return records;
}

Contents contentsOf(const DatabaseImage& image) {
  Contents c;
  for (int number = kFirstRecordNumber; number <= kLastRecordNumber; ++number) {
    if (std::optional<RecordValues> values = image.recordOf(number)) c.records[number] = *values;
  }
  for (const FileImage& letters : image.letters) {
    if (!letters.exists()) continue;
    // A multiset ignores the order of the entries but still tells a number filed twice from one
    // filed once.
    std::multiset<int> entries;
    for (std::int16_t e : letterEntries(letters.view())) entries.insert(e);
    // Empty letter files are left out, so an empty file and a missing one compare equal.
    if (!entries.empty()) c.filed[letters.name] = std::move(entries);
  }
  return c;
}

DatabaseImage imageOf(Rig& rig) {
  return readDatabaseImage(rig.program, rig.files);
}

CheckRun runAcdirCheck(const std::filesystem::path& directory, bool repair) {
  std::vector<std::string> args = {directory.string()};
  if (repair) args.push_back("--repair");
  std::ostringstream out;
  std::ostringstream err;
  CheckRun run;
  run.status = runCheck(args, out, err);
  // The error text follows all of the normal output, whatever order they were written in.
  run.out = out.str() + err.str();
  return run;
}

}  // namespace acdir::testing
