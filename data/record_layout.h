// The aircraft record: twenty space-padded text fields in 236 bytes, the static table that
// describes them (widths, offsets, screen labels and positions), the record codec, and the
// 16-bit little-endian integers that the index files are made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace acdir {

constexpr std::size_t kRecordLength = 236;
constexpr std::size_t kIndexRecordLength = 2;  // one 16-bit integer per record
constexpr int kFieldCount = 20;

// One field of the record and where the record screen shows it.
struct RecordField {
  int number;              // 1 to 20
  std::string_view name;   // the field's name in the code
  int width;               // characters on disk
  int offset;              // byte offset in the record
  std::string_view label;  // the label on the record screen
  int row;                 // screen row of the value
  int column;              // screen column of the value
};

inline constexpr std::array<RecordField, kFieldCount> recordFields{{
    {1, "aircraftName", 20, 0, "AIRCRAFT :", 4, 14},
    {2, "engines", 2, 20, "Engines:", 4, 54},
    {3, "modelNumber", 5, 22, "Model # :", 4, 70},
    {4, "powerPlantMaker", 15, 27, "Pwr Plant Mfg:", 5, 18},
    {5, "totalHours", 5, 42, "Tot Hr:", 5, 53},
    {6, "smoh", 5, 47, "SMOH:", 5, 66},
    {7, "manufacturer", 15, 52, "Manufacturer :", 6, 18},
    {8, "yearBuilt", 4, 67, "Year Mfg.:", 6, 56},
    {9, "avionics", 25, 71, "Avionics:", 7, 13},
    {10, "fuelCapacity", 5, 96, "Fuel Capacity (US Gal) :", 7, 70},
    {11, "cruiseSpeed", 6, 101, "Cruise (kts) :", 10, 17},
    {12, "endurance", 6, 107, "Endurance 75% :", 10, 61},
    {13, "cgArm", 3, 113, "CG ARM (in) :", 11, 17},
    {14, "usefulCargo", 4, 116, "Useful Cargo :", 11, 60},
    {15, "serviceCeiling", 5, 120, "Service Ceiling :", 12, 21},
    {16, "stallSpeed", 10, 125, "Stall TAS (No Flap) :", 12, 66},
    {17, "climbRate", 3, 135, "Rate of Climb (SL):", 13, 23},
    {18, "emptyWeight", 6, 138, "Empty Weight:", 13, 58},
    {19, "userNotes", 50, 144, "User Notes :", 14, 16},
    {20, "maintenanceNotes", 42, 194, "Maintenance Notes :", 15, 23},
}};

// Field numbers (1-based, as in recordFields); fieldValue(values, number) is the field's value.
namespace field {
constexpr int kAircraftName = 1;
constexpr int kEngines = 2;
constexpr int kModelNumber = 3;
constexpr int kPowerPlantMaker = 4;
constexpr int kTotalHours = 5;
constexpr int kSmoh = 6;
constexpr int kManufacturer = 7;
constexpr int kYearBuilt = 8;
constexpr int kAvionics = 9;
constexpr int kFuelCapacity = 10;
constexpr int kCruiseSpeed = 11;
constexpr int kEndurance = 12;
constexpr int kCgArm = 13;
constexpr int kUsefulCargo = 14;
constexpr int kServiceCeiling = 15;
constexpr int kStallSpeed = 16;
constexpr int kClimbRate = 17;
constexpr int kEmptyWeight = 18;
constexpr int kUserNotes = 19;
constexpr int kMaintenanceNotes = 20;
}  // namespace field

using RecordValues = std::array<std::string, kFieldCount>;

// The value of field `number` (1 to 20).
inline std::string& fieldValue(RecordValues& values, int number) {
  return values[static_cast<std::size_t>(number - 1)];
}
inline const std::string& fieldValue(const RecordValues& values, int number) {
  return values[static_cast<std::size_t>(number - 1)];
}

// The 236 bytes of one record as they lie in AIRCRAFT.DAT.
struct AircraftRecord {
  std::array<std::uint8_t, kRecordLength> bytes{};
};

// Each value copied left-aligned into its field, padded with spaces or cut to the width.
AircraftRecord encodeRecord(const RecordValues& values);
// The twenty values cut out by offset and width; each exactly its field's width, padding kept.
RecordValues decodeRecord(const AircraftRecord& record);

// `text` padded with spaces or cut to `width` characters.
std::string fitToWidth(std::string_view text, int width);

// 16-bit little-endian two's-complement integers.
std::int16_t decodeInt16(std::span<const std::uint8_t, 2> bytes);
std::array<std::uint8_t, 2> encodeInt16(std::int16_t value);

// Record `record` (1-based) of an index file's bytes: 0 past the end; a half record at the end
// reads its one byte as the low byte, as a read past the end gives zero bytes.
std::int16_t indexValue(std::string_view bytes, std::int64_t record);
// The records an index file's bytes hold, a half record at the end counted.
std::int64_t indexRecordCount(std::string_view bytes);

}  // namespace acdir
