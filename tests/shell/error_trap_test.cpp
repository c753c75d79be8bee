// The error trap's routing by class, the printer's repeat, the launch's notice, the disk
// message and the fatal screen.
#include "shell/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "shell/program_state.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

struct ErrorTrapTest : ::testing::Test {
  Scenario s;
  Program& p = s.p();
};

TEST_F(ErrorTrapTest, PrinterFaultsRepeatTheOutputUntilItIsTaken) {
  struct Case {
    ErrorCode code;
    int failures;
    std::size_t accepted;
  };
  for (Case c : {Case{ErrorCode::kOutOfPaper, 3, 0}, Case{ErrorCode::kDeviceTimeout, 1, 0},
                 Case{ErrorCode::kDeviceFault, 2, 3}, Case{ErrorCode::kDeviceUnavailable, 5, 1}}) {
    Scenario t;
    for (int r = 1; r <= 25; ++r) t.console().writeAt(std::string(80, '.'), r, 1, 7);
    t.backend.failPrinterWrites(c.code, c.failures, c.accepted);
    t.p().printer.print("HELLO WORLD", true);
    // Every byte arrives once, in order; nothing is shown; the stored code is back at 0.
    EXPECT_EQ(t.backend.printed(), "HELLO WORLD\r\n") << static_cast<int>(c.code);
    EXPECT_EQ(t.p().error.errorCode, 0);
    EXPECT_EQ(t.p().error.errorLocation, location::kPrinterOutput);
    EXPECT_EQ(t.text(12, 1, 80), std::string(80, '.'));
  }
}

TEST_F(ErrorTrapTest, PrinterBranchOutcome) {
  for (ErrorCode code : {ErrorCode::kDeviceTimeout, ErrorCode::kDeviceFault, ErrorCode::kOutOfPaper,
                         ErrorCode::kDeviceUnavailable}) {
    p.error = {};
    EXPECT_EQ(p.errorTrap(DosError(code), 512), TrapOutcome::kRetry);
    EXPECT_EQ(p.error.errorCode, 0);
    EXPECT_EQ(p.error.errorLocation, 512);
  }
}

TEST_F(ErrorTrapTest, FileClassAtTheLaunchContinuesAtTheMenuNotice) {
  for (ErrorCode code : {ErrorCode::kBadFileNameOrNumber, ErrorCode::kFileNotFound,
                         ErrorCode::kBadFileMode, ErrorCode::kBadFileName}) {
    p.error = {99, 99};
    EXPECT_EQ(p.errorTrap(DosError(code), location::kMainMenuLaunch),
              TrapOutcome::kContinueAtMenuNotice);
    EXPECT_EQ(p.error.errorCode, 0);
    EXPECT_EQ(p.error.errorLocation, 0);
  }
}

