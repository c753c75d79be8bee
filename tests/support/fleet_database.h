// A large database written straight into its files, for request budgets and benchmarks: record
// numbers 2 to records + 1 at the positions of their numbers, names as skewed as a real fleet.
// With 9,998 records (numbers 2 to 9999) exactly 4,193 names are filed under A; the others are
// spread over B to Z. Within a letter the entries stand in number order, the names in no order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "data/record_layout.h"

namespace acdir::testing {

inline constexpr int kFleetRecords = 9998;  // record numbers 2 to 9999
inline constexpr int kFleetUnderA = 4193;   // of those, filed under A

// Where record number `n` (2 to 9999) of the full fleet is filed: 'A' for 4,193 of them.
inline char fleetLetter(int n) {
  const int spread = (n * 37) % kFleetRecords;  // a permutation of the numbers 2 to 9999
  if (spread < kFleetUnderA) return 'A';
  return static_cast<char>('B' + (spread - kFleetUnderA) % 25);
}

inline std::string fleetName(int n) {
  static const char* const kTypes[] = {"AERONCA CHAMP", "AVIAT HUSKY", "ARCHER II", "AERO COMMANDR",
                                       "AMERICAN AA1"};
  char name[32];
  if (fleetLetter(n) == 'A') {
    std::snprintf(name, sizeof name, "%s N%05d", kTypes[n % 5], (n * 7919) % 100000);
  } else {
    std::snprintf(name, sizeof name, "%cIRCRAFT %d N%05d", fleetLetter(n), n % 7,
                  (n * 7919) % 100000);
  }
  return name;
}

inline RecordValues fleetRecord(int n) {
  RecordValues values;
  fieldValue(values, field::kAircraftName) = fleetName(n);
  fieldValue(values, field::kEngines) = n % 9 == 0 ? "2" : "1";
  fieldValue(values, field::kManufacturer) = n % 3 == 0 ? "PIPER" : "CESSNA";
  fieldValue(values, field::kYearBuilt) = std::to_string(1950 + n % 70);
  fieldValue(values, field::kSmoh) = std::to_string(n % 2000);
  fieldValue(values, field::kUserNotes) = "HANGAR " + std::to_string(n % 40);
  return values;
}

inline void appendFleetInt16(std::string& out, int value) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

inline void writeFleetFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes RECORD.IDX, AIRCRAFT.DAT and A.IDX to Z.IDX of `records` records into `directory`
// (created).
inline void writeFleetDatabase(const std::filesystem::path& directory,
                               int records = kFleetRecords) {
  std::filesystem::create_directories(directory);
  const int last = records + 1;
  std::string index;
  appendFleetInt16(index, last);  // lastPosition
  for (int n = 2; n <= 9999; ++n) appendFleetInt16(index, n <= last ? n : 0);
  writeFleetFile(directory / "RECORD.IDX", index);

  std::string data(kRecordLength, '\0');  // position 1 carries no meaning
  std::string letters[26];
  for (int n = 2; n <= last; ++n) {
    const AircraftRecord record = encodeRecord(fleetRecord(n));
    data.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    appendFleetInt16(letters[fleetLetter(n) - 'A'], n);
  }
  writeFleetFile(directory / "AIRCRAFT.DAT", data);
  for (int i = 0; i < 26; ++i) {
    std::string file;
    appendFleetInt16(file, static_cast<int>(letters[i].size() / 2) + 1);
    writeFleetFile(directory / (std::string(1, static_cast<char>('A' + i)) + ".IDX"),
                   file + letters[i]);
  }
}

// The parameter file the program would create, naming C:\NV\AIRCRAFT\ as its data directory.
inline void writeFleetParameters(const std::filesystem::path& root) {
  writeFleetFile(root / "NVPARM.OVL",
                 "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
                 "\"Pilot Name\",15,0,\"(555) 555-5555\"\r\n");
}

}  // namespace acdir::testing
