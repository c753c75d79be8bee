// What one change of the record store did, as a value: every store entry point returns it
// (data/record_store.h), and so does each entry of a batch (data/record_batch.h). The record
// screens show their notices from it (data/data_notices.h); the tools print it. Nothing reads a
// screen to learn what happened.
#pragma once

#include <optional>
#include <utility>

#include "platform/error_code.h"
#include "screen/toolkit_state.h"

namespace acdir {

enum class StoreKind {
  kStored,          // done: the record written (and bound and filed), or its slot freed
  kPathMissing,     // RECORD.IDX or AIRCRAFT.DAT is not there; nothing was written
  kIndexFull,       // no position is left (lastPosition or AIRCRAFT.DAT at 32767); nothing written
  kIndexDamaged,    // lastPosition below 1; nothing was written
  kLetterFileFull,  // the letter file of the name has no record left; nothing was written
  kInUse,           // the number is stored already (a batch passes it over)
  kNoNumber,        // the number names no record slot, or an entry without one finds none free
  kDiskFault,       // a disk fault (`fault`) abandoned it; what it had written binds nothing
};

struct StoreResult {
  StoreResult() = default;
  StoreResult(StoreKind k, std::optional<DosError> f = std::nullopt)
      : kind(k), fault(std::move(f)) {}

  StoreKind kind = StoreKind::kStored;
  // The disk fault of kDiskFault (the lock not taken in time is error 75). With kStored: a fault
  // after the record was stored, which left a letter entry where it was.
  std::optional<DosError> fault;
  // The record was written over the one its number held (a rewrite), not stored as a new one.
  bool inPlace = false;

  bool stored() const { return kind == StoreKind::kStored; }
  explicit operator bool() const { return stored(); }
};

// Runs `step` under the trap (runTrapped); a disk fault that abandons it comes back as the
// result, kDiskFault with the fault.
template <typename Step>
StoreResult trappedStep(ToolkitState& t, int errorLocation, Step&& step) {
  std::optional<DosError> fault;
  const bool completed = runTrapped(t, errorLocation, [&] {
                           try {
                             step();
                           } catch (const DosError& e) {
                             fault = e;
                             throw;
                           }
                         }).completed;
  if (completed) return {};
  return {StoreKind::kDiskFault, std::move(fault)};
}

}  // namespace acdir
