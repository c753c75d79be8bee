// Database installation: the INSTALL dialogue, the overwrite warning and the disk retry notice
// that the error trap ends in after a disk fault.
#pragma once

#include "data/store_result.h"

namespace acdir {

struct DataState;

// Runs the whole dialogue; returns when the user declines or the files are written.
void installDatabase(DataState& p);
// The files of a new database written into the aircraft data directory, as the dialogue writes
// them once it has its answers: an old database there removed when A.IDX exists, then
// RECORD.IDX, A.IDX to Z.IDX and AIRCRAFT.DAT with the sample aircraft as record number 2 (its
// progress shown on the console). One operation under the database's exclusive lock; a disk
// fault goes to the error trap and ends it, and comes back in the result (the lock not taken in
// time is error 75). Stored when every file was written.
StoreResult writeInstalledDatabase(DataState& p);
// Entered from the error trap after its disk message. Y runs installDatabase afresh, N
// abandons; either way it returns and the failed operation's caller goes on.
void diskRetryNotice(DataState& p);

}  // namespace acdir
