#include "samp04/field_template.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace {

struct Case {
  const char* tmpl;  // UTF-8, as it looks
  std::vector<FieldValue> values;
  const char* expected;  // UTF-8
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Number fields right-align; a leading minus takes a position.
      {"###", {5}, "  5"},
      {"###", {0}, "  0"},
      {"###", {-5}, " -5"},
      {"###", {-99}, "-99"},
      // Up to four positions too many: marked, never cut.
      {"###", {-100}, "%-100"},
      {"###", {1000}, "%1000"},
      {"##,###", {1234}, " 1,234"},
      {"##,###", {-32768}, "%-32,768"},
      // A trailing sign position.
      {"##,###-", {-1}, "     1-"},
      {"##,###-", {5}, "     5 "},
      {"##,###-", {-32768}, "32,768-"},
      {"###,###,###,###", {2147483647}, "  2,147,483,647"},
      // Beyond four too many: the scientific form.
      {"###,###", {123456789}, "%123,456,789"},
      {"###,###", {2147483647}, "% 214748E+04"},
      {"###,###", {-2147483648LL}, "%-214748E+04"},
      {"###,###", {1000000000}, "% 100000E+04"},
      {"#", {12345}, "%12345"},
      {"#", {-12345}, "%%-1E+04"},
      {"#", {999999}, "%1E+06"},        // rounding carries into a new digit
      {"##-", {-1234567}, "%12E+05-"},  // m = P with a trailing sign; 1234567 rounds to 12
      {"##-", {-1254567}, "%13E+05-"},
      // Text fields pad or cut.
      {"\\\\", {"abc"}, "ab"},
      {"[\\ \\]", {""}, "[   ]"},
      {"\\  \\|", {"xy"}, "xy  |"},
      // Unclosed backslashes and the underscore escape are literal text.
      {"a\\b=###", {7}, "a\\b=  7"},
      {"_##:_-x_", {3}, "#3:-x_"},
      {"##-_-", {-4}, " 4--"},
      // Templates of the program.
      {"    Ship » ###%", {45}, "    Ship »  45%"},
      {"Owner=[##,###-]{\\  \\}", {-1, "ABCDEF"}, "Owner=[     1-]{ABCD}"},
      {"_##:[##] QTY:[##] \\                      \\",
       {3, 12, 2, "SPARK LANCE"},
       "#3:[12] QTY:[ 2] SPARK LANCE             "},
      {"Dunno1=##,###[\\\\]", {-12, "Q"}, "Dunno1=   -12[Q ]"},
      {"   TOTAL » ###%", {100}, "   TOTAL » 100%"},
      {"[\\                              \\]",
       {"A humming lattice of drones"},
       "[A humming lattice of drones     ]"},
      // Literal text beyond the first field without a value is never written.
      {"   Xpos=##### «───» Ypos=#####", {120}, "   Xpos=  120 «───» Ypos="},
      {"Xpos/Ypos=###/###", {}, "Xpos/Ypos="},
      // More values than fields: the template starts again.
      {"Max Pops=###/", {10, 20, 30}, "Max Pops= 10/Max Pops= 20/Max Pops= 30/"},
      {"<###>", {1, 2}, "<  1><  2>"},
      // A template without fields writes its text once, whatever the values.
      {"plain", {1, 2}, "plain"},
      // A text in a number field and a number in a text field keep to the field's positions.
      {"[###-]", {"abcdefg"}, "[abcd]"},
      {"[\\  \\]", {123456}, "[1234]"},
      {"[\\  \\]", {-7}, "[-7  ]"},
      // A text that is not copied.
      {"\\  \\|###", {FieldText{"xyz"}, 9}, "xyz |  9"},
  };
  return cases;
}

TEST(FieldTemplate, FormatsEveryKindOfField) {
  for (const Case& c : Cases()) {
    FieldTemplate t(Cp(c.tmpl));
    EXPECT_EQ(Cp437StringToUtf8(t.Format(c.values)), c.expected) << "template " << c.tmpl;
  }
}

TEST(FieldTemplate, ParsesTheWidthsOfEachField) {
  FieldTemplate t("_##:[##] QTY:[##] \\                      \\");
  std::vector<int> widths;
  for (const auto& p : t.Pieces()) {
    if (p.kind != FieldTemplate::Piece::Kind::kLiteral) widths.push_back(p.width);
  }
  EXPECT_EQ(widths, (std::vector<int>{1, 2, 2, 24}));
  FieldTemplate sep("Dunno1=##,###[\\\\]");
  ASSERT_EQ(sep.Pieces().size(), 5u);
  EXPECT_EQ(sep.Pieces()[1].width, 6);
  EXPECT_TRUE(sep.Pieces()[1].separators);
  EXPECT_EQ(sep.Pieces()[3].width, 2);
}

TEST(WriteFields, WritesAtTheCursorInTheCurrentColours) {
  TextScreen s;
  s.Locate(5, 10);
  s.Color(14, 3);
  WriteFields(s, FieldTemplate("Min X=####"), {42});
  EXPECT_EQ(s.Text(5, 10, 10), "Min X=  42");
  EXPECT_EQ(s.At(5, 19).fg, 14);
  EXPECT_EQ(s.At(5, 19).bg, 3);
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 20);
  WriteFields(s, FieldTemplate("#"), {7}, true);
  EXPECT_EQ(s.At(5, 20).ch, '7');
  EXPECT_EQ(s.CursorRow(), 6);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(WriteFields, ShowsWhatFormatMakesAcrossTheLineEnd) {
  for (const Case& c : Cases()) {
    FieldTemplate t(Cp(c.tmpl));
    const std::string text = t.Format(c.values);
    TextScreen s;
    s.Locate(2, 61);
    WriteFields(s, t, c.values, true);
    const std::string shown = s.Text(2, 61, 20) + s.Text(3) + s.Text(4);
    EXPECT_EQ(shown.substr(0, text.size()), text) << "template " << c.tmpl;
    EXPECT_EQ(shown.find_first_not_of(' ', text.size()), std::string::npos) << "template " << c.tmpl;
    const int end = 61 + static_cast<int>(text.size());
    EXPECT_EQ(s.CursorRow(), 2 + (end - 2) / 80 + 1) << "template " << c.tmpl;
    EXPECT_EQ(s.CursorCol(), 1) << "template " << c.tmpl;
  }
}

}  // namespace
