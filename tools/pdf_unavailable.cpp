// The PDF sheets in a build without the PDF library (cairo is not built for every system, the
// Windows build has none): --pdf and --lp say that they are not available, and --help says so.
#include "tools/pdf_sheets.h"

namespace acdir {

std::string sheetsAsPdf(const std::vector<Sheet>& sheets, Paper paper, const std::string& title) {
  (void)sheets;
  (void)paper;
  (void)title;
  throw PdfError("this build makes no PDF (it has no PDF library): use --text");
}

void releaseFontCaches() {}

bool pdfAvailable() {
  return false;
}

std::string pdfAvailabilityNote() {
  return "\nThis build makes no PDF (it has no PDF library): --pdf and --lp are not available.\n";
}

}  // namespace acdir
