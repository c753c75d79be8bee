// Screen scenarios: the real screens run on the headless backend, in a fresh temporary current
// directory, with a scripted keyboard and a virtual clock. Tests push keys, run a screen, then
// read the cells, attributes, tones, printer bytes and files.
#pragma once

#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "shell/program_state.h"

namespace acdir::testing {

// A directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// How a scenario's run ended.
enum class RunEnd { kReturned, kScriptExhausted, kProgramExit, kHandedOver };

struct Scenario {
  explicit Scenario(LocalDateTime start = {2026, 12, 22, 10, 30, 0});

  TempDir dir;  // the program's current directory (drive C: unless dosdevices/c: says else)
  HeadlessBackend backend;
  HostFileSystem files;
  Devices devices;
  Program program;

  Program& p() { return program; }
  Console& console() { return program.console; }

  // Runs `body` and tells how it ended; a ProgramExit, HandedOver or ScriptExhausted ends the
  // run like the real process would end (or wait for a key forever).
  template <typename Body>
  RunEnd run(Body&& body) {
    try {
      body();
      return RunEnd::kReturned;
    } catch (const ScriptExhausted&) {
      return RunEnd::kScriptExhausted;
    } catch (const ProgramExit& e) {
      exitStatus = e.status;
      return RunEnd::kProgramExit;
    } catch (const HandedOver& h) {
      handedOverTo = h.hostPath;
      return RunEnd::kHandedOver;
    }
  }
  int exitStatus = -1;
  std::string handedOverTo;

  // --- Screen reading (the console's cells, not only the last presented frame) ---
  // The code page 437 bytes of `length` cells from (row, column).
  std::string text(int row, int column, int length) const;
  // All 80 cells of a row as code page 437 bytes.
  std::string row(int row) const;
  // A row as UTF-8 glyphs, trailing blanks removed.
  std::string rowUtf8(int row) const;
  // The 25 rows as UTF-8 glyphs, trailing blanks removed, joined by newlines.
  std::string screenUtf8() const;
  // The attribute bytes of a row as 80 two-digit hex numbers separated by nothing.
  std::string attributeRow(int row) const;
  std::uint8_t attributeAt(int row, int column) const;
  // The first (row, column) where `needle` appears, or {0, 0}.
  std::pair<int, int> find(const std::string& needle) const;

  // --- Files in the temporary directory ---
  std::filesystem::path hostPath(const std::string& relative) const {
    return dir.path() / relative;
  }
  std::string readHostFile(const std::string& relative) const;
  void writeHostFile(const std::string& relative, const std::string& bytes) const;
};

}  // namespace acdir::testing
