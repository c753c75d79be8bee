// The INSTALL dialogue: the introduction and the typed path, the confirmation and the overwrite
// warning, then the database files written as one operation under the error trap. Also the disk
// retry notice that ends the error trap's disk branch.
#include "shell/install.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "data/data_state.h"
#include "data/database_lock.h"
#include "data/letter_index.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "screen/bwindow.h"
#include "screen/console.h"
#include "screen/drawing.h"
#include "screen/line_entry.h"

namespace acdir {

namespace {

constexpr int kSampleRecordNumber = 2;

// The " Notice " window over a cleared screen with a text on row 8 and a Y-N question on row
// 10; true when the answer is Y.
bool askInNotice(DataState& p, std::string_view text, std::string_view question) {
  Console& console = p.console;
  console.setColors(p.parameters.foreground, p.parameters.background);
  console.clearScreen();
  openWindow(console, {.top = 8,
                       .left = 8,
                       .bottom = 10,
                       .right = 72,
                       .foreground = p.parameters.foreground,
                       .background = p.parameters.background,
                       .growth = Growth::kFromCentre,
                       .shadow = Shadow::black(),
                       .title = " Notice "});
  centerText(console, 8, text);
  centerText(console, 10, question);
  return console.waitKeyFrom("YN") == 'Y';
}

// The typed path as a directory string: trimmed, upper case, ending in a backslash.
std::string directoryFrom(const std::string& typed) {
  std::string directory = upperCaseText(trimText(typed, Trim::kBoth));
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

RecordValues sampleAircraft() {
  RecordValues values;
  fieldValue(values, field::kAircraftName) = "SKYHAWK N1190F";
  fieldValue(values, field::kEngines) = '1';
  fieldValue(values, field::kModelNumber) = "172N";
  fieldValue(values, field::kPowerPlantMaker) = "LYCOMBING";
  fieldValue(values, field::kManufacturer) = "CESSNA";
  fieldValue(values, field::kFuelCapacity) = "42";
  return values;
}

// Steps 16 to 25 of the installation: every file written, in order. Throws DosError.
void writeDatabase(DataState& p) {
  Console& console = p.console;
  FileSystem& files = p.devices.files;
  const SuiteParameters& s = p.parameters;
  const std::string& directory = s.aircraftDirectory;

  if (console.fileExists(directory + "A.IDX")) {
    files.removeMatching(directory + "*.IDX");
    files.removeMatching(directory + "*.DAT");
  }
  centerText(console, 23, blanks(50));

  const std::string indexPath = dataFilePath(p, kRecordIndexFile);
  console.setColors(s.background, s.foreground);
  centerTextClipped(console, 14, "CREATING " + indexPath);
  console.setColors(s.foreground, s.background);
  {
    // lastPosition 1, then 9,998 free slots, in one write.
    std::string fresh(static_cast<std::size_t>(kIndexRecordCount) * kIndexRecordLength, '\0');
    fresh[0] = 1;
    if (files.exists(indexPath)) {
      // The file this operation holds the lock on: written over in place, not shortened.
      std::unique_ptr<RecordFile> index = files.openRecords(indexPath, kIndexRecordLength);
      index->writeSpan(
          1, std::span(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size()));
      index->close();
    } else {
      // Removed above (or never there): the new file takes its name with the lock on it already,
      // so a program that waited for the old file's lock finds the new one locked until the
      // installation's last write, and no other can store in between.
      replaceLockedIndex(p, fresh);
    }
  }

  centerText(console, 14, blanks(60));
  console.locate(14, 12);
  console.print("CREATING INDEX FILE  .IDX" + blanks(20));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    console.locate(14, 32);
    console.print(std::string(1, letter));
    LetterIndex letters(files, *letterFileFor(p, letter));
    letters.writeLastEntry(1);
    letters.close();
  }

  WorkingRecord& w = p.workingRecord;
  w.values = sampleAircraft();
  // The sample is stored as record number 2 without touching recordNumber or isNew.
  // Old records of a directory without A.IDX are not kept: position 2 is written over.
  recordio::Binding binding;
  recordio::bindNextPosition(files, indexPath, kSampleRecordNumber, 0, binding);
  w.position = binding.position;
  recordio::putRecord(files, dataFilePath(p, kAircraftFile), binding.position, w.values);
  LetterIndex letters(files, *letterFileForName(p, fieldValue(w.values, field::kAircraftName)));
  letters.append(kSampleRecordNumber);
  letters.close();
}

// The overwrite warning; returns true when the user answered Y.
bool confirmOverwrite(DataState& p) {
  return askInNotice(p, "You already have some aircraft files.",
                     "Do you wish to OVERWRITE and DESTROY them? Y-N");
}

}  // namespace

void installDatabase(DataState& p) {
  Console& console = p.console;
  SuiteParameters& s = p.parameters;
  console.setColors(s.foreground, s.background);
  console.clearScreen();
  openWindow(console, {.top = 4,
                       .left = 5,
                       .bottom = 9,
                       .right = 75,
                       .foreground = s.foreground,
                       .background = s.background,
                       .shadow = Shadow::black()});
  centerText(console, 4, "This feature will prepare a NEW AIRCRAFT data base     ");
  centerText(console, 5, "on any logical drive from A-G. It creates the index    ");
  centerText(console, 6, "files for the AIRCRAFT DATA BASE. If you used the new  ");
  centerText(console, 7, "INSTALL program then this is unnecessary. You are ready");
  centerText(console, 8, "to begin entering your own aircraft data base.         ");
  centerText(console, 9, "  C:\\NV\\AIRCRAFT\\  ");
  for (int row = 12; row <= 14; ++row) centerText(console, row, blanks(50));
  centerText(console, 13, "Please input complete path");

  console.locate(13, 56);
  readLine(p);
  if (p.lineEntry.typedText.empty()) return;

  const std::string directory = directoryFrom(p.lineEntry.typedText);
  centerTextClipped(console, 15, "Ready to install " + directory);
  centerText(console, 17, "Do you wish to continue Y-N");
  if (console.waitKeyFrom("YN") == 'N') return;

  if (console.fileExists(directory + "A.IDX") && !confirmOverwrite(p)) return;

  // The progress window: drawn with its title, then once more without it over a cleared screen.
  WindowSpec progress{.top = 10,
                      .left = 10,
                      .bottom = 14,
                      .right = 70,
                      .foreground = s.foreground,
                      .background = s.background,
                      .growth = Growth::kFromCentre,
                      .shadow = Shadow::black(),
                      .title = "Format New AIRPORT Disk/Directory"};
  openWindow(console, progress);
  centerText(console, 4, "CREATE AIRPORT INDEX FILES");
  s.aircraftDirectory = directory;

  console.clearScreen();
  progress.title = {};
  openWindow(console, progress);
  centerText(console, 12, blanks(60));
  centerText(console, 14, blanks(60));
  console.setColors(31, s.background);
  centerText(console, 11, "Working...");
  console.setColors(s.foreground, s.background);
  centerText(console, 12, "PREPARING DIRECTORY");

  writeInstalledDatabase(p);
}

StoreResult writeInstalledDatabase(DataState& p) {
  // The file work is one operation under the database's exclusive lock: after a disk fault the
  // installation ends.
  StoreResult result;
  std::optional<DosError> lockFault;
  const auto body = [&] {
    result = trappedStep(p, location::kInstallDatabase, [&] { writeDatabase(p); });
    return true;
  };
  if (!underDatabaseLock(p, LockMode::kExclusive, body, &lockFault)) {
    return {StoreKind::kDiskFault, std::move(lockFault)};
  }
  return result;
}

void diskRetryNotice(DataState& p) {
  if (askInNotice(p, "Please check your floppy disk for open door or bad floppy.",
                  "Do you wish to continue Y-N")) {
    installDatabase(p);
  }
}

}  // namespace acdir
