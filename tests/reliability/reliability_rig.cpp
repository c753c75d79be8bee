// The steered devices and the rig that puts them in front of the headless backend.
#include "tests/reliability/reliability_rig.h"

#include "data/data_notices.h"
#include "screen/date_heading.h"
#include "shell/error_trap.h"
#include "shell/start_program.h"

namespace acdir::testing {

// Recognises notices by their wording on the screen and lets a harness steer the program's run. A
// presented frame passes through NoticeWatch, which turns the image into rows of text, looks for
// the notices' words and updates its counts before handing the frame on. Key reads go to the hook
// first and fall back to the backend's script. The hook set by answerNotices compares those counts
// with its own tally to decide when to answer.
std::string_view noticeText(Notice n) {
  switch (n) {
    case Notice::kDiskError:
      return "A DISK error has occurred. Probably bad floppy/open drive.";
    case Notice::kDiskRetry:
      return "Please check your floppy disk for open door or bad floppy.";
    case Notice::kPath:
      return "Your AIRCRAFT directory PATH is incorrect.";
    case Notice::kFileFull:
      return kFileFullNotice;
    case Notice::kIndexDamaged:
      return kIndexDamagedNotice;
    case Notice::kFatal:
      return "A FATAL error has occurred. Please RE-BOOT.";
    case Notice::kNoMatches:
      return " NO MATCHES ";
    case Notice::kNoSuchNumber:
      return " No such AIRCRAFT number ";
    case Notice::kInstallAsk:
      return "Ready to install ";
    case Notice::kOverwriteAsk:
      return "Do you wish to OVERWRITE and DESTROY them? Y-N";
  }
  return {};
}

std::string screenRows(const ScreenImage& image) {
  std::string rows;
  rows.reserve(kRows * (kColumns + 1));
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) rows += static_cast<char>(image.at(r, c).ch);
    rows += '\n';
  }
  return rows;
}

void NoticeWatch::present(const ScreenImage& image) {
  const std::string rows = screenRows(image);
  for (int i = 0; i < kNoticeKinds; ++i) {
    const bool now = rowsShow(rows, noticeText(static_cast<Notice>(i)));
    // Frames without, with, with, without and with a notice count 2. The previous frame's state
    // must be read here, before the next line replaces it.
    if (now && !onScreen_[i]) ++shown_[i];
    onScreen_[i] = now;
  }
  inner_.present(image);
}

std::string SteeredKeyboard::readKey(std::optional<std::chrono::milliseconds> timeout) {
  if (hook) {
    if (std::optional<std::string> key = hook(timeout)) return *key;
  }
  return backend_.readKey(timeout);
}

// Members are built in the order Rig declares them, and later ones take earlier ones, so dir and
// backend must stay ahead of the wrappers, and devices ahead of program.
Rig::Rig()
    : files(dir.path()),
      faults(files),
      notices(backend),
      keyboard(backend),
      clock(backend),
      devices{notices, keyboard, clock, backend, backend, faults, backend},
      program(devices) {
  installErrorTrap(program);
  buildLockTexts(program);
  buildMonthTable(program.dates);
  std::filesystem::create_directories(dataDirectory());
}

void Rig::answerNotices(bool installing) {
  keyboard.hook =
      [this,
       installing](std::optional<std::chrono::milliseconds> timeout) -> std::optional<std::string> {
    if (timeout) return std::nullopt;  // the questions wait without a timeout
    const std::string screen = screenRows(program.console.image());
    // After one disk message and no answers, 0 < 1 gives N and the tally becomes 1. A retry text
    // still showing then goes to the script until a second message is counted.
    if (retryAnswers < notices.shown(Notice::kDiskError) &&
        rowsShow(screen, noticeText(Notice::kDiskRetry))) {
      ++retryAnswers;
      return "N";
    }
    if (!installing && (rowsShow(screen, noticeText(Notice::kInstallAsk)) ||
                        rowsShow(screen, noticeText(Notice::kOverwriteAsk)))) {
      return "N";
    }
    return std::nullopt;
  };
}

}  // namespace acdir::testing
