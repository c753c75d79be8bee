// Printer output rules and the repeat of refused output.
#include "screen/printer.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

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
  backend.failPrinterWrites(ErrorCode::kOutOfPaper, 3, 2);
  std::vector<int> codes;
  printer.setErrorHandler([&](const DosError& e) { codes.push_back(e.number()); });
  auto start = backend.monotonic();
  printer.print("HELLO", true);
  EXPECT_EQ(codes, (std::vector<int>{27, 27, 27}));
  // The accepted parts are not sent twice.
  EXPECT_EQ(backend.printed(), "HELLO\r\n");
  EXPECT_GT(backend.monotonic() - start, std::chrono::milliseconds(1000));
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
