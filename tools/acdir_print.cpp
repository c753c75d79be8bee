// acdir-print: paper from captured printer output. The aircraft directory prints to LPT1, the
// entry dosdevices/lpt1 (a file, a printer's device or a named pipe); this command reads such
// bytes (code page 437, CR LF line ends, 66-line sheets, form feeds) and writes them as UTF-8
// text, as a PDF with one page per sheet, or hands that PDF to the print spooler (lp).
//
// Exit status: 0 done; 1 bad input (an input that cannot be read, an input with nothing printed
// in it); 2 a usage error (a wrong option), or could not run (the output cannot be written, the
// font is missing, cairo fails, lp cannot be started or reports a failure).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/command_line.h"
#include "platform/command_pipe.h"
#include "platform/stream_files.h"
#include "tools/pdf_sheets.h"
#include "tools/printer_sheets.h"

namespace acdir {
namespace {

constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kCouldNotRun = 2;

constexpr char kUsage[] =
    R"(Usage: acdir-print --text|--pdf|--lp [OPTION]... [FILE]

Reads what the aircraft directory printed to dosdevices/lpt1 (code page 437, lines ended by
CR LF, sheets of 66 lines, form feeds) from FILE, or from standard input when FILE is - or
left out, and:
  --text              writes it as UTF-8 text: each sheet's lines, a form feed between sheets
  --pdf               writes it as a PDF: one page per sheet, DejaVu Sans Mono
  --lp                hands that PDF to the print spooler: lp [-d PRINTER] [-o media=SIZE] -t NAME
                      (FILE may be a named pipe: the job is sent when the writer closes it)

Options:
  -o, --output FILE   where --text and --pdf write (default: standard output)
      --paper SIZE    letter (the default) or a4; --lp passes it on only when given, so
                      that otherwise the printer's own paper stands
  -d, --printer NAME  the printer lp sends to (default: the spooler's default printer)
  -h, --help          shows this help
      --version       shows the version

Exit status: 0 done; 1 bad input (an input that cannot be read or with nothing printed in it);
2 a usage error, or could not run (the output cannot be written, the font is missing, lp cannot
be started or fails).
)";

// The help, with a note in a build that makes no PDF.
const std::string kHelp = kUsage + pdfAvailabilityNote();

const ProgramSpec kPrint{"acdir-print",
                         kHelp,
                         {{"text", 0, false},
                          {"pdf", 0, false},
                          {"lp", 0, false},
                          {"output", 'o', true},
                          {"paper", 0, true},
                          {"printer", 'd', true}}};

enum class Mode { kNone, kText, kPdf, kLp };

struct Options {
  Mode mode = Mode::kNone;
  std::optional<std::string> input;  // empty: standard input
  std::optional<std::string> output;
  std::optional<Paper> paper;  // not given: Letter pages, and lp uses the printer's default
  std::optional<std::string> printer;
};

struct Failure {
  int status;
  std::string message;
};

// Reads the command line; a usage error is thrown with kUsageError.
Options parseArguments(const CommandLine& line) {
  Options o;
  for (const auto& [name, mode] :
       {std::pair{"text", Mode::kText}, {"pdf", Mode::kPdf}, {"lp", Mode::kLp}}) {
    if (!line.has(name)) continue;
    if (o.mode != Mode::kNone) throw Failure{kUsageError, "give one of --text, --pdf and --lp"};
    o.mode = mode;
  }
  if (line.operands.size() > 1) throw Failure{kUsageError, "give at most one input FILE"};
  if (!line.operands.empty()) o.input = line.operands[0];
  o.output = line.value("output");
  o.printer = line.value("printer");
  if (const std::optional<std::string> size = line.value("paper")) {
    if (*size == "letter" || *size == "Letter") {
      o.paper = Paper::kLetter;
    } else if (*size == "a4" || *size == "A4") {
      o.paper = Paper::kA4;
    } else {
      throw Failure{kUsageError, "--paper is letter or a4, not " + *size};
    }
  }
  if (o.mode == Mode::kNone) throw Failure{kUsageError, "give one of --text, --pdf and --lp"};
  if (o.mode == Mode::kLp && o.output) throw Failure{kUsageError, "--lp writes no --output"};
  if (o.mode != Mode::kLp && o.printer) throw Failure{kUsageError, "--printer goes with --lp"};
  return o;
}

bool fromStandardInput(const Options& o) {
  return !o.input || *o.input == "-";
}

std::string readInput(const Options& o) {
  const InputText in = readInputFile(fromStandardInput(o) ? std::string("-") : *o.input);
  if (!in.error.empty()) throw Failure{kBadInput, in.error};
  return in.bytes;
}

void writeOutput(const Options& o, const std::string& bytes, std::ostream& out) {
  if (!o.output || *o.output == "-") {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (const std::optional<std::string> why = writeFailure(out)) {
      if (wroteIntoBrokenPipe(out)) throw Failure{kCouldNotRun, ""};
      throw Failure{kCouldNotRun, "cannot write standard output: " + *why};
    }
    return;
  }
  ReplacingFile file;
  if (!file.open(*o.output) || !file.write(bytes) || !file.commit()) {
    throw Failure{kCouldNotRun, file.error()};
  }
}

// The job's name in the spooler: the input's file name.
std::string titleOf(const Options& o) {
  if (fromStandardInput(o)) return "printer output";
  const std::string name = std::filesystem::path(*o.input).filename().string();
  return name.empty() ? *o.input : name;
}

void sendToSpooler(const Options& o, const std::string& pdf) {
  std::vector<std::string> argv = {"lp"};
  if (o.printer) argv.insert(argv.end(), {"-d", *o.printer});
  if (o.paper)
    argv.insert(argv.end(), {"-o", *o.paper == Paper::kA4 ? "media=A4" : "media=Letter"});
  argv.insert(argv.end(), {"-t", titleOf(o)});
  CommandResult result;
  try {
    result = runWithInput(argv, pdf);
  } catch (const std::system_error& e) {
    throw Failure{kCouldNotRun, "cannot start lp: " + e.code().message()};
  }
  if (result.exitStatus != 0) {
    throw Failure{kCouldNotRun,
                  "lp failed (exit status " + std::to_string(result.exitStatus) + ")"};
  }
  if (!result.inputTaken) throw Failure{kCouldNotRun, "lp did not take the whole document"};
}

int run(const std::vector<std::string>& args, std::ostream& out) {
  CommandLine line;
  if (std::optional<int> end = parseCommandLine(kPrint, args, line, out, std::cerr)) return *end;
  const Options o = parseArguments(line);
  const std::vector<Sheet> sheets = sheetsOf(readInput(o));
  if (sheets.empty()) {
    throw Failure{kBadInput,
                  "nothing printed in " + (fromStandardInput(o) ? "standard input" : *o.input)};
  }
  if (o.mode == Mode::kText) {
    writeOutput(o, sheetsAsText(sheets), out);
    return kOk;
  }
  std::string pdf;
  try {
    pdf = sheetsAsPdf(sheets, o.paper.value_or(Paper::kLetter), titleOf(o));
  } catch (const PdfError& e) {
    throw Failure{kCouldNotRun, e.what()};
  }
  if (o.mode == Mode::kPdf) {
    writeOutput(o, pdf, out);
  } else {
    sendToSpooler(o, pdf);
  }
  return kOk;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = acdir::runWithStandardOutput("acdir-print", [&](std::ostream& out) {
    try {
      return acdir::run(args, out);
    } catch (const acdir::Failure& f) {
      if (f.status == acdir::kUsageError)
        return acdir::usageError(acdir::kPrint, f.message, std::cerr);
      if (!f.message.empty()) std::cerr << "acdir-print: " << f.message << '\n';
      return f.status;
    } catch (const std::exception& e) {
      std::cerr << "acdir-print: " << e.what() << '\n';
      return acdir::kCouldNotRun;
    }
  });
  acdir::releaseFontCaches();
  return status;
}
