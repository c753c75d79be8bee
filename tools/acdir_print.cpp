// acdir-print: paper from captured printer output. The aircraft directory prints to LPT1, the
// entry dosdevices/lpt1 (a file, a printer's device or a named pipe); this command reads such
// bytes (code page 437, CR LF line ends, 66-line sheets, form feeds) and writes them as UTF-8
// text, as a PDF with one page per sheet, or hands that PDF to the print spooler (lp).
//
// Exit status: 0 done; 1 bad input (a wrong option, an input that cannot be read, an input with
// nothing printed in it); 2 could not run (the output cannot be written, the font is missing,
// cairo fails, lp cannot be started or reports a failure).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/command_pipe.h"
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

Exit status: 0 done; 1 bad input (a wrong option, an input that cannot be read or with nothing
printed in it); 2 could not run (the output cannot be written, the font is missing, lp cannot
be started or fails).
)";

enum class Mode { kNone, kText, kPdf, kLp };

struct Options {
  Mode mode = Mode::kNone;
  std::optional<std::string> input;  // empty: standard input
  std::optional<std::string> output;
  std::optional<Paper> paper;  // not given: Letter pages, and lp uses the printer's default
  std::optional<std::string> printer;
  bool help = false;
};

struct Failure {
  int status;
  std::string message;
};

Options parseArguments(const std::vector<std::string>& args) {
  Options o;
  auto setMode = [&](Mode m) {
    if (o.mode != Mode::kNone && o.mode != m) {
      throw Failure{kBadInput, "give one of --text, --pdf and --lp"};
    }
    o.mode = m;
  };
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> attached;  // --name=value
    if (!optionsDone && arg.starts_with("--") && arg.find('=') != std::string::npos) {
      attached = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= args.size()) throw Failure{kBadInput, arg + " needs a value"};
      return args[++i];
    };
    auto noValue = [&] {
      if (attached) throw Failure{kBadInput, arg + " takes no value"};
    };
    if (optionsDone || arg == "-" || !arg.starts_with("-")) {
      if (o.input) throw Failure{kBadInput, "give at most one input FILE"};
      o.input = arg;
    } else if (arg == "--") {
      noValue();
      optionsDone = true;
    } else if (arg == "-h" || arg == "--help") {
      noValue();
      o.help = true;
    } else if (arg == "--text") {
      noValue();
      setMode(Mode::kText);
    } else if (arg == "--pdf") {
      noValue();
      setMode(Mode::kPdf);
    } else if (arg == "--lp") {
      noValue();
      setMode(Mode::kLp);
    } else if (arg == "-o" || arg == "--output") {
      o.output = value();
    } else if (arg == "--paper") {
      const std::string size = value();
      if (size == "letter" || size == "Letter") {
        o.paper = Paper::kLetter;
      } else if (size == "a4" || size == "A4") {
        o.paper = Paper::kA4;
      } else {
        throw Failure{kBadInput, "--paper is letter or a4, not " + size};
      }
    } else if (arg == "-d" || arg == "--printer") {
      o.printer = value();
    } else {
      throw Failure{kBadInput, "unknown option " + arg};
    }
  }
  if (o.help) return o;
  if (o.mode == Mode::kNone) throw Failure{kBadInput, "give one of --text, --pdf and --lp"};
  if (o.mode == Mode::kLp && o.output) throw Failure{kBadInput, "--lp writes no --output"};
  if (o.mode != Mode::kLp && o.printer) throw Failure{kBadInput, "--printer goes with --lp"};
  return o;
}

bool fromStandardInput(const Options& o) {
  return !o.input || *o.input == "-";
}

std::string readInput(const Options& o) {
  if (fromStandardInput(o)) {
    std::ostringstream bytes;
    bytes << std::cin.rdbuf();
    if (std::cin.bad()) throw Failure{kBadInput, "cannot read standard input"};
    return bytes.str();
  }
  std::ifstream in(*o.input, std::ios::binary);
  if (!in) throw Failure{kBadInput, "cannot read " + *o.input};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure{kBadInput, "cannot read " + *o.input};
  return bytes;
}

void writeOutput(const Options& o, const std::string& bytes) {
  if (!o.output || *o.output == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw Failure{kCouldNotRun, "cannot write standard output"};
    return;
  }
  std::ofstream out(*o.output, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Failure{kCouldNotRun, "cannot write " + *o.output};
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

int run(const std::vector<std::string>& args) {
  const Options o = parseArguments(args);
  if (o.help) {
    std::cout << kUsage;
    return kOk;
  }
  const std::vector<Sheet> sheets = sheetsOf(readInput(o));
  if (sheets.empty()) {
    throw Failure{kBadInput,
                  "nothing printed in " + (fromStandardInput(o) ? "standard input" : *o.input)};
  }
  if (o.mode == Mode::kText) {
    writeOutput(o, sheetsAsText(sheets));
    return kOk;
  }
  std::string pdf;
  try {
    pdf = sheetsAsPdf(sheets, o.paper.value_or(Paper::kLetter), titleOf(o));
  } catch (const PdfError& e) {
    throw Failure{kCouldNotRun, e.what()};
  }
  if (o.mode == Mode::kPdf) {
    writeOutput(o, pdf);
  } else {
    sendToSpooler(o, pdf);
  }
  return kOk;
}

}  // namespace
}  // namespace acdir

int main(int argc, char** argv) {
  int status;
  try {
    status = acdir::run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const acdir::Failure& f) {
    std::cerr << "acdir-print: " << f.message << '\n';
    if (f.status == acdir::kBadInput) std::cerr << "Try 'acdir-print --help'.\n";
    status = f.status;
  } catch (const std::exception& e) {
    std::cerr << "acdir-print: " << e.what() << '\n';
    status = acdir::kCouldNotRun;
  }
  acdir::releaseFontCaches();
  return status;
}
