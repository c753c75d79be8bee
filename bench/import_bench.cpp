// acdir-import of a fleet file as people have them: 14,758 rows, the twenty field names as the
// header in a shuffled order, no record numbers, into an empty database: 9,998 rows stored in
// the free numbers, 4,760 reported as not fitting. Each iteration starts from the empty files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "data/record_file.h"
#include "data/record_layout.h"
#include "tests/support/temp_dir.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"

namespace acdir {
namespace {

constexpr int kFleetRows = 14758;

// An empty database: RECORD.IDX of 9,999 records (lastPosition 1), no records, A.IDX to Z.IDX.
void writeEmptyDatabase(const std::filesystem::path& dir) {
  std::string index(kIndexRecordCount * 2, '\0');
  index[0] = 1;
  std::ofstream(dir / "RECORD.IDX", std::ios::binary) << index;
  std::ofstream(dir / "AIRCRAFT.DAT", std::ios::binary);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::ofstream(dir / (std::string(1, letter) + ".IDX"), std::ios::binary)
        << std::string("\1\0", 2);
  }
}

std::string fleetFile() {
  std::vector<std::string> header;
  for (const RecordField& f : recordFields) header.emplace_back(f.name);
  std::mt19937 random(18);
  std::shuffle(header.begin(), header.end(), random);
  std::string csv = csvRecord(header);
  const char* const types[] = {"B737-800", "A320-200", "B747-8F", "E190", "ATR72-600"};
  for (int row = 1; row <= kFleetRows; ++row) {
    std::vector<std::string> fields;
    for (const std::string& name : header) {
      if (name == "aircraftName") {
        fields.push_back(std::string(types[row % 5]) + " N" + std::to_string(row));
      } else if (name == "engines") {
        fields.push_back(std::to_string(2 + row % 3));
      } else if (name == "userNotes") {
        fields.push_back("base eddf, leased");
      } else {
        fields.push_back(std::to_string(row % 100));
      }
    }
    csv += csvRecord(fields);
  }
  return csv;
}

void BM_ImportFleetWithoutNumbers(benchmark::State& state) {
  testing::TempDir work;
  const std::filesystem::path input = work.path() / "fleet.csv";
  std::ofstream(input, std::ios::binary) << fleetFile();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path dir = work.path() / std::to_string(++round);
    std::filesystem::create_directory(dir);
    writeEmptyDatabase(dir);
    std::ostringstream out;
    std::ostringstream err;
    state.ResumeTiming();
    const int status = runImport({dir.string(), input.string()}, out, err);
    if (status != 1 || err.str().find("9998 records added") == std::string::npos) {
      state.SkipWithError(err.str().c_str());
    }
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFleetRows);
}
BENCHMARK(BM_ImportFleetWithoutNumbers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace acdir
