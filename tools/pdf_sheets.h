// Sheets of printer output as a PDF: one page per sheet, drawn through cairo in the DejaVu Sans
// Mono face (the Debian package fonts-dejavu-core), on Letter or A4 paper.
//
// Page layout: margins of half an inch; the 66 line positions of a sheet share the height left
// evenly (so line n stands where it stood on the 11-inch sheet, scaled); 10-point glyphs, the
// 80 columns centred across the page. Glyphs are the code page 437 ones (box lines, accented
// letters) as Unicode, so the PDF's text can be searched and copied.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/printer_sheets.h"

namespace acdir {

enum class Paper { kLetter, kA4 };

// The PDF could not be made: the face is not installed, or cairo failed.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PDF's bytes. `title` goes into the document's metadata.
std::string sheetsAsPdf(const std::vector<Sheet>& sheets, Paper paper, const std::string& title);

// Gives back what the font machinery keeps for the whole process; call once before exit.
void releaseFontCaches();

// Whether this build makes PDFs (a build without the PDF library: sheetsAsPdf throws PdfError);
// and what --help says about it (empty when it does).
bool pdfAvailable();
std::string pdfAvailabilityNote();

}  // namespace acdir
