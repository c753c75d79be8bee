// The parameter-file reader: any text either ends before the eighth field (error 62) or gives
// eight values that, written back in the program's own one-line form and read again, are the
// same values (when no text holds a double quote, which that form cannot carry).
#include "platform/error_code.h"
#include "screen/toolkit_state.h"
#include "shell/parameters.h"
#include "tests/fuzz/fuzz_target.h"

namespace acdir::fuzzing {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  SuiteParameters read;
  try {
    read = parseParameters(bytesOf(data, size));
  } catch (const DosError& e) {
    require(e.code() == ErrorCode::kInputPastEndOfFile, "only the end of the file may stop it");
    return;
  }
  const std::string texts[] = {read.suiteDirectory,    read.fpnDirectory, read.airportDirectory,
                               read.aircraftDirectory, read.pilotName,    read.phoneText};
  for (const std::string& t : texts) {
    if (t.find('"') != std::string::npos) return;
  }
  const std::string line = formatParameters(read);
  require(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0,
          "the written line ends in CR LF");
  const SuiteParameters again = parseParameters(line);
  require(again.suiteDirectory == read.suiteDirectory && again.fpnDirectory == read.fpnDirectory &&
              again.airportDirectory == read.airportDirectory &&
              again.aircraftDirectory == read.aircraftDirectory &&
              again.pilotName == read.pilotName && again.phoneText == read.phoneText,
          "the texts read back the same");
  require(again.foreground == read.foreground && again.background == read.background,
          "the colours read back the same");
}

}  // namespace acdir::fuzzing
