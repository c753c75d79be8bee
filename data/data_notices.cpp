// The data layer's notices, painted on the console.
#include "data/data_notices.h"

#include "screen/console.h"
#include "screen/drawing.h"

namespace acdir {

std::optional<std::string_view> noticeOf(StoreKind kind) {
  switch (kind) {
    case StoreKind::kPathMissing:
      return kPathNotice;
    case StoreKind::kIndexFull:
      return kFileFullNotice;
    case StoreKind::kIndexDamaged:
      return kIndexDamagedNotice;
    case StoreKind::kLetterFileFull:
      return kLetterFileFullNotice;
    case StoreKind::kStored:
    case StoreKind::kInUse:
    case StoreKind::kNoNumber:
    case StoreKind::kDiskFault:
      break;
  }
  return std::nullopt;
}

void showStoreNotice(DataState& p, const StoreResult& result) {
  if (const std::optional<std::string_view> text = noticeOf(result.kind)) showDataNotice(p, *text);
}

void showPathError(DataState& p) {
  showDataNotice(p, kPathNotice);
}

void showDataNotice(DataState& p, std::string_view text) {
  Console& console = p.console;
  console.clearScreen();
  console.sound(50, 2);
  constexpr int kNoticeRow = 12;
  if (kNoticeRow >= console.windowTop() && kNoticeRow <= console.windowBottom()) {
    centerText(console, kNoticeRow, text);
  } else {
    // A scan with the match list open has the text window at rows 18 to 25, where row 12
    // cannot be reached with the cursor: the notice is written straight into its cells.
    int column = (80 - static_cast<int>(text.size())) / 2;
    console.writeAt(text, kNoticeRow, column, console.currentAttribute());
  }
  console.waitSeconds(1);
}

}  // namespace acdir
