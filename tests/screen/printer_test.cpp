// Printer output rules and the repeat of refused output.
#include "screen/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testkit/headless.h"

namespace acdir {
namespace {

TEST(Printer, LinesEndWithCrLfAndWrapAt80Columns) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  printer.print("AB");
  printer.printNumber(7, true);
  printer.print(std::string(80, '-'), true);  // fills the line: one CR LF, not two
  printer.tab(5);
  printer.print("X");
  printer.tab(3);  // beyond: next line
  printer.print("Y");
  printer.spaces(2);
  printer.printUsing("####", {12.0}, true);
  EXPECT_EQ(backend.printed(), "AB 7 \r\n" + std::string(80, '-') + "\r\n    X\r\n  Y    12\r\n");
  printer.print(std::string(75, '.'));
  printer.print("0123456789");  // does not fit: starts a new line first
  EXPECT_EQ(backend.printed().substr(backend.printed().size() - 12), "\r\n0123456789");
}

TEST(Printer, SpaceItemRunsOnPastColumn80LikeTheScreen) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  printer.print(std::string(74, '.'));
  printer.spaces(10);  // 6 blanks fill the line, 4 more start the next one
  printer.print("X");
  EXPECT_EQ(backend.printed(), std::string(74, '.') + "      \r\n    X");
}

TEST(Printer, RefusedOutputIsSentAgainUntilTaken) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  backend.failPrinterWrites(ErrorCode::kOutOfPaper, 3, 1);
  std::vector<int> codes;
  int recoveries = 0;
  printer.setFaultHandler(
      [&](const DosError& e, Clock::Duration) {
        codes.push_back(e.number());
        return RefusedOutput::kSendAgain;
      },
      [&] { ++recoveries; });
  auto start = backend.monotonic();
  printer.print("HELLO", true);
  EXPECT_EQ(codes, (std::vector<int>{27, 27, 27}));
  // The accepted parts are not sent twice.
  EXPECT_EQ(backend.printed(), "HELLO\r\n");
  EXPECT_EQ(backend.monotonic() - start, 3 * Printer::kRetryPause);
  EXPECT_EQ(recoveries, 1);
  printer.print("X");  // taken at once: no recovery to tell
  EXPECT_EQ(recoveries, 1);
}

TEST(Printer, RetriesArePacedOnTheClockAndTellHowLongTheOutputWasRefused) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  backend.failPrinterWritesFor(ErrorCode::kDeviceUnavailable, std::chrono::seconds(10));
  std::vector<Clock::Duration> refused;
  // A handler that returns at once: the pause is the printer's own, not a spin.
  printer.setFaultHandler([&](const DosError&, Clock::Duration refusedFor) {
    refused.push_back(refusedFor);
    return RefusedOutput::kSendAgain;
  });
  printer.print("ABC");
  EXPECT_EQ(backend.printed(), "ABC");
  EXPECT_EQ(backend.printerWrites(), 21);  // 20 refused in 10 s, then the one taken
  ASSERT_EQ(refused.size(), 20u);
  EXPECT_EQ(refused.front(), Clock::Duration::zero());
  EXPECT_EQ(refused.back(), 19 * Printer::kRetryPause);
  // A handler that waits itself shortens the printer's pause by as much.
  backend.failPrinterWritesFor(ErrorCode::kDeviceTimeout, std::chrono::seconds(2));
  printer.setFaultHandler([&](const DosError&, Clock::Duration) {
    backend.advance(std::chrono::milliseconds(300));
    return RefusedOutput::kSendAgain;
  });
  const int writes = backend.printerWrites();
  printer.print("D");
  EXPECT_EQ(backend.printerWrites() - writes, 5);
}

TEST(Printer, APrinterThatTakesPartOfTheOutputStartsItsRefusalAfresh) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  backend.failPrinterWrites(ErrorCode::kDeviceTimeout, 4, 1);
  std::vector<Clock::Duration> refused;
  printer.setFaultHandler([&](const DosError&, Clock::Duration refusedFor) {
    refused.push_back(refusedFor);
    return RefusedOutput::kSendAgain;
  });
  printer.print("ABCDE");
  EXPECT_EQ(backend.printed(), "ABCDE");
  EXPECT_EQ(refused, std::vector<Clock::Duration>(4, Clock::Duration::zero()));
}

TEST(Printer, AStopDropsAndCountsOutputUntilTheNextReadyTest) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  printer.print("FIRST", true);
  backend.failPrinterWritesFor(ErrorCode::kOutOfPaper, std::chrono::hours(1));
  int faults = 0;
  printer.setFaultHandler([&](const DosError&, Clock::Duration) {
    return ++faults == 3 ? RefusedOutput::kDrop : RefusedOutput::kSendAgain;
  });
  printer.print("SECOND");
  EXPECT_TRUE(printer.stopped());
  EXPECT_EQ(faults, 3);
  // While stopped nothing reaches the port, not even an attempt.
  const int writes = backend.printerWrites();
  printer.endLine();
  printer.print("THIRD", true);
  printer.print("FOURTH");
  EXPECT_EQ(backend.printerWrites(), writes);
  EXPECT_EQ(backend.printed(), "FIRST\r\n");
  // SECOND and its line end are one line, THIRD another, FOURTH (not ended) a third.
  EXPECT_EQ(printer.dropped().bytes, std::string("SECOND\r\nTHIRD\r\nFOURTH").size());
  EXPECT_EQ(printer.dropped().lines, 3);
  // The output rules went on: the next item is placed as on paper.
  EXPECT_EQ(printer.column(), 7);
  // A readiness test that fails keeps the stop; one that finds the printer ready restarts.
  backend.setPrinterStatus(kPrinterNotReady);
  EXPECT_EQ(printer.status(1), kPrinterNotReady);
  EXPECT_TRUE(printer.stopped());
  backend.failPrinterWritesFor(ErrorCode::kOutOfPaper, {});
  backend.setPrinterStatus(kPrinterReady);
  EXPECT_EQ(printer.status(1), kPrinterReady);
  EXPECT_FALSE(printer.stopped());
  EXPECT_EQ(printer.dropped().bytes, 0u);
  EXPECT_EQ(printer.dropped().lines, 0);
  printer.print("FIFTH");
  EXPECT_EQ(backend.printed(), "FIRST\r\nFIFTH");
}

TEST(Printer, ALineEndDroppedAloneCountsItsLine) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  printer.setFaultHandler([](const DosError&, Clock::Duration) { return RefusedOutput::kDrop; });
  printer.print("TEXT");
  backend.failPrinterWrites(ErrorCode::kDeviceFault, 1, 1);  // CR taken, LF refused
  printer.endLine();
  EXPECT_EQ(backend.printed(), "TEXT\r");
  EXPECT_EQ(printer.dropped().bytes, 1u);
  EXPECT_EQ(printer.dropped().lines, 1);
  printer.restart();
  printer.print("NEXT");
  EXPECT_EQ(backend.printed(), "TEXT\rNEXT");
}

TEST(Printer, WithoutHandlerTheFaultReachesTheCaller) {
  HeadlessBackend backend;
  Printer printer(backend, backend);
  backend.failPrinterWrites(ErrorCode::kDeviceFault, 1);
  EXPECT_THROW(printer.print("X"), PrinterError);
  EXPECT_EQ(printer.status(1), kPrinterReady);
  EXPECT_EQ(printer.status(2), kPrinterNotReady);
}

}  // namespace
}  // namespace acdir
