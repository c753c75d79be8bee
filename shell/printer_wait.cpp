// The not-ready notice of refused printer output and its Escape.
#include "shell/printer_wait.h"

#include <string>

#include "platform/key_codes.h"

namespace acdir {

RefusedOutput waitForPrinter(Program& p, Clock::Duration refusedFor) {
  Console& console = p.console;
  if (!p.printerNotice.shown && refusedFor < kPrinterNoticeAfter) {
    console.flush();  // the screen stays current while printing pauses
    return RefusedOutput::kSendAgain;
  }
  if (!p.printerNotice.shown) {
    showRowNotice(console, p.printerNotice, kPrinterNoticeText, p.parameters.foreground,
                  p.parameters.background);
  }
  const std::string key = console.waitKeyFor(Printer::kRetryPause);
  if (key.empty()) return RefusedOutput::kSendAgain;
  if (key != keys::kEscape) {
    console.sound(100, 1);
    return RefusedOutput::kSendAgain;
  }
  takeDownPrinterNotice(p);
  return RefusedOutput::kDrop;
}

void takeDownPrinterNotice(Program& p) { takeDownRowNotice(p.console, p.printerNotice); }

}  // namespace acdir
