// The PDF pages of printed sheets: fontconfig finds the face, cairo draws and writes the PDF.
#include "tools/pdf_sheets.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

#include "platform/cp437.h"

namespace acdir {
namespace {

// Draws sheets of text with cairo and returns the finished PDF as a string of bytes. sheetsAsPdf
// takes the page size from sizeOf and the face from monospacedFace, then has cairo send its output
// through appendTo into the string while it draws one page for each sheet. The library handles sit
// in unique_ptrs, so a PdfError thrown midway still releases them.
constexpr char kFamily[] = "DejaVu Sans Mono";
constexpr double kPointsPerInch = 72;
constexpr double kMargin = kPointsPerInch / 2;
constexpr double kFontSize = 10;

struct PageSize {
  double width;
  double height;
};

PageSize sizeOf(Paper paper) {
  // PDF lengths are in points, 72 to the inch: A4 is 210 / 25.4 * 72 = 595.3 wide, Letter 612 by
  // 792.
  if (paper == Paper::kA4) return {210 / 25.4 * kPointsPerInch, 297 / 25.4 * kPointsPerInch};
  return {8.5 * kPointsPerInch, 11 * kPointsPerInch};
}

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using FacePtr =
    std::unique_ptr<cairo_font_face_t, Deleter<cairo_font_face_t, cairo_font_face_destroy>>;
using SurfacePtr =
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using ContextPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

// The installed DejaVu Sans Mono (Book); fontconfig's nearest other face is not accepted.
FacePtr monospacedFace() {
  PatternPtr wanted(FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:style=Book")));
  if (!wanted) throw PdfError("fontconfig cannot parse the font name");
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  PatternPtr found(FcFontMatch(nullptr, wanted.get(), &result));
  FcChar8* family = nullptr;
  // FcFontMatch gives the closest installed face even when the wanted one is absent, so the family
  // name is compared to detect a substitute.
  if (!found || FcPatternGetString(found.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
      std::strcmp(reinterpret_cast<const char*>(family), kFamily) != 0) {
    throw PdfError(std::string("the font ") + kFamily +
                   " is not installed (Debian package fonts-dejavu-core)");
  }
  FacePtr face(cairo_ft_font_face_create_for_pattern(found.get()));
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) {
    throw PdfError(std::string("cairo cannot load ") + kFamily);
  }
  return face;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(cairo_status_to_string(status));
}

}  // namespace

std::string sheetsAsPdf(const std::vector<Sheet>& sheets, Paper paper, const std::string& title) {
  const PageSize page = sizeOf(paper);
  // Declared before the surface because appendTo writes to it until the surface is finished or
  // destroyed, also when an exception unwinds the block.
  std::string pdf;
  FacePtr face = monospacedFace();
  {
    SurfacePtr surface(
        cairo_pdf_surface_create_for_stream(appendTo, &pdf, page.width, page.height));
    check(cairo_surface_status(surface.get()));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "acdir-print");
    ContextPtr cr(cairo_create(surface.get()));
    check(cairo_status(cr.get()));
    cairo_set_font_face(cr.get(), face.get());
    cairo_set_font_size(cr.get(), kFontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr.get(), &font);
    // On Letter this is (792 - 72) / 66 = 10.9 points a line.
    const double pitch = (page.height - 2 * kMargin) / kSheetLines;
    // With an advance of 6 points, 80 columns take 480 and start at (612 - 480) / 2 = 66 on
    // Letter.
    const double left = (page.width - kSheetColumns * font.max_x_advance) / 2;
    // The baseline sits where the glyphs' box, scaled into the line pitch, would put it.
    const double baseline = pitch * font.ascent / (font.ascent + font.descent);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    for (const Sheet& sheet : sheets) {
      for (std::size_t n = 0; n < sheet.size(); ++n) {
        if (sheet[n].empty()) continue;
        cairo_move_to(cr.get(), left, kMargin + pitch * static_cast<double>(n) + baseline);
        cairo_show_text(cr.get(), cp437ToUtf8(sheet[n]).c_str());
      }
      cairo_show_page(cr.get());
    }
    // An error sticks to a cairo context and turns later calls into no-ops, so one check after the
    // loop covers the drawing.
    check(cairo_status(cr.get()));
    cr.reset();
    // Finishing writes the rest of the PDF through appendTo; pdf is complete only after this.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()));
  }
  return pdf;
}

void releaseFontCaches() {
  // cairo goes first, since its font caches can still refer to fontconfig objects that FcFini
  // frees. No cairo object may be in use by then.
  cairo_debug_reset_static_data();
  FcFini();
}

bool pdfAvailable() {
  return true;
}

std::string pdfAvailabilityNote() {
  return {};
}

}  // namespace acdir
