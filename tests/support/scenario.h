// Screen scenarios: the real screens run on the headless backend, in a fresh temporary current
// directory, with a scripted keyboard and a virtual clock. Tests push keys, run a screen, then
// read the cells, attributes, tones, printer bytes and files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/host_file_system.h"
#include "platform/lpt_printer.h"
#include "shell/program_state.h"
#include "testkit/fault_file_system.h"
#include "testkit/headless.h"
#include "tests/support/temp_dir.h"

namespace acdir::testing {

// How a scenario's run ended.
enum class RunEnd { kReturned, kScriptExhausted, kProgramExit, kHandedOver };

// Runs `body` and tells how it ended; a ProgramExit (its status into `exitStatus`), HandedOver
// (its path into `handedOverTo`) or ScriptExhausted ends the run like the real process would
// end (or wait for a key forever).
template <typename Body>
RunEnd runToItsEnd(Body&& body, int& exitStatus, std::string& handedOverTo) {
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

// How a scenario is set up. The error trap is installed as at start-up unless `trap` is false
// (for tests of what an operation raises when no trap is there).
struct ScenarioOptions {
  LocalDateTime start = {2026, 12, 22, 10, 30, 0};
  bool trap = true;
  // The printer is the host's LPT1, dosdevices/lpt1 in the temporary directory, instead of the
  // headless one.
  bool hostPrinter = false;
};

struct Scenario {
  Scenario() : Scenario(ScenarioOptions{}) {}
  explicit Scenario(LocalDateTime start) : Scenario(ScenarioOptions{.start = start}) {}
  explicit Scenario(ScenarioOptions options);

  TempDir dir;  // the program's current directory (drive C: unless dosdevices/c: says else)
  HeadlessBackend backend;
  HostPrinterPort hostPrinter;  // the printer only with ScenarioOptions::hostPrinter
  HostFileSystem files;
  // Always in front of the host files; it forwards everything until a test sets a fault.
  FaultFileSystem faults;
  Devices devices;
  Program program;

  Program& p() { return program; }
  Console& console() { return program.console; }

  // Runs `body` and tells how it ended; a ProgramExit, HandedOver or ScriptExhausted ends the
  // run like the real process would end (or wait for a key forever).
  template <typename Body>
  RunEnd run(Body&& body) {
    return runToItsEnd(std::forward<Body>(body), exitStatus, handedOverTo);
  }
  int exitStatus = -1;
  std::string handedOverTo;

  // --- Keys ---
  // Types `keys` once the menu chooser has thrown away the keys typed ahead, so they reach the
  // chooser (and the screens after it) instead of being dropped.
  void typeAfterChooser(std::initializer_list<std::string> keys);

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
  // The value cells of record field `number` (1 to 20) on the record screen, as code page 437.
  std::string fieldText(int number) const;

  // --- Presented frames (call backend.recordFrames(true) before the run) ---
  // Whether some recorded frame showed `text` (code page 437) at (row, column), and when
  // `attribute` is given, with every cell of it in that attribute.
  bool shownInSomeFrame(int row, int column, const std::string& text,
                        std::optional<std::uint8_t> attribute = std::nullopt) const;
  // Whether some recorded frame showed `text` anywhere on `row`.
  bool shownOnRowInSomeFrame(int row, const std::string& text) const;

  // --- Files in the temporary directory ---
  std::filesystem::path hostPath(const std::string& relative) const {
    return dir.path() / relative;
  }
  std::string readHostFile(const std::string& relative) const;
  void writeHostFile(const std::string& relative, const std::string& bytes) const;
};

}  // namespace acdir::testing
