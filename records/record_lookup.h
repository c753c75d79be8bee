// Record lookup: what the user typed at a selection prompt (a record number or the beginning of
// a name) becomes the loaded working record. A name is looked for in the letter file of its
// first letter, entry by entry; a key pauses the scan and Escape as the next key ends it. Two or
// more matches are listed on rows 17 to 25 and nothing is chosen.
#pragma once

#include <string_view>

namespace acdir {

struct DataState;
struct RecordWorkState;

inline constexpr std::string_view kNoMatchesText = " NO MATCHES ";

// Resolves lineEntry.typedText (the caller has set recordNumber to 0). Results: recordNumber (0
// when nothing was chosen), slotEmpty, lookupFailed and the values.
// - A digit first: typedText must be all digits; its first four make the number, which must be
//   2 or more, else lookupFailed is set and recordNumber stays. A record that could not be read
//   (a missing data file after its notice, a disk fault) leaves recordNumber 0.
// - A letter first: the letter file of that letter is scanned for stored names that begin with
//   the first 20 characters, upper-cased. Only an entry that names a record number whose record
//   could be read is compared, so a stale or damaged entry never counts as a match. The second
//   match opens the match list (matchListShown) with both lines; later matches add theirs. At
//   the end row 25 is cleared, " NO MATCHES " blinks there at column 34 when nothing matched,
//   and the scan pauses for one second before blanking it. Exactly one match is loaded;
//   otherwise recordNumber is 0. The text window is rows 1 to 24 afterwards. The letter file
//   and the data files are read once, at the start (data/letter_walk.h), and the one match is
//   loaded from what the scan read. A disk fault in the letter file ends the scan with
//   recordNumber 0; data files that cannot be read (the lock another program held past the
//   limit among them) end it at the first entry they fail, after one notice, and with
//   recordNumber 0 and no " NO MATCHES ", since no name was compared.
// - Anything else (or nothing) sets lookupFailed without opening any file.
void lookupSelection(DataState& p, RecordWorkState& r);

}  // namespace acdir
