// Databases for the reliability harnesses: INSTALL through the real dialogue, many records
// stored quickly through the data layer, a data directory's files as bytes, what a database
// holds (its records by number and the entries of each letter file), and acdir-check run
// in-process on a directory.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/database_image.h"
#include "data/record_layout.h"
#include "tests/reliability/reliability_rig.h"

namespace acdir::testing {

// Every file of a directory with its bytes, by name.
using FileSet = std::map<std::string, std::string>;
FileSet filesIn(const std::filesystem::path& directory);
// Makes the directory hold exactly `files`.
void replaceFiles(const std::filesystem::path& directory, const FileSet& files);

// Installs C:\NV\AIRCRAFT through the dialogue (the path, Enter, Y, and Y at the overwrite
// warning if it comes).
RunEnd installThroughDialogue(Rig& rig);

struct NewRecord {
  int number;
  RecordValues values;
};
// Stores the records as ADD and save would, in order (next position, the record, its letter
// entry), with each data file opened once for all of them.
void storeRecords(Rig& rig, const std::vector<NewRecord>& records);
// A record with the given name and a few other fields filled in.
NewRecord recordNamed(int number, const std::string& name, const std::string& engines = "1",
                      const std::string& manufacturer = "");
// `count` records numbered from `first`, named across every letter (a type and a registration
// built from the number), with engines, makers, hours and years that vary.
std::vector<NewRecord> varietyOfRecords(int first, int count);

// What a database holds: each record in use with its values, and each letter file's entries.
struct Contents {
  std::map<int, RecordValues> records;
  std::map<std::string, std::multiset<int>> filed;  // by letter file name, empty files left out
  bool operator==(const Contents&) const = default;
};
Contents contentsOf(const DatabaseImage& image);
DatabaseImage imageOf(Rig& rig);

// acdir-check on the directory, in-process.
struct CheckRun {
  int status = -1;
  std::string out;
};
CheckRun runAcdirCheck(const std::filesystem::path& directory, bool repair = false);

}  // namespace acdir::testing
