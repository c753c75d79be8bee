// The not-ready notice of refused printer output and its Escape.
#include "shell/printer_wait.h"

#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace acdir {
namespace {

void showPrinterNotice(Program& p) {
  PrinterNotice& notice = p.printerNotice;
  Console& console = p.console;
  for (int column = 1; column <= kColumns; ++column) {
    notice.savedRow[static_cast<std::size_t>(column - 1)] = console.image().at(kRows, column);
  }
  const std::string_view text = kPrinterNoticeText;
  const int column = (kColumns - static_cast<int>(text.size())) / 2;
  const std::uint8_t attribute = attributeOf(p.parameters.foreground + 16, p.parameters.background);
  console.writeAt(std::string(kColumns, ' '), kRows, 1,
                  attributeOf(p.parameters.foreground, p.parameters.background));
  console.writeAt(text, kRows, column, attribute);
  notice.shown = true;
}

}  // namespace

RefusedOutput waitForPrinter(Program& p, Clock::Duration refusedFor) {
  Console& console = p.console;
  if (!p.printerNotice.shown && refusedFor < kPrinterNoticeAfter) {
    console.flush();  // the screen stays current while printing pauses
    return RefusedOutput::kSendAgain;
  }
  if (!p.printerNotice.shown) showPrinterNotice(p);
  const std::string key = console.waitKeyFor(Printer::kRetryPause);
  if (key.empty()) return RefusedOutput::kSendAgain;
  if (key != keys::kEscape) {
    console.sound(100, 1);
    return RefusedOutput::kSendAgain;
  }
  takeDownPrinterNotice(p);
  return RefusedOutput::kDrop;
}

void takeDownPrinterNotice(Program& p) {
  PrinterNotice& notice = p.printerNotice;
  if (!notice.shown) return;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = notice.savedRow[static_cast<std::size_t>(column - 1)];
    p.console.writeAt(std::string(1, static_cast<char>(cell.ch)), kRows, column, cell.attribute);
  }
  notice.shown = false;
  p.console.flush();
}

}  // namespace acdir