TEST(ErrorTrap, FatalCodesEndTheProgramWithTheFatalScreen) {
  struct Case {
    ErrorCode code;
    int location;
    std::string row13;
  };
  const Case cases[] = {
      {ErrorCode::kBadRecordNumber, 131, "ERR =  63  LINE  131 "},
      {ErrorCode::kInputPastEndOfFile, location::kReadParameters, "ERR =  62  LINE  120 "},
      {ErrorCode::kIllegalFunctionCall, 0, "ERR =  5  LINE  0 "},
      // The file class anywhere but the launch is fatal too.
      {ErrorCode::kFileNotFound, location::kInformation, "ERR =  53  LINE  150 "},
      {ErrorCode::kDeviceIoError, 320, "ERR =  57  LINE  320 "},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.console().setColors(14, 1);
    s.console().setTextWindow(7, 18);
    for (int r = 1; r <= 25; ++r) s.console().writeAt(std::string(80, '.'), r, 1, 7);
    EXPECT_EQ(s.run([&] { s.p().errorTrap(DosError(c.code), c.location); }), RunEnd::kProgramExit);
    EXPECT_EQ(s.exitStatus, 1);
    EXPECT_EQ(s.rowUtf8(12), "A FATAL error has occurred. Please RE-BOOT.");
    EXPECT_EQ(s.rowUtf8(13), c.row13.substr(0, c.row13.size() - 1));
    EXPECT_EQ(s.text(13, 1, static_cast<int>(c.row13.size())), c.row13);
    // The whole of rows 1 to 24 and row 25 were cleared in the current colours.
    for (int r : {1, 6, 11, 14, 19, 24, 25}) EXPECT_EQ(s.rowUtf8(r), "") << r;
    EXPECT_EQ(s.attributeAt(1, 1), attributeOf(14, 1));
    EXPECT_EQ(s.attributeAt(12, 1), attributeOf(14, 1));
    // Two tones, then the window of rows 1 to 24 again.
    ASSERT_EQ(s.backend.sounds().size(), 2u);
    EXPECT_EQ(s.backend.sounds()[0].hertz, 200);
    EXPECT_EQ(s.backend.sounds()[0].ticks, 3);
    EXPECT_EQ(s.backend.sounds()[1].hertz, 50);
    EXPECT_EQ(s.backend.sounds()[1].ticks, 1);
    EXPECT_EQ(s.console().windowTop(), 1);
    EXPECT_EQ(s.console().windowBottom(), 24);
    // The message reached the display before the end.
    EXPECT_EQ(s.backend.lastFrame().at(12, 1).ch, 'A');
  }
}

TEST_F(ErrorTrapTest, DiskClassShowsTheDiskMessageThenTheRetryNotice) {
  for (ErrorCode code : {ErrorCode::kDiskFull, ErrorCode::kPermissionDenied,
                         ErrorCode::kDiskNotReady, ErrorCode::kPathNotFound}) {
    Scenario t;
    t.backend.recordFrames(true);
    t.console().setTextWindow(5, 10);
    t.backend.pushKey("N");  // the retry notice's answer: abandon the operation
    TrapOutcome outcome{};
    EXPECT_EQ(t.run([&] { outcome = t.p().errorTrap(DosError(code), 330); }), RunEnd::kReturned);
    EXPECT_EQ(outcome, TrapOutcome::kAbandon);
    EXPECT_EQ(t.p().error.errorCode, static_cast<int>(code));
    EXPECT_EQ(t.p().error.errorLocation, 330);
    // The disk message stood alone on row 12 for one second before the notice.
    EXPECT_TRUE(
        t.shownInSomeFrame(12, 11, "A DISK error has occurred. Probably bad floppy/open drive."));
    EXPECT_GE(t.backend.monotonic(), ticksToDuration(18));
  }
}

TEST_F(ErrorTrapTest, DiskMessageLayout) {
  s.console().setTextWindow(7, 18);
  for (int r = 1; r <= 25; ++r) s.console().writeAt(std::string(80, '.'), r, 1, 7);
  diskErrorNotice(p);
  EXPECT_EQ(s.rowUtf8(12),
            std::string(10, ' ') + "A DISK error has occurred. Probably bad floppy/open drive.");
  EXPECT_EQ(s.rowUtf8(1), "");
  EXPECT_EQ(s.rowUtf8(24), "");
  EXPECT_EQ(s.console().windowTop(), 1);
  EXPECT_EQ(s.backend.monotonic(), ticksToDuration(18));
}

TEST_F(ErrorTrapTest, RunTrappedAbandonsADiskFaultAndRethrowsOthers) {
  s.backend.pushKey("N");
  bool after = false;
  EXPECT_FALSE(runTrapped(p, 301, [&] {
    throw DosError(ErrorCode::kDiskFull);
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_TRUE(runTrapped(p, 302, [] {}));
  // A fatal code never comes back: the program ends.
  EXPECT_EQ(s.run([&] { runTrapped(p, 303, [] { throw DosError(ErrorCode::kBadRecordNumber); }); }),
            RunEnd::kProgramExit);
  EXPECT_EQ(s.text(13, 1, 21), "ERR =  63  LINE  303 ");
}

}  // namespace
}  // namespace acdir
