// Number forms, templates, attributes and trimming.
#include "screen/number_format.h"

#include <gtest/gtest.h>

namespace acdir {
namespace {

TEST(NumberFormat, NumberTextAndPrintedForms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {7, " 7"},       {-12, "-12"},      {0, " 0"},       {12, " 12"},
      {0.5, " .5"},    {-0.25, "-.25"},   {1.25, " 1.25"}, {1.0 / 3, " .3333333"},
      {9999, " 9999"}, {32767, " 32767"}, {-0.0, " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value);
    EXPECT_EQ(numberText(c.value), c.text);
    EXPECT_EQ(printedNumber(c.value), std::string(c.text) + " ");
  }
}

TEST(NumberFormat, Templates) {
  EXPECT_EQ(formatUsing("##  \\ \\", {5.0, std::string("ABCDE")}), " 5  ABC");
  EXPECT_EQ(formatUsing("####", {12345.0}), "%12345");
  EXPECT_EQ(formatUsing("\\ \\", {std::string("AB")}), "AB ");
  EXPECT_EQ(formatUsing("####", {-12.0}), " -12");
  EXPECT_EQ(formatUsing("##", {-12.0}), "%-12");  // the sign needs a position too
  EXPECT_EQ(formatUsing("##", {-2.6}), "-3");
  EXPECT_EQ(formatUsing("##", {2.4}), " 2");
  EXPECT_EQ(formatUsing("##", {2.6}), " 3");
  EXPECT_EQ(formatUsing("##", {100.0}), "%100");
  // The template starts over while values remain; literals after the last value are kept
  // only up to the next field.
  EXPECT_EQ(formatUsing("[##]", {1.0, 2.0}), "[ 1][ 2]");
  EXPECT_EQ(formatUsing("## = \\  \\", {3.0}), " 3 = ");
  EXPECT_EQ(formatUsing("no fields", {}), "no fields");
  // The chooser's line: number in two positions, two spaces, a text field m + 1 wide.
  EXPECT_EQ(formatUsing("##  \\           \\", {1.0, std::string("EDIT RECORDS")}),
            " 1  EDIT RECORDS ");
}

TEST(NumberFormat, AttributeOf) {
  EXPECT_EQ(attributeOf(15, 0), 15);
  EXPECT_EQ(attributeOf(14, 0), 14);
  EXPECT_EQ(attributeOf(31, 1), 159);
  EXPECT_EQ(attributeOf(0, 7), 0x70);
  EXPECT_EQ(attributeOf(16, 0), 0x80);
}

TEST(NumberFormat, TrimText) {
  struct Case {
    const char* text;
    Trim mode;
    const char* result;
  };
  const Case cases[] = {
      {"  AB  ", Trim::kBoth, "AB"},   {"  AB  ", Trim::kRight, "  AB"},
      {"  AB  ", Trim::kLeft, "AB  "}, {"  AB  ", Trim::kNone, "  AB  "},
      {"   ", Trim::kLeft, ""},        {"   ", Trim::kRight, ""},
      {"   ", Trim::kBoth, ""},        {"\t\x01X\x1f", Trim::kBoth, "X"},
      {"", Trim::kBoth, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimText(c.text, c.mode), c.result) << c.text << static_cast<int>(c.mode);
  }
}

TEST(NumberFormat, UpperCaseTextChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(upperCaseText("c:\\nv\\aircraft"), "C:\\NV\\AIRCRAFT");
  EXPECT_EQ(upperCaseText("sky 172n {~}"), "SKY 172N {~}");
  EXPECT_EQ(upperCaseText("\x87\xa4\xff"), "\x87\xa4\xff");  // code page 437 letters stay
  EXPECT_EQ(upperCaseText(""), "");
}

}  // namespace
}  // namespace acdir
