// The record store: every change the record screens make to the data files, one call per change.
//   storeNewRecord      a record under a free number (ADD, then F1 in the save menu)
//   rewriteRecord       an existing record rewritten in place, re-filed when its name now
//                       begins with a character that files it elsewhere
//   deleteStoredRecord  a record taken out of the directory (DELETE, answered Y)
//
// Each call is one transaction under the database's exclusive lock (data/database_lock.h),
// taken when it is called and let go when it returns, with every file it opened closed (and so
// flushed). Inside it every data file is tested for existence first (a missing one shows the
// path notice and ends the call before anything is written), then read and written in the
// order given below. Each call returns what it did as a StoreResult (data/store_result.h) and
// shows no notice: its screen shows the notice from that value once the lock is let go. A disk
// fault goes to the error trap under the location of the step it hit (the trap shows it once
// the lock is let go) and comes back in the result; when the trap abandons the step, the call
// undoes what it had written so far (where that can be done, each undo quietly). The lock not
// taken in time is a disk fault of its own (error 75), with nothing read or written.
// Nothing outside these calls changes AIRCRAFT.DAT, RECORD.IDX or a letter file for the record
// screens.
//
// What each call depends on is read inside it, under the lock, never taken from before: the
// slot of workingRecord.recordNumber and the name stored at that position (what another program
// may have changed since the record was shown), lastPosition (RECORD.IDX record 1), the length
// of AIRCRAFT.DAT, and the letter files' headers and entries. Two programs saving the same
// number therefore never bind two positions to it: the last save wins, as on one screen.
//   - storeNewRecord stores under the free number; a number another program has stored since
//     is saved in place over that record, as ADD saves a number in use.
//   - rewriteRecord writes at the position the slot names now and re-files from the name stored
//     there; a record another program has deleted since is stored again under its number.
//   - deleteStoredRecord takes out the record shown only while the slot still names its
//     position (read and written in one open); one another program has deleted (whose number
//     may hold another record since) is gone already, and nothing is changed. The number leaves
//     the letter file of the name shown, or whichever it is filed in now.
// While the lock is held RECORD.IDX is known to be there (the lock holds it open), so it is not
// tested again; AIRCRAFT.DAT is tested once per call.
//
// Letter entries: a number joins a letter file as LetterIndex::append puts it (lastEntry first,
// then the entry). It leaves one by moving the file's last entry into the entry that holds it
// and lowering lastEntry by one; the file keeps its length and the other entries their order.
// The letter file of the name the record was filed under is tried first; a number that is not
// there (a database written before entries moved on rename, an earlier failure, a name with no
// letter file) is looked for in every other letter file that exists and removed wherever it is
// found. No other record's entry is ever changed and no letter file is created by a removal.
// Corrupt headers are read as LetterIndex reads them (data/letter_index.h).
#pragma once

#include "data/store_result.h"

namespace acdir {

struct DataState;

// Stores the working record as a new record under its recordNumber, in this order: RECORD.IDX
// (the next position into record 1, then into the number's slot), AIRCRAFT.DAT (the record at
// that position), then the letter file of the stored name (created when missing; a name with no
// letter file is not filed). Stored, with isNew cleared, only when all three were done. A store
// that fails at any step (a missing data file, tested before anything is written; a full or
// damaged index; a full letter file; a disk fault) binds nothing: a slot already bound is freed
// again and a letter entry already counted is taken back, so isNew stays 1 and saving again
// stores the record once. A number another program has stored since is saved in place over
// that record (inPlace).
//
// The position: lastPosition + 1, or the first position past the end of AIRCRAFT.DAT when
// lastPosition is below its whole records. A lastPosition (or a file) at 32767 is kIndexFull,
// one below 1 kIndexDamaged; a recordNumber outside 2 to 9999 is kNoNumber.
StoreResult storeNewRecord(DataState& p);

// Rewrites the working record in place at its position in AIRCRAFT.DAT. When its name now files
// it under another letter file than the name stored there did, the number then leaves the
// letter files it is in (as deleteStoredRecord takes it out) and joins the new one, unless it
// is there already, so the record can still be found by name. Stored (inPlace) when the record
// was rewritten; a letter entry that could not be moved after that (a disk fault, reported by
// the trap and kept in `fault`) leaves the record found by number all the same.
StoreResult rewriteRecord(DataState& p);

// Frees workingRecord.recordNumber: its slot in RECORD.IDX becomes 0, then the number leaves
// the letter files (that of the stored name first, the others when it is not there). Stored
// without a change when the record shown (workingRecord.position) is gone already.
// AIRCRAFT.DAT is never written: the record's bytes stay at their position, unreachable. When
// the slot cannot be freed (RECORD.IDX missing, a disk fault), the letter entry stays, so the
// record is still found by name and by number. Stored when the slot was freed; a letter entry
// that could not be removed after that is the result's `fault`.
StoreResult deleteStoredRecord(DataState& p);

}  // namespace acdir
