// A printer that refuses output: the silent repeat, the not-ready notice on row 25 after five
// seconds, Escape to stop printing, and the printer that comes back.
#include "shell/printer_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/key_codes.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::Scenario;

struct PrinterWaitTest : ::testing::Test {
  Scenario s;
  Program& p = s.p();
  std::array<Cell, kColumns> row25{};

  void SetUp() override {
    p.search.printerOn = 1;
    p.search.totalsPending = 1;
    // Row 25 as a screen leaves it: text in two colours.
    s.console().writeAt(std::string(80, ' '), 25, 1, 0x07);
    s.console().writeAt("F1 LIST ALL", 25, 2, 0x1E);
    s.console().writeAt("PRINTER ON ", 25, 60, 0x70);
    for (int c = 1; c <= kColumns; ++c) row25[c - 1] = s.console().image().at(25, c);
    s.backend.recordFrames(true);
  }

  bool rowRestored() const {
    for (int c = 1; c <= kColumns; ++c) {
      if (!(s.program.console.image().at(25, c) == row25[c - 1])) return false;
    }
    return true;
  }
  int framesWithNotice() const {
    int n = 0;
    for (const ScreenImage& f : s.backend.frames()) {
      std::string text;
      for (int c = 19; c < 19 + 41; ++c) text += static_cast<char>(f.at(25, c).ch);
      n += text == kPrinterNoticeText ? 1 : 0;
    }
    return n;
  }
};

TEST_F(PrinterWaitTest, ShortOutagesRepeatSilentlyWithoutReadingKeys) {
  s.backend.pushKey(keys::kEscape);  // typed ahead: left for the screen that reads keys next
  s.backend.failPrinterWritesFor(ErrorCode::kOutOfPaper, milliseconds(4900));
  p.printer.print("HELLO WORLD", true);
  EXPECT_EQ(s.backend.printed(), "HELLO WORLD\r\n");
  EXPECT_EQ(s.backend.pendingKeys(), 1u);
  EXPECT_EQ(framesWithNotice(), 0);
  EXPECT_TRUE(rowRestored());
  EXPECT_EQ(p.search.printerOn, 1);
  // Paced on the clock: 10 refusals in 4.9 s, not a spin.
  EXPECT_EQ(s.backend.printerWrites(), 12);
}

TEST_F(PrinterWaitTest, TheNoticeBlinksAfterFiveSecondsAndGoesWhenThePrinterComesBack) {
  s.backend.pushKey("x");  // typed ahead: the notice's first key wait reads it
  s.backend.pushDelay(std::chrono::hours(1));
  s.backend.failPrinterWritesFor(ErrorCode::kDeviceUnavailable, seconds(9));
  p.printer.print("HELLO WORLD", true);
  // The output arrived exactly once; row 25 is back cell for cell; printing is still on.
  EXPECT_EQ(s.backend.printed(), "HELLO WORLD\r\n");
  EXPECT_TRUE(rowRestored());
  EXPECT_FALSE(p.printerNotice.shown);
  EXPECT_EQ(p.search.printerOn, 1);
  EXPECT_EQ(p.search.totalsPending, 1);
  EXPECT_FALSE(p.printer.stopped());
  EXPECT_EQ(s.backend.lastFrame().at(25, 2).ch, 'F');
  // The notice was shown from the refusal at 5 s, alone on row 25 and blinking in the user's
  // colours; the key that was no command sounded the 100 Hz tone there.
  ASSERT_EQ(s.backend.sounds().size(), 1u);
  EXPECT_EQ(s.backend.sounds()[0].hertz, 100);
  EXPECT_EQ(s.backend.sounds()[0].ticks, 1);
  EXPECT_EQ(s.backend.sounds()[0].at, seconds(5));
  ASSERT_GT(framesWithNotice(), 0);
  for (const ScreenImage& f : s.backend.frames()) {
    if (f.at(25, 19).ch != 'P') continue;
    EXPECT_EQ(f.at(25, 19).attribute, attributeOf(31, 0));
    EXPECT_EQ(f.at(25, 2).ch, ' ');
    EXPECT_EQ(f.at(25, 60).ch, ' ');
    EXPECT_EQ(f.at(25, 60).attribute, attributeOf(15, 0));
  }
  EXPECT_LE(s.backend.printerWrites(), 20);
}

TEST_F(PrinterWaitTest, EscapeAtTheNoticeStopsPrintingAndTheDroppedOutputIsCounted) {
  p.parameters.foreground = 14;
  p.parameters.background = 1;
  s.backend.pushDelay(seconds(2));
  s.backend.pushKey(keys::kEscape);
  s.backend.failPrinterWritesFor(ErrorCode::kDeviceTimeout, std::chrono::hours(24));
  p.printer.print("HELLO WORLD", true);
  p.printer.print("MORE", true);
  // Printing has stopped, the notice is gone and what was not printed is counted, the output
  // after the refused line too (the listing ends with printing off).
  EXPECT_EQ(p.search.printerOn, 1);
  EXPECT_EQ(p.search.totalsPending, 1);
  EXPECT_TRUE(p.printer.stopped());
  EXPECT_EQ(s.backend.printed(), "");
  EXPECT_EQ(p.printer.dropped().bytes, 19u);
  EXPECT_EQ(p.printer.dropped().lines, 2);
  EXPECT_TRUE(rowRestored());
  EXPECT_EQ(s.backend.lastFrame().at(25, 19).ch, ' ');
  EXPECT_EQ(p.error.errorCode, 0);
  // Five silent seconds, then two of the notice; one attempt per pause, none after the stop.
  EXPECT_GE(s.backend.monotonic(), seconds(7));
  EXPECT_LT(s.backend.monotonic(), milliseconds(7600));
  EXPECT_EQ(s.backend.printerWrites(), 14);
  bool blinkingInUserColours = false;
  for (const ScreenImage& f : s.backend.frames()) {
    blinkingInUserColours |= f.at(25, 19).ch == 'P' && f.at(25, 19).attribute == attributeOf(30, 1);
  }
  EXPECT_TRUE(blinkingInUserColours);
}

TEST_F(PrinterWaitTest, AWriteStalledPastFiveSecondsShowsTheNoticeAtOnce) {
  s.backend.pushKey(keys::kEscape);
  Clock::Duration refused{};
  struct StalledPort : PrinterPort {
    HeadlessBackend& backend;
    explicit StalledPort(HeadlessBackend& b) : backend(b) {}
    std::uint8_t status() override { return kPrinterReady; }
    void write(std::string_view) override {
      backend.advance(seconds(10));  // a pipe nobody reads: the port's write timeout
      throw PrinterError(ErrorCode::kDeviceTimeout, 0);
    }
  } port(s.backend);
  Printer printer(port, s.backend);
  printer.setFaultHandler([&](const DosError&, Clock::Duration refusedFor) {
    refused = refusedFor;
    return waitForPrinter(p, refusedFor);
  });
  printer.print("X");
  EXPECT_EQ(refused, seconds(10));
  EXPECT_TRUE(printer.stopped());
  EXPECT_EQ(framesWithNotice(), 1);
  EXPECT_EQ(s.backend.monotonic(), seconds(10));
}

}  // namespace
}  // namespace acdir
