// The record file AIRCRAFT.DAT and the record index RECORD.IDX (named in data/data_files.h): the
// existence test of a data file, and the two operations that move the working record between disk
// and memory (readRecord, writeRecord). The record store (data/record_store.h) binds positions and
// makes every change of the record screens from these.
//
// Every operation tests that its file exists first (opening a missing file would create it),
// opens it (to read only where it only reads, so that a read-only database can be browsed),
// reads or writes whole records, and closes it (which flushes) before it returns. A
// missing file shows the path notice and the operation ends quietly. A disk fault goes to the
// error trap under the operation's errorLocation; when the trap abandons the operation, it ends
// with the working record as described below and its caller goes on.
//
// Corrupt index contents are read as follows, so that nothing crashes and nothing is written
// outside the files:
//   - a slot holding a negative position is an empty slot;
//   - a record number outside 2 to 9999 has no slot: it reads as empty and is never bound;
//   - a lastPosition below 1 or at 32767 refuses every add with a notice, so no position is
//     ever reused or wrapped;
//   - a lastPosition below the number of whole records in AIRCRAFT.DAT hands out the first
//     position past the end of the file, so no record the file holds is ever written over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/data_files.h"
#include "data/data_state.h"
#include "data/record_layout.h"
#include "platform/file_system.h"

namespace acdir {

constexpr int kFirstRecordNumber = 2;
constexpr int kLastRecordNumber = 9999;
constexpr int kIndexRecordCount = 9999;  // records of a freshly installed RECORD.IDX
constexpr int kLastPosition = 32767;     // the largest position a 16-bit slot can hold

// Whether `number` can name a record (2 to 9999).
constexpr bool isRecordNumber(int number) {
  return number >= kFirstRecordNumber && number <= kLastRecordNumber;
}

// The path of data file `fileName` when it exists; otherwise there is none. Every data
// operation tests its file this way first, as opening a missing file would create it. RECORD.IDX
// is not tested while this run holds the database lock on it: the lock holds the file open.
std::optional<std::string> dataFileIfThere(DataState& p, std::string_view fileName);
// The same, showing the path notice (data/data_notices.h) for a missing file.
std::optional<std::string> existingDataFile(DataState& p, std::string_view fileName);

// The first `most` bytes of `file` (fewer when the file is shorter) in one read, without asking
// for its size first.
std::string leadingBytes(RecordFile& file, std::size_t most);

// One 16-bit little-endian record of an index file (a read past the end gives 0).
std::int16_t readIndexValue(RecordFile& file, std::int64_t record);
void writeIndexValue(RecordFile& file, std::int64_t record, std::int16_t value);

// Loads the record of workingRecord.recordNumber. Outcome: slotEmpty and position 0 for a free
// number (the values keep what they held); otherwise position is the slot and the twenty values
// are the record's, each exactly its field's width. Returns true when the values were loaded
// for this number. A missing RECORD.IDX shows the path notice and changes nothing; a missing
// AIRCRAFT.DAT shows it after position was set. A disk fault changes nothing but clearing
// slotEmpty, so a record that could not be read is never taken for a free number. Both files
// are read under the database's shared lock (unless the caller holds the lock already); a lock
// another program held past the limit counts as a disk fault.
bool readRecord(DataState& p);

// Writes the twenty values at workingRecord.position (each padded or cut to its width). Returns
// true when the record was written and its file closed. A missing AIRCRAFT.DAT shows the path
// notice and writes nothing; a position below 1 writes nothing; a disk fault goes to the trap
// (the record may then be written in part).
bool writeRecord(DataState& p);

// Steps without existence tests or trapping, for callers that run several of them as one
// trapped operation (the installation). They throw DosError on a disk fault.
namespace recordio {
struct Binding {
  enum class Status { kBound, kFull, kDamaged, kInUse } status = Status::kBound;
  std::int16_t position = 0;  // the new position when bound; the slot's position when in use
};
// Reads the slot of `recordNumber` from RECORD.IDX at `indexPath`: when it names a position
// already, writes nothing (kInUse, with that position). Otherwise reads lastPosition; when it
// can grow, takes the larger of it
// and `filePositions` (the whole records AIRCRAFT.DAT holds; 0 to go by the header alone),
// writes that + 1 into record 1 and then into record `recordNumber`. Writes nothing when
// lastPosition or filePositions is 32767 or more (full) or lastPosition is below 1 (damaged).
// `binding` is filled in before anything is written, so that the caller of an operation that a
// fault abandoned knows which position it had chosen.
void bindNextPosition(FileSystem& files, const std::string& indexPath, int recordNumber,
                      int filePositions, Binding& binding);
// Sets the slot of `recordNumber` back to 0 if it names `position`.
void unbindSlot(FileSystem& files, const std::string& indexPath, int recordNumber, int position);
// Writes `values` as the record at `position` of the record file at `dataPath`.
void putRecord(FileSystem& files, const std::string& dataPath, int position,
               const RecordValues& values);
}  // namespace recordio

}  // namespace acdir
