// Database installation: the INSTALL dialogue, the overwrite warning and the disk retry notice
// that the error trap ends in after a disk fault.
#pragma once

namespace acdir {

struct DataState;

// Runs the whole dialogue; returns when the user declines or the files are written.
void installDatabase(DataState& p);
// Entered from the error trap after its disk message. Y runs installDatabase afresh, N
// abandons; either way it returns and the failed operation's caller goes on.
void diskRetryNotice(DataState& p);

}  // namespace acdir
