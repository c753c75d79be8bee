// The parameter file: the variants it is read from, the early end, and its creation with the
// notice when it is missing.
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_code.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::Scenario;

const std::string kDefaultLine =
    "\"C:\\NV\\\",\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\",\"C:\\NV\\AIRCRAFT\\\","
    "\"Pilot Name\",15,0,\"(555) 555-5555\"\r\n";

struct Expected {
  std::string suite = "C:\\NV\\";
  std::string fpn = "C:\\NV\\FPN\\";
  std::string airport = "C:\\NV\\AIRPORT\\";
  std::string aircraft = "C:\\NV\\AIRCRAFT\\";
  std::string pilot = "Pilot Name";
  int foreground = 15;
  int background = 0;
  std::string phone = "(555) 555-5555";
};

void expectParameters(const SuiteParameters& got, const Expected& e, const std::string& what) {
  EXPECT_EQ(got.suiteDirectory, e.suite) << what;
  EXPECT_EQ(got.fpnDirectory, e.fpn) << what;
  EXPECT_EQ(got.airportDirectory, e.airport) << what;
  EXPECT_EQ(got.aircraftDirectory, e.aircraft) << what;
  EXPECT_EQ(got.pilotName, e.pilot) << what;
  EXPECT_EQ(got.foreground, e.foreground) << what;
  EXPECT_EQ(got.background, e.background) << what;
  EXPECT_EQ(got.phoneText, e.phone) << what;
}

Expected with(auto&& change) {
  Expected e;
  change(e);
  return e;
}

TEST(ParameterFile, ReadVariants) {
  struct Case {
    const char* what;
    std::string text;
    Expected expected;
  };
  const Case cases[] = {
      {"the line this program writes", kDefaultLine, {}},
      {"one field per line",
       "\"C:\\NV\\\"\r\n\"C:\\NV\\FPN\\\"\r\n\"C:\\NV\\AIRPORT\\\"\r\n\"C:\\NV\\AIRCRAFT\\\"\r\n"
       "\"Pilot Name\"\r\n15\r\n0\r\n\"(555) 555-5555\"\r\n",
       {}},
      {"line feeds only, no final line end",
       "\"C:\\NV\\\"\n\"C:\\NV\\FPN\\\",\"C:\\NV\\AIRPORT\\\"\n\"C:\\NV\\AIRCRAFT\\\"\n"
       "\"Pilot Name\",15\n0\n\"(555) 555-5555\"",
       {}},
      {"a quoted comma is kept",
       "\"A:\\\",\"B\",\"C\",\"D:\\AC\\\",\"Smith, John\",14,1,\"123\"\r\n",
       with([](Expected& e) { e = {"A:\\", "B", "C", "D:\\AC\\", "Smith, John", 14, 1, "123"}; })},
      {"an unquoted comma shifts every later field",
       "\"A\",\"B\",\"C\",\"D\",Smith, John,14,1,\"123\"\r\n",
       with([](Expected& e) { e = {"A", "B", "C", "D", "Smith", 0, 14, "1"}; })},
      {"leading spaces skipped, trailing spaces of unquoted fields lost",
       "  C:\\X\\  ,   \"  F \" ,A,B,  Joe Bloggs   ,  7 , 2 ,  555  \r\n",
       with([](Expected& e) { e = {"C:\\X\\", "  F ", "A", "B", "Joe Bloggs", 7, 2, "555"}; })},
      {"colours rounded, halves to even", "a,b,c,d,e,14.6,2.5,f\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 15, 2, "f"}; })},
      {"a number field without a number reads 0; trailing text after a number is dropped",
       "a,b,c,d,e,,12abc,f\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 0, 12, "f"}; })},
      {"text where a number belongs reads 0", "a,b,c,d,e,white,\"3\",f\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 0, 3, "f"}; })},
      {"words that start like infinity or not-a-number are no numbers either",
       "a,b,c,d,e,Infinity,inf,f\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 0, 0, "f"}; })},
      {"a shifted unquoted name puts its second half into the foreground",
       "\"A\",\"B\",\"C\",\"D\",Smith, Nancy,14,1,\"123\"\r\n",
       with([](Expected& e) { e = {"A", "B", "C", "D", "Smith", 0, 14, "1"}; })},
      {"colours outside the ranges are kept; beyond 16 bits they are held at the ends",
       "a,b,c,d,e,-1,99999,f\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", -1, 32767, "f"}; })},
      {"a directory without its backslash is taken as it stands",
       "\"C:\\NV\",\"\",\"\",\"C:\\NV\\AIRCRAFT\",\"P\",15,0,\"\"\r\n",
       with([](Expected& e) { e = {"C:\\NV", "", "", "C:\\NV\\AIRCRAFT", "P", 15, 0, ""}; })},
      {"blank lines between fields carry nothing", "a,\r\n\r\nb,c,d\r\n\r\ne,1,2,f\r\n\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 1, 2, "f"}; })},
      {"text after a closing quote is ignored", "\"a\"x,\"b\" ,c,d,e,1,2,\"f\"\r\n",
       with([](Expected& e) { e = {"a", "b", "c", "d", "e", 1, 2, "f"}; })},
  };
  for (const Case& c : cases) expectParameters(parseParameters(c.text), c.expected, c.what);
}

TEST(ParameterFile, EndingBeforeTheEighthFieldIsInputPastEnd) {
  for (const std::string& text :
       {std::string(""), std::string("\r\n"), std::string("a,b,c,d,e,15,0\r\n"),
        std::string("a,b,c,d,e,15,0,"), std::string("\"a\",\"b\"")}) {
    try {
      parseParameters(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const DosError& e) {
      EXPECT_EQ(e.number(), 62) << text;
    }
  }
}

TEST(ParameterFile, MissingFileIsCreatedAfterTheNotice) {
  Scenario s;
  s.p().parameters.pilotName = "someone else";
  readParameters(s.p());
  EXPECT_EQ(s.readHostFile("NVPARM.OVL"), kDefaultLine);
  expectParameters(s.p().parameters, {}, "defaults");
  EXPECT_EQ(s.text(12, 21, 38), "PARM.OVL File Missing, Creating Now...");
  EXPECT_EQ(s.text(12, 20, 1), " ");
  // In the console's own start colours: no colour has been set yet.
  EXPECT_EQ(s.attributeAt(12, 21), attributeOf(7, 0));
  EXPECT_EQ(s.console().foreground(), 7);
  // The notice reached the display while the file was written, with no pause after it.
  EXPECT_EQ(s.backend.lastFrame().at(12, 21).ch, 'P');
  EXPECT_EQ(s.backend.monotonic(), Clock::Duration::zero());
}

TEST(ParameterFile, ExistingFileIsReadWithoutANotice) {
  Scenario s;
  s.writeHostFile("nvparm.ovl",
                  "\"D:\\\",\"E\",\"F\",\"G:\\DATA\\\",\"Ace Rimmer\",11,4,\"(01) 234\"\r\n");
  for (int r = 1; r <= 25; ++r) s.console().writeAt(std::string(80, '.'), r, 1, 7);
  readParameters(s.p());
  expectParameters(s.p().parameters,
                   {"D:\\", "E", "F", "G:\\DATA\\", "Ace Rimmer", 11, 4, "(01) 234"},
                   "existing file");
  EXPECT_EQ(s.text(12, 1, 80), std::string(80, '.'));
}

TEST(ParameterFile, FormatIsTheDefaultLine) {
  EXPECT_EQ(formatParameters(SuiteParameters{}), kDefaultLine);
}

}  // namespace
}  // namespace acdir
