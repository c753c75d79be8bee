// The suite parameter file NVPARM.OVL in the current directory: read once at start-up, or
// created with the defaults (after a notice on row 12) when it is missing.
//
// Reading: eight fields, separated by a comma or a line end; spaces and line ends before a
// field are skipped. A field that begins with a double quote runs to the next double quote
// (so it may hold commas) and anything after it up to the separator is ignored; an unquoted
// field runs to the next comma or line end and loses its trailing spaces. The two colour
// fields are decimal numbers rounded to whole numbers (halves to even); a colour field that
// does not begin with a number reads as 0, one that has trailing text keeps its leading number,
// and values beyond the 16-bit range are held at its ends. A file that ends before the eighth
// field throws DosError 62 (input past end of file).
#pragma once

#include <string>
#include <string_view>

namespace acdir {

struct Program;
struct SuiteParameters;

inline constexpr const char* kParameterFile = "NVPARM.OVL";

// Fills p.parameters from the file, creating the file first when it is missing.
void readParameters(Program& p);

// The parsing rules above, on the file's text.
SuiteParameters parseParameters(std::string_view text);
// The one line this program writes: texts in quotes, numbers in decimal, ended by CR LF.
std::string formatParameters(const SuiteParameters& parameters);

}  // namespace acdir
