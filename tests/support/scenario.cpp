// Scenario harness: temporary directory, headless devices and screen readers.
#include "tests/support/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/record_layout.h"
#include "platform/cp437.h"
#include "shell/error_trap.h"

namespace acdir::testing {

namespace {
// Longer than the chooser's 16 polls for typed-ahead keys take on the virtual clock.
constexpr auto kPastTypeAheadDrop = std::chrono::milliseconds(10);

std::string rowOfFrame(const ScreenImage& frame, int row) {
  std::string cells;
  for (int c = 1; c <= kColumns; ++c) cells += static_cast<char>(frame.at(row, c).ch);
  return cells;
}
}  // namespace

Scenario::Scenario(ScenarioOptions options)
    : backend(options.start),
      hostPrinter(dir.path()),
      files(dir.path()),
      faults(files),
      devices{backend,
              backend,
              backend,
              backend,
              options.hostPrinter ? static_cast<PrinterPort&>(hostPrinter) : backend,
              faults,
              backend},
      program(devices) {
  if (options.trap) installErrorTrap(program);
}

void Scenario::typeAfterChooser(std::initializer_list<std::string> keys) {
  backend.pushDelay(kPastTypeAheadDrop);
  backend.pushKeys(keys);
}

std::string Scenario::fieldText(int number) const {
  const RecordField& f = recordFields[static_cast<std::size_t>(number - 1)];
  return text(f.row, f.column, f.width);
}

bool Scenario::shownInSomeFrame(int row, int column, const std::string& needle,
                                std::optional<std::uint8_t> attribute) const {
  for (const ScreenImage& frame : backend.frames()) {
    bool match = true;
    for (std::size_t i = 0; i < needle.size() && match; ++i) {
      const int c = column + static_cast<int>(i);
      if (c > kColumns) {
        match = false;
        break;
      }
      const auto& cell = frame.at(row, c);
      match = cell.ch == static_cast<std::uint8_t>(needle[i]) &&
              (!attribute || cell.attribute == *attribute);
    }
    if (match) return true;
  }
  return false;
}

bool Scenario::shownOnRowInSomeFrame(int row, const std::string& needle) const {
  for (const ScreenImage& frame : backend.frames()) {
    if (rowOfFrame(frame, row).find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string Scenario::text(int r, int c, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int row = r + (c - 1 + i) / kColumns;
    int column = (c - 1 + i) % kColumns + 1;
    if (row > kRows) break;
    out += static_cast<char>(program.console.charAt(row, column));
  }
  return out;
}

std::string Scenario::row(int r) const {
  return text(r, 1, kColumns);
}

std::string Scenario::rowUtf8(int r) const {
  std::string bytes = row(r);
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return cp437ToUtf8(bytes);
}

std::string Scenario::screenUtf8() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += rowUtf8(r);
    if (r < kRows) out += '\n';
  }
  return out;
}

std::string Scenario::attributeRow(int r) const {
  std::string out;
  char buffer[4];
  for (int c = 1; c <= kColumns; ++c) {
    std::snprintf(buffer, sizeof buffer, "%02X", program.console.attributeAt(r, c));
    out += buffer;
  }
  return out;
}

std::uint8_t Scenario::attributeAt(int r, int c) const {
  return program.console.attributeAt(r, c);
}

std::pair<int, int> Scenario::find(const std::string& needle) const {
  for (int r = 1; r <= kRows; ++r) {
    std::size_t at = row(r).find(needle);
    if (at != std::string::npos) return {r, static_cast<int>(at) + 1};
  }
  return {0, 0};
}

std::string Scenario::readHostFile(const std::string& relative) const {
  std::ifstream in(hostPath(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Scenario::writeHostFile(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path path = hostPath(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + relative);
}

}  // namespace acdir::testing
