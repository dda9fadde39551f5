/*
 * Checks two number readers that differ in how strict they are. ParseDialogInt takes the whole
 * text or nothing and answers with an empty optional, while LeadingDecimal takes the digits it
 * finds at the start and falls back to 0. Neither wraps on overflow: the first refuses the number,
 * the second stops at 2147483647.
 */
#include "config/core/DialogNumbers.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *name;
    std::u16string_view text;
    std::optional<int32_t> expected;
};

class DialogIntTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DialogIntTable, ReadsWhatTheEditHolds) {
    EXPECT_EQ(ParseDialogInt(GetParam().text), GetParam().expected);
}

// Blanks around the number are accepted, other text after it is not. The smallest value is written
// as -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogIntTable,
    ::testing::Values(ParseCase{"Plain", u"300", 300}, ParseCase{"Negative", u"-20", -20},
                      ParseCase{"Plus", u"+7", 7}, ParseCase{"Blanks", u"  45 ", 45},
                      ParseCase{"Empty", u"", std::nullopt},
                      ParseCase{"OnlyBlanks", u"   ", std::nullopt},
                      ParseCase{"Letters", u"abc", std::nullopt},
                      ParseCase{"TrailingLetters", u"12mm", std::nullopt},
                      ParseCase{"LoneSign", u"-", std::nullopt},
                      ParseCase{"Decimal", u"1.5", std::nullopt},
                      ParseCase{"Largest", u"2147483647", 2147483647},
                      ParseCase{"Smallest", u"-2147483648", -2147483647 - 1},
                      ParseCase{"TooLarge", u"2147483648", std::nullopt},
                      ParseCase{"WayTooLarge", u"99999999999999999999", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LeadingDecimal, TakesTheLeadingDigitsOrZero) {
    EXPECT_EQ(LeadingDecimal(u"936"), 936);
    EXPECT_EQ(LeadingDecimal(u"860 (Portuguese)"), 860);
    EXPECT_EQ(LeadingDecimal(u"GBK"), 0);
    EXPECT_EQ(LeadingDecimal(u""), 0);
    EXPECT_EQ(LeadingDecimal(u"99999999999"), 2147483647);
}

}  // namespace
