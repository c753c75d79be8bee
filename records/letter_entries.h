// Taking a record number out of the letter files, for DELETE and for a saved record whose name
// now files it under another character.
//
// A number is removed from one letter file by moving the file's last entry into the entry that
// holds it and lowering lastEntry by one; the file keeps its length, and the other entries keep
// their order. The letter file of the name the record was stored under is tried first. A number
// that is not there (a database written before entries moved on rename, an earlier failure, a
// name with no letter file) is looked for in every other letter file that exists and removed
// wherever it is found. No other record's entry is ever changed and no file is created. Corrupt
// headers are read as LetterIndex reads them (data/letter_index.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace acdir {

struct DataState;

// Removes the first entry holding `number` from the letter file at `path`, if the file exists.
// Returns whether an entry was removed. Throws DosError on a disk fault.
bool removeFromLetterFile(DataState& p, const std::string& path, std::int16_t number);

// Whether the letter file at `path` exists and holds `number` as an entry. Throws DosError on a
// disk fault.
bool letterFileHolds(DataState& p, const std::string& path, std::int16_t number);

// Removes `number` from the letter file of `filedName`, or, when it is not filed there, from
// every other letter file except `spare`. Each file is one trapped operation; returns false when
// the trap abandoned one (the files after it are left as they are).
bool unfileRecordNumber(DataState& p, std::string_view filedName, std::int16_t number,
                        const std::optional<std::string>& spare = std::nullopt);

}  // namespace acdir
