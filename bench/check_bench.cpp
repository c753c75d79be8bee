// acdir-check on a full database: 9,998 records (every record number from 2 to 9999) filed
// under their letters, read whole and checked, with and without the plausibility remarks.
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <sstream>

#include "bench/raw_floors.h"
#include "data/database_image.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "tests/support/temp_dir.h"
#include "tools/check_command.h"
#include "tools/database_check.h"
#include "tools/tool_database.h"

namespace acdir {
namespace {

// A data directory holding a whole database, written through the data layer's record writers
// with one open per file.
class FullDatabase {
 public:
  FullDatabase() {
    ToolDatabase database(dir_.path());
    DataState& p = database.state();
    FileSystem& files = database.files();
    std::unique_ptr<RecordFile> index =
        files.openRecords(dataFilePath(p, kRecordIndexFile), kIndexRecordLength);
    std::unique_ptr<RecordFile> data =
        files.openRecords(dataFilePath(p, kAircraftFile), kRecordLength);
    std::vector<std::vector<std::int16_t>> filed(26);
    for (int number = kFirstRecordNumber; number <= kLastRecordNumber; ++number) {
      RecordValues values;
      const char first = static_cast<char>('A' + (number * 7) % 26);
      fieldValue(values, field::kAircraftName) =
          std::string(1, first) + "IRCRAFT " + std::to_string(number);
      fieldValue(values, field::kEngines) = std::to_string(1 + number % 2);
      fieldValue(values, field::kTotalHours) = std::to_string(number);
      fieldValue(values, field::kSmoh) = std::to_string(number / 2);
      fieldValue(values, field::kYearBuilt) = std::to_string(1950 + number % 70);
      const int position = number;  // positions 2 to 9999, in number order
      data->write(position, encodeRecord(values).bytes);
      writeIndexValue(*index, number, static_cast<std::int16_t>(position));
      filed[static_cast<std::size_t>(first - 'A')].push_back(static_cast<std::int16_t>(number));
    }
    writeIndexValue(*index, 1, kLastRecordNumber);
    data->close();
    index->close();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      LetterIndex letters(files, *letterFileFor(p, letter));
      letters.writeLastEntry(1);
      for (std::int16_t n : filed[static_cast<std::size_t>(letter - 'A')]) letters.append(n);
      letters.close();
    }
  }
  std::string directory() const { return dir_.path().string(); }

 private:
  testing::TempDir dir_;
};

const FullDatabase& fullDatabase() {
  static const FullDatabase database;
  return database;
}

void BM_CheckFullDatabase(benchmark::State& state) {
  ToolDatabase database(fullDatabase().directory());
  for (auto _ : state) {
    const CheckResult result = checkDatabase(readDatabaseImage(database.state(), database.files()));
    if (!result.faults.empty()) state.SkipWithError("the full database has faults");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * 9998);
}
BENCHMARK(BM_CheckFullDatabase)->Unit(benchmark::kMillisecond);

// The check's floor, in the same run: every file of the database read once (bench/raw_floors.h).
void BM_CheckFloorEveryFileReadOnce(benchmark::State& state) {
  const bench::RawPaths paths(fullDatabase().directory());
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::rawWholeFiles(paths, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  }
}
BENCHMARK(BM_CheckFloorEveryFileReadOnce)->Unit(benchmark::kMillisecond);

// The whole command as a user runs it, the plausibility remarks included.
void BM_CheckCommandPlausible(benchmark::State& state) {
  const std::string dir = fullDatabase().directory();
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCheck({dir, "--plausible"}, out, err);
    if (status != 0) state.SkipWithError(out.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * 9998);
}
BENCHMARK(BM_CheckCommandPlausible)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace acdir
