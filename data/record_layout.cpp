// The record codec: values to the 236 on-disk bytes and back, and the 16-bit integers of the
// index files.
#include "data/record_layout.h"

namespace acdir {

// The codec below copies by offset and width with no bounds checks of its own, so it relies on
// this: a gap would leave zero bytes in an encoded record, and an overlap would let a later field
// overwrite an earlier one.
static_assert(
    [] {
      int end = 0;
      for (const RecordField& f : recordFields) {
        if (f.offset != end) return false;
        end += f.width;
      }
      return end == static_cast<int>(kRecordLength);
    }(),
    "the record fields must tile the 236-byte record");

std::string fitToWidth(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

AircraftRecord encodeRecord(const RecordValues& values) {
  AircraftRecord record;
  for (const RecordField& f : recordFields) {
    // Exactly f.width characters come back, so the loop below never indexes past the text, even
    // for an empty value.
    std::string text = fitToWidth(fieldValue(values, f.number), f.width);
    for (int i = 0; i < f.width; ++i) {
      record.bytes[static_cast<std::size_t>(f.offset + i)] =
          static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    }
  }
  return record;
}

RecordValues decodeRecord(const AircraftRecord& record) {
  RecordValues values;
  for (const RecordField& f : recordFields) {
    const auto* start = record.bytes.data() + f.offset;
    // Built from pointer and length, so a zero byte inside a field is kept and does not end the
    // value.
    fieldValue(values, f.number) =
        std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(f.width));
  }
  return values;
}

std::int16_t decodeInt16(std::span<const std::uint8_t, 2> bytes) {
  // Bytes FF FF combine to 65535, which the signed cast turns into -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::array<std::uint8_t, 2> encodeInt16(std::int16_t value) {
  auto u = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
}

std::int16_t indexValue(std::string_view bytes, std::int64_t record) {
  std::array<std::uint8_t, 2> pair{};
  const std::uint64_t at = static_cast<std::uint64_t>(record - 1) * kIndexRecordLength;
  if (record >= 1 && at < bytes.size()) {
    pair[0] = static_cast<std::uint8_t>(bytes[at]);
    // In a 5-byte file record 3 starts at byte 4; the missing high byte stays 0.
    if (at + 1 < bytes.size()) pair[1] = static_cast<std::uint8_t>(bytes[at + 1]);
  }
  return decodeInt16(pair);
}

std::int64_t indexRecordCount(std::string_view bytes) {
  // Rounds up: 5 bytes give (5 + 1) / 2 = 3 records, and none give 0.
  return static_cast<std::int64_t>((bytes.size() + kIndexRecordLength - 1) / kIndexRecordLength);
}

}  // namespace acdir
