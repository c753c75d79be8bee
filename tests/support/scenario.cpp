// Scenario harness: temporary directory, headless devices and screen readers.
#include "tests/support/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"

namespace acdir::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "acdir-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Scenario::Scenario(LocalDateTime start)
    : backend(start),
      files(dir.path()),
      devices{backend, backend, backend, backend, backend, files, backend},
      program(devices) {}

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
