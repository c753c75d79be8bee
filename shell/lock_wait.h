// The wait for another program's database lock, made visible: once the program has waited
// DatabaseLocking::noticeAfter (1 s) for it, "Waiting for another program..." blinks centred on
// row 25 (a row notice, screen/row_notice.h), and when the wait ends, the lock taken or the
// limit passed, row 25 is put back as it stood before the notice covered it. Past the limit the
// error trap's in-use notice follows (error 75).
#pragma once

namespace acdir {

struct Program;

inline constexpr char kLockWaitNoticeText[] = "Waiting for another program...";

// Hooks the notice into the program's database locking (installed with the error trap).
void installLockWaitNotice(Program& p);

}  // namespace acdir
