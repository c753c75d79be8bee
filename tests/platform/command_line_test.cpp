// The shared command-line reader: options in their long, abbreviated and single-letter forms
// among the operands, and a program asking only for the options it declares.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace acdir {
namespace {

const ProgramSpec kTool{"acdir-tool",
                        "usage: acdir-tool [--dry-run] [--output FILE] DIR\n",
                        {{"dry-run", 'n', false}, {"output", 'o', true}}};

TEST(CommandLine, ReadsFlagsValuesAndOperandsInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    bool dryRun;
    std::optional<std::string> output;
    std::vector<std::string> operands;
  };
  const std::vector<Case> cases = {
      {{"DIR"}, false, std::nullopt, {"DIR"}},
      {{"--dry-run", "--output", "f.csv", "DIR"}, true, "f.csv", {"DIR"}},
      {{"DIR", "--output=f.csv", "-n"}, true, "f.csv", {"DIR"}},
      {{"-nof.csv", "DIR"}, true, "f.csv", {"DIR"}},
      {{"--dry", "--out", "a", "--out", "b", "DIR"}, true, "b", {"DIR"}},
      {{"--", "--dry-run", "-"}, false, std::nullopt, {"--dry-run", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandLine line;
    std::ostringstream out, err;
    EXPECT_EQ(parseCommandLine(kTool, c.args, line, out, err), std::nullopt) << err.str();
    EXPECT_EQ(line.has("dry-run"), c.dryRun);
    EXPECT_EQ(line.value("output"), c.output);
    EXPECT_EQ(line.operands, c.operands);
  }
}

TEST(CommandLine, UsageErrorsEndWithStatusTwoAndAHint) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--ouput", "f", "DIR"}, {"--output"}, {"--dry-run=yes"}, {"-x"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    CommandLine line;
    std::ostringstream out, err;
    EXPECT_EQ(parseCommandLine(kTool, args, line, out, err), kUsageError);
    EXPECT_NE(err.str().find("Try 'acdir-tool --help' for more information."), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

// A misspelt name is not read as an option that was not given: the first run that asks fails.
TEST(CommandLine, AskingForAnOptionTheProgramDoesNotDeclareIsAProgrammingError) {
  CommandLine line;
  std::ostringstream out, err;
  ASSERT_EQ(parseCommandLine(kTool, {"--dry-run", "DIR"}, line, out, err), std::nullopt);
  EXPECT_THROW(line.has("dryrun"), std::logic_error);
  EXPECT_THROW(line.value("ouput"), std::logic_error);
  EXPECT_THROW(line.value("dry-run"), std::logic_error);  // a flag has no value
  EXPECT_THROW(line.has("output"), std::logic_error);     // a value is asked for by value()
  try {
    line.has("dryrun");
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "acdir-tool asks for --dryrun, which it does not declare");
  }
  EXPECT_THROW(CommandLine().has("dry-run"), std::logic_error);  // nothing read yet
}

}  // namespace
}  // namespace acdir
